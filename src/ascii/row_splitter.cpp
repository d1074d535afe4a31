#include "ascii/row_splitter.h"

#include <array>
#include <cstring>

#include "ascii/ascii_case.h"
#include "ascii/control_bytes.h"
#include "platform/codepage.h"

namespace tyld::ascii {
namespace {

namespace cp = platform::codepage;

// A piece holds at most this many source bytes (plus the trail byte of a pair begun at
// the limit); longer lines continue in the next piece on a new row.
constexpr std::size_t kPieceSourceBytes = 1024;
// LcBuf offsets and row indices are int32; stop well before they could overflow (one
// piece adds far less than the margin).
constexpr std::size_t kMaxLcBuf = kMaxTextBytes;

enum Kind : std::uint8_t { kSingle = 0, kLead = 1, kTrail = 2 };

// Piece reader classes: 0 plain byte, 1 possible lead byte, 2 TAB, 3 line end.
constexpr std::array<std::uint8_t, 256> MakeReadClasses() {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    // User-defined and IBM extension pairs (0xF0..0xFC) stay whole like any other.
    if (cp::IsLeadByte(static_cast<std::uint8_t>(b))) t[b] = 1;
  }
  t[0x09] = 2;
  t[0x0A] = 3;
  t[0x0D] = 3;
  t[0x1A] = 3;
  return t;
}
constexpr auto kReadClasses = MakeReadClasses();

// 1 for a byte that can begin a pair.
constexpr std::array<std::uint8_t, 256> MakeLeadOk() {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = cp::IsLeadByte(static_cast<std::uint8_t>(b)) ? 1 : 0;
  return t;
}
constexpr auto kLeadOk = MakeLeadOk();

// 1 for a byte that can follow a lead byte as its second byte.
constexpr std::array<std::uint8_t, 256> MakeTrailOk() {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = cp::IsTrailByte(static_cast<std::uint8_t>(b)) ? 1 : 0;
  return t;
}
constexpr auto kTrailOk = MakeTrailOk();

// Characters (CP932 codes) that may not begin a row and those that may not end one, for
// the optional line-breaking rules; half-width forms count like their full-width ones.
class LineBreakTables {
 public:
  LineBreakTables() {
    const std::u16string_view noStart =
        u"、。，．・：；？！ゝゞ々ー」』）］｝〕〉》"
        u"ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"
        u"｡｣､･ｰｧｨｩｪｫｬｭｮｯﾞﾟ";
    const std::u16string_view noEnd = u"「『（［｛〔〈《｢";
    for (char16_t c : noStart) Set(c, kNoStart);
    for (char16_t c : noEnd) Set(c, kNoEnd);
  }
  [[nodiscard]] bool NoStart(unsigned code) const { return code < flags_.size() && (flags_[code] & kNoStart); }
  [[nodiscard]] bool NoEnd(unsigned code) const { return code < flags_.size() && (flags_[code] & kNoEnd); }

 private:
  static constexpr std::uint8_t kNoStart = 1;
  static constexpr std::uint8_t kNoEnd = 2;
  void Set(char16_t c, std::uint8_t flag) {
    const int code = cp::Encode(c);
    if (code >= 0) flags_[static_cast<std::size_t>(code)] |= flag;
  }
  std::vector<std::uint8_t> flags_ = std::vector<std::uint8_t>(65536, 0);
};

const LineBreakTables& LineBreakRuleTables() {
  static const LineBreakTables tables;
  return tables;
}

// Whether the byte before `cut` begins a pair (so the byte at `cut` is its trail), given the
// same for `walked` (at or before cut). A byte that cannot lead always ends a character,
// and every byte that can lead can also trail, so a run of lead bytes pairs up from its
// start: only the bytes back to the last one that cannot lead are looked at.
std::uint8_t PairOpensBefore(const std::uint8_t* line, std::size_t walked, std::uint8_t inPair, std::size_t cut) {
  const std::size_t known = walked + inPair;  // a character starts here
  if (known > cut) return 1;
  std::size_t q = cut;
  while (q > known && kLeadOk[line[q - 1]] != 0) --q;
  return ((cut - q) & 1) != 0 ? kTrailOk[line[cut]] : 0;
}

int HexValue(std::uint8_t b) {
  if (b >= '0' && b <= '9') return b - '0';
  const std::uint8_t u = Upper(b);
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

}  // namespace

void TextModelBuilder::Prepare(std::size_t displayLength) {
  stage_ = Stage::Buffers;
  // Without TABs the visible bytes never outnumber the display bytes.
  m_.lcBuf_.reserve(displayLength + 1);
  const std::size_t pieceCap = (kPieceSourceBytes + 1) * static_cast<std::size_t>(tab_) + 2;
  chars_.resize(pieceCap);
  kinds_.resize(pieceCap);
  m_.blocks_.reserve(std::max<std::size_t>(4000, displayLength / 48));
  m_.rows_.reserve(std::max<std::size_t>(4000, displayLength / 48));
}

bool TextModelBuilder::Split(const std::uint8_t* d, std::size_t n, bool last, std::size_t* consumed,
                             std::int64_t partStart) {
  // A final 0x1A marks the end of a DOS file; it is no line of its own.
  if (last && n > 0 && d[n - 1] == 0x1A) --n;
  // A part that ends inside a line is cut only where a piece and the bytes it looks at
  // (a pair's trail byte, CR LF) lie wholly inside it.
  const bool open = consumed != nullptr && !last && n > 0 && d[n - 1] != 0x0A;
  std::size_t pos = 0;
  while (pos < n) {
    // A checkpoint goes to a piece start even when the part is left for the next one: a part
    // that starts inside a line (partStart -1) takes none, so the text's start would have
    // none when it is a line longer than a part.
    if (checkpoints_ != nullptr && partStart >= 0 && (pos == 0 || checkpointsAnywhere_) &&
        partStart + static_cast<std::int64_t>(pos) >= nextCheckpoint_) {
      const std::int64_t at = partStart + static_cast<std::int64_t>(pos);
      checkpoints_->push_back({at, row_, visible_, color_});
      nextCheckpoint_ = (at / checkpointEvery_ + 1) * checkpointEvery_;
    }
    if (open && n - pos < kPieceSourceBytes + 4) break;
    if (Full()) break;
    if (m_.lcBuf_.size() > kMaxLcBuf || m_.rows_.size() > kMaxLcBuf) return false;
    // A piece is at most a few kilobytes: a stop is seen within microseconds.
    if (Stopped()) return false;
    if (!textWidth_ && SplitLineInPlace(d, n, pos)) continue;
    ReadPiece(d, n, pos);
    if (textWidth_) SplitPieceMeasured();
    else SplitPiece();
  }
  if (consumed != nullptr) *consumed = std::min(pos, n);
  return true;
}

void TextModelBuilder::ClearTables(TextModel& m) {
  m.blocks_.clear();
  m.rows_.clear();
  m.pageStarts_.clear();
  m.lcBuf_.clear();
  // The marks are allocated afresh after the split; the old ones need not wait for it.
  TextModel::Table<std::uint8_t>().swap(m.lcMark_);
  m.totalRows_ = 0;
  m.columnPageCount_ = 0;
}

void TextModelBuilder::ResetForBuild(TextModel& m) {
  ClearTables(m);
  m.failures_.clear();
  m.nonAsciiPos_ = 0;
  m.rejected_ = false;
  m.partial_ = false;
  // Only a build that converts says so; a refused or empty document shows no conversion.
  m.utf8Applied_ = 0;
}

void TextModelBuilder::FailSplit() {
  m_.failures_.push_back({"バッファの再確保に失敗しました", "確認"});
  m_.failures_.push_back({"ブロック割りに失敗しました", "確認"});
  ClearTables(m_);
}

void TextModelBuilder::FailAllocation() {
  ClearTables(m_);
  switch (stage_) {
    case Stage::Rows:
      m_.failures_.push_back({"行データ用メモリの再割当てに失敗しました。", "確認要求"});
      break;
    case Stage::Pages:
      m_.failures_.push_back({"頁データのメモリの再割当てに失敗しました。", "確認要求"});
      break;
    case Stage::Text:
      m_.failures_.push_back({"バッファの再確保に失敗しました", "確認"});
      [[fallthrough]];
    case Stage::Blocks:
      m_.failures_.push_back({"ブロック割りに失敗しました", "確認"});
      break;
    case Stage::Buffers:
      m_.failures_.push_back({"バッファの確保に失敗しました", "確認"});
      break;
  }
}

void TextModelBuilder::IndexPages() {
  stage_ = Stage::Pages;
  const std::int64_t rows = m_.RowCount();
  m_.totalRows_ = rows;
  m_.linesPerPage_ = linesPerPage_;
  const std::int64_t pages = rows == 0 ? 0 : (rows - 1) / linesPerPage_ + 1;
  m_.columnPageCount_ = pages;
  m_.pageStarts_.assign(static_cast<std::size_t>(pages) + 1, 0);
  for (std::int64_t i = 0; i < pages; ++i)
    m_.pageStarts_[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(i * linesPerPage_);
  m_.pageStarts_[static_cast<std::size_t>(pages)] = static_cast<std::int32_t>(rows);
}

void TextModelBuilder::AllocateMarks() {
  stage_ = Stage::Buffers;
  // A fresh block is zero already; pages stay untouched until a search marks them.
  TextModel::Table<std::uint8_t>(m_.lcBuf_.size()).swap(m_.lcMark_);
}

bool TextModelBuilder::ReadPiece(const std::uint8_t* d, std::size_t n, std::size_t& pos) {
  const std::size_t start = pos;
  const std::size_t limit = std::min(n, start + kPieceSourceBytes);
  std::uint8_t* out = chars_.data();
  std::uint8_t* kind = kinds_.data();
  std::size_t len = 0;
  std::uint8_t inPair = 0;  // 1 when the previous byte began a pair
  for (;;) {
    // Byte by byte, carrying only whether a pair is open, so nothing waits on the
    // position of the next character and there is no branch on the kind of byte.
    while (pos + 1 < n) {
      const std::uint8_t b = d[pos];
      const auto cls = static_cast<std::uint8_t>(kReadClasses[b] & (inPair - 1u));
      if ((cls >= 2) | ((pos >= limit) & (inPair == 0))) break;
      const auto lead = static_cast<std::uint8_t>(cls & kTrailOk[d[pos + 1]]);
      out[len] = b;
      kind[len] = static_cast<std::uint8_t>(lead | (inPair << 1));
      inPair = lead;
      ++len;
      ++pos;
    }
    if (pos < n && inPair) {
      out[len] = d[pos];  // the trail byte that ends the data
      kind[len] = kTrail;
      ++len;
      ++pos;
      inPair = 0;
    }
    if (pos >= n) break;
    const std::uint8_t b = d[pos];
    const std::uint8_t cls = kReadClasses[b];
    if (cls == 3) {
      // A line end that follows a cut still belongs to this piece, so a line of exactly
      // the piece size gets no empty row of its own. 0x1A ends a line like LF.
      pos += (b == 0x0D && pos + 1 < n && d[pos + 1] == 0x0A) ? 2 : 1;
      break;
    }
    if (pos >= limit) {
      pieceLen_ = len;
      return true;
    }
    if (cls == 2) {
      const auto tab = static_cast<std::size_t>(tab_);
      const std::size_t spaces = tab - len % tab;
      std::memset(out + len, ' ', spaces);
      std::memset(kind + len, kSingle, spaces);
      len += spaces;
    } else {
      out[len] = b;  // the last byte of the data
      kind[len] = kSingle;
      ++len;
    }
    ++pos;
  }
  pieceLen_ = len;
  return false;
}

bool TextModelBuilder::ParseTag(std::size_t off, std::size_t& end, Colour& color) const {
  const std::uint8_t* d = chars_.data();
  const std::size_t n = pieceLen_;
  auto skipSpaces = [&](std::size_t p) {
    while (p < n && d[p] == ' ') ++p;
    return p;
  };
  std::size_t p = skipSpaces(off + 1);
  const bool closing = p < n && d[p] == '/';
  if (closing) p = skipSpaces(p + 1);
  if (FindWord(d, p, std::min(n, p + 4), "FONT") != p) return false;
  p += 4;
  if (closing) {
    p = skipSpaces(p);
    if (p >= n || d[p] != '>') return false;
    end = p + 1;
    color = 0;
    return true;
  }
  std::size_t close = p;
  while (close < n && d[close] != '>' && d[close] != '<') ++close;
  if (close >= n || d[close] != '>') return false;
  const std::size_t colour = FindWord(d, p, close, "COLOR");
  if (colour >= close) return false;
  p = colour + 5;
  while (p < close && d[p] != '#') ++p;
  if (p >= close) return false;
  ++p;
  std::uint32_t rgb = 0;
  for (int digits = 0; digits < 6 && p < close; ++digits, ++p) {
    const int v = HexValue(d[p]);
    if (v < 0) break;
    rgb = (rgb << 4) | static_cast<std::uint32_t>(v);
  }
  end = close + 1;
  color = platform::Rgb(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                        static_cast<int>(rgb & 0xFF));
  return true;
}

unsigned TextModelBuilder::CodeAt(std::size_t i) const {
  if (kinds_[i] == kLead && i + 1 < pieceLen_) return (unsigned{chars_[i]} << 8) | chars_[i + 1];
  return chars_[i];
}

std::size_t TextModelBuilder::BreakRulesEnd(std::size_t from, std::size_t end) const {
  const LineBreakTables& rules = LineBreakRuleTables();
  std::size_t at = end;
  while (at < pieceLen_) {
    const std::size_t last = kinds_[at - 1] == kTrail && at >= 2 ? at - 2 : at - 1;
    if (!rules.NoStart(CodeAt(at)) && !rules.NoEnd(CodeAt(last))) return at;
    if (last <= from) break;
    at = last;
  }
  return at >= pieceLen_ ? at : end;
}

void TextModelBuilder::CloseBlock(std::size_t from, std::size_t to, Colour color) {
  AppendBlock(chars_.data() + from, to - from, color);
}

void TextModelBuilder::AppendBlock(const std::uint8_t* text, std::size_t length, Colour color) {
  if (row_ < keepFrom_ || row_ >= keepEnd_) {  // a row counted, not kept
    visible_ += static_cast<std::int64_t>(length);
    return;
  }
  if (keptVisible_ < 0) keptVisible_ = visible_;
  if (textOnly_) {
    if (length == 0) return;
    if (!rowHasText_) {
      rowStarts_.push_back(visible_);
      if (startsOnly_) rowNumbers_.push_back(row_);
    }
    rowHasText_ = true;
    visible_ += static_cast<std::int64_t>(length);
    if (!startsOnly_) text_.append(reinterpret_cast<const char*>(text), length);
    return;
  }
  visible_ += static_cast<std::int64_t>(length);
  stage_ = Stage::Blocks;
  const std::size_t offset = m_.lcBuf_.size();
  m_.blocks_.push_back({static_cast<std::int32_t>(offset), static_cast<std::int32_t>(length), color});
  stage_ = Stage::Text;
  // Grown default-initialised (nothing written) and copied in one go: a range insert through
  // the allocator would copy byte by byte.
  m_.lcBuf_.resize(offset + length);
  if (length > 0) std::memcpy(m_.lcBuf_.data() + offset, text, length);
}

bool TextModelBuilder::SplitLineInPlace(const std::uint8_t* d, std::size_t n, std::size_t& pos) {
  // A line end, a TAB or "<" is never the second byte of a pair (those start at 0x40), so
  // the line's bytes are found without walking its characters. A line longer than a piece
  // is left to the pieces.
  const std::size_t window = std::min(n, pos + kPieceSourceBytes + 1);
  const auto tab = static_cast<std::size_t>(tab_);
  std::size_t end = pos;
  bool tabs = false;
  std::size_t expanded = 0;  // the line's length with its TABs as spaces, up to `counted`
  std::size_t counted = pos;
  for (;;) {
    end = FindControlByte(d, end, window);
    if (end == window) {
      if (window < n) return false;
      break;
    }
    const std::uint8_t b = d[end];
    if (b == 0x0A || b == 0x0D || b == 0x1A) break;
    if (b == 0x09) {
      tabs = true;
      expanded += end - counted;
      expanded += tab - expanded % tab;
      counted = end + 1;
    }
    ++end;  // another control byte is text
  }
  expanded += end - counted;
  const std::size_t sourceLength = end - pos;
  if (sourceLength > kPieceSourceBytes) return false;
  if (tagMode_ && std::memchr(d + pos, '<', sourceLength) != nullptr) return false;
  const auto perLine = static_cast<std::size_t>(perLine_);
  if (expanded < perLine && (row_ < keepFrom_ || row_ >= keepEnd_ || startsOnly_)) {
    // One row, counted and not kept (or kept as where it starts): its length is all it
    // needs, without its TABs expanded. (Neither reads the block's bytes.)
    if (expanded > 0) AppendBlock(d + pos, expanded, color_);
    RecordRow();
    pos = end;
    if (pos < n) pos += (d[pos] == 0x0D && pos + 1 < n && d[pos + 1] == 0x0A) ? 2 : 1;
    return true;
  }
  const std::uint8_t* line = d + pos;
  std::size_t length = sourceLength;
  if (tabs) {
    // TABs to spaces up to the next multiple of the TAB width from the line's start, as
    // the piece reader expands them; a TAB is never the trail byte of a pair, and neither
    // is a space, so the pairs walked below are the piece's.
    std::uint8_t* out = chars_.data();
    std::size_t len = 0;
    for (std::size_t from = 0; from < sourceLength;) {
      const auto* t = static_cast<const std::uint8_t*>(std::memchr(line + from, '\t', sourceLength - from));
      const std::size_t to = t == nullptr ? sourceLength : static_cast<std::size_t>(t - line);
      std::memcpy(out + len, line + from, to - from);
      len += to - from;
      if (t == nullptr) break;
      const std::size_t spaces = tab - len % tab;
      std::memset(out + len, ' ', spaces);
      len += spaces;
      from = to + 1;
    }
    line = out;
    length = len;
  }
  // The rules move cuts: only a line that is not cut goes without them.
  if (lineBreakRules_ && length > perLine + 1) return false;

  // Rows as the piece's cut gives them: characters per line + 1 bytes, one more when the
  // last of them begins a pair; the pairs are walked only up to each cut.
  rowFirstBlock_ = static_cast<std::int32_t>(m_.blocks_.size());
  std::size_t rowStart = 0;
  // The walk carries only whether the byte at `walked` ends a pair, as ReadPiece does.
  std::size_t walked = 0;
  std::uint8_t inPair = 0;
  bool filled = false;
  while (rowStart + perLine <= length) {
    std::size_t cut = rowStart + perLine;
    if (cut < length) {
      inPair = PairOpensBefore(line, walked, inPair, cut);
      walked = cut;
      // Byte `cut` joins the row, and its trail byte when it begins a pair.
      const bool lead = inPair == 0 && kLeadOk[line[cut]] != 0 && cut + 1 < length && kTrailOk[line[cut + 1]] != 0;
      cut += lead ? 2 : 1;
    }
    AppendBlock(line + rowStart, cut - rowStart, color_);
    RecordRow();
    filled = cut == length;
    rowStart = cut;
  }
  if (rowStart < length) AppendBlock(line + rowStart, length - rowStart, color_);
  // A line whose last row filled up exactly needs no empty row after it.
  if (!(filled && rowStart >= length)) RecordRow();
  pos = end;
  if (pos < n) pos += (d[pos] == 0x0D && pos + 1 < n && d[pos + 1] == 0x0A) ? 2 : 1;
  return true;
}

void TextModelBuilder::RecordRow() {
  stage_ = Stage::Rows;
  const auto blocks = static_cast<std::int32_t>(m_.blocks_.size());
  if (row_ >= keepFrom_ && row_ < keepEnd_) {
    if (keptVisible_ < 0) keptVisible_ = visible_;  // an empty row
    if (!textOnly_) m_.rows_.push_back({rowFirstBlock_, blocks - rowFirstBlock_});
  }
  rowHasText_ = false;
  rowFirstBlock_ = blocks;
  ++row_;
}

void TextModelBuilder::SplitPiece() {
  const std::size_t n = pieceLen_;
  const std::uint8_t* d = chars_.data();
  const std::size_t perLine = static_cast<std::size_t>(perLine_);
  rowFirstBlock_ = static_cast<std::int32_t>(m_.blocks_.size());
  std::size_t blockStart = 0;
  std::size_t k = 0;  // bytes placed in the current block
  std::size_t off = 0;
  bool filledAtEnd = false;
  const bool tagsPossible = tagMode_;
  std::size_t nextLt = 0;
  bool ltKnown = false;
  while (off < n) {
    const std::size_t fullAt = off + (perLine - k) - 1;  // where k reaches perLine
    if (tagsPossible && (!ltKnown || nextLt < off)) {
      ltKnown = true;
      const void* lt = std::memchr(d + off, '<', n - off);
      nextLt = lt ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(lt) - d) : n;
    }
    const std::size_t lt = tagsPossible ? nextLt : n;
    if (lt < n && lt <= fullAt) {
      k += lt - off;
      off = lt;
      std::size_t end = 0;
      Colour color = 0;
      if (ParseTag(off, end, color)) {
        if (k > 0) CloseBlock(blockStart, off, color_);
        color_ = color;
        off = end;
        blockStart = end;
        k = 0;
        filledAtEnd = false;
      } else {
        // Not a tag: the "<" is text, and the next "<" is looked at.
        ++off;
        ++k;
      }
      continue;
    }
    if (fullAt < n) {
      // The row is full: one more byte, two when that one begins a pair.
      std::size_t end = fullAt + 1;
      if (end < n) {
        ++end;
        if (kinds_[end - 1] == kLead && end < n) ++end;
      }
      if (lineBreakRules_) end = BreakRulesEnd(blockStart, end);
      CloseBlock(blockStart, end, color_);
      RecordRow();
      blockStart = end;
      off = end;
      k = 0;
      filledAtEnd = end == n;
      continue;
    }
    k += n - off;
    off = n;
  }
  if (blockStart < n) CloseBlock(blockStart, n, color_);
  // A line whose last row filled up exactly needs no empty row after it; neither does a
  // cut piece, whose line goes on in the next one.
  if (!(filledAtEnd && blockStart >= n)) RecordRow();
}

int TextModelBuilder::Advance(std::size_t i, std::size_t len) {
  if (widths_.empty()) widths_.assign(0x10000, -1);
  const unsigned code = len == 2 ? (unsigned{chars_[i]} << 8) | chars_[i + 1] : chars_[i];
  int& w = widths_[code];
  if (w < 0) w = std::max(0, textWidth_({reinterpret_cast<const char*>(chars_.data() + i), len}));
  return w;
}

void TextModelBuilder::SplitPieceMeasured() {
  const std::size_t n = pieceLen_;
  const std::uint8_t* d = chars_.data();
  rowFirstBlock_ = static_cast<std::int32_t>(m_.blocks_.size());
  std::size_t blockStart = 0;
  std::size_t off = 0;
  long long width = 0;
  bool rowHasText = false;
  while (off < n) {
    std::size_t tagEnd = 0;
    Colour color = 0;
    if (tagMode_ && d[off] == '<' && ParseTag(off, tagEnd, color)) {
      if (off > blockStart) CloseBlock(blockStart, off, color_);
      color_ = color;
      off = tagEnd;
      blockStart = tagEnd;
      continue;
    }
    const std::size_t len = kinds_[off] == kLead && off + 1 < n ? 2 : 1;
    const int w = Advance(off, len);
    if (rowHasText && width + w > rowWidth_) {
      std::size_t end = off;
      if (lineBreakRules_ && end > blockStart) end = BreakRulesEnd(blockStart, end);
      if (end > blockStart) CloseBlock(blockStart, end, color_);
      RecordRow();
      blockStart = std::max(blockStart, end);
      off = blockStart;
      width = 0;
      rowHasText = false;
      continue;
    }
    width += w;
    rowHasText = true;
    off += len;
  }
  if (blockStart < n) CloseBlock(blockStart, n, color_);
  RecordRow();
}

}  // namespace tyld::ascii
