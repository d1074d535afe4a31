#include "ascii/document_text.h"

#include <algorithm>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "ascii/row_scan.h"
#include "ascii/search_stretches.h"
#include "ascii/text_check.h"
#include "ascii/text_model.h"
#include "platform/encoding_detection.h"
#include "platform/text_decoder.h"

namespace tyld::ascii {
namespace {

// Documents from this size on are checked on a second thread while their rows are cut.
constexpr document::Offset kCheckAsideFrom = document::Offset{4} << 20;

struct CheckedText {
  bool complete = false;      // every piece was read and looked at (not stopped)
  std::int64_t refused = -1;  // the refused byte, or -1
  bool clean = false;         // not a byte that may refuse a text (so no edit exposes one)
};

// The text check over the document: over its bytes, or over the code units of UTF-16
// text (whose bytes are no characters), naming the refused unit's first byte; `realNul`
// is where a final 0x00 shown as 0x1A is read as the 0x00 it is (-1: nowhere).
template <class Stopped>
CheckedText CheckDocument(const document::DocumentBuffer& doc, const DisplayChoice& choice, document::Offset realNul,
                          const Stopped& stopped) {
  constexpr document::Offset kPiece = document::Offset{1} << 20;
  const document::Offset length = doc.Length();
  std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(kPiece, length)));
  // Each piece in turn until `see` says stop; false when a piece cannot be read.
  auto walk = [&](auto&& see) {
    for (document::Offset at = 0; at < length;) {
      if (stopped()) return false;
      const document::Offset n = std::min(kPiece, length - at);
      const std::span<std::uint8_t> bytes(piece.data(), static_cast<std::size_t>(n));
      if (doc.Read(at, bytes) != n) return false;
      if (realNul >= at && realNul < at + n) bytes[static_cast<std::size_t>(realNul - at)] = 0;
      if (!see(bytes)) return true;
      at += n;
    }
    return true;
  };
  std::int64_t refused = -1;
  if (choice.Utf16()) {
    // The pieces start at even offsets, as does the text after its byte-order mark.
    Utf16TextCheck check(choice.encoding == platform::TextEncoding::Utf16Le);
    if (!walk([&](std::span<const std::uint8_t> bytes) { return (refused = check.Walk(bytes)) < 0; })) return {};
    return {true, refused};
  }
  // As FindNonTextByte: most texts hold no byte that may refuse them, and a binary file
  // has one early; only then are the characters walked.
  bool mayRefuse = false;
  if (!walk([&](std::span<const std::uint8_t> bytes) { return !(mayRefuse = TextCheck::MayRefuse(bytes)); })) return {};
  if (mayRefuse) {
    TextCheck check;
    if (!walk([&](std::span<const std::uint8_t> bytes) { return (refused = check.Walk(bytes)) < 0; })) return {};
  }
  return {true, refused, !mayRefuse};
}

// Whether an HTML document declares UTF-8 anywhere, read a piece at a time; pieces overlap
// by a declaration's length, so none is cut.
bool DocumentDeclaresUtf8(const document::DocumentBuffer& doc) {
  constexpr document::Offset kPiece = document::Offset{1} << 20;
  constexpr document::Offset kOverlap = 16;
  const document::Offset length = doc.Length();
  std::vector<std::uint8_t> piece;
  for (document::Offset at = 0; at < length; at += kPiece - kOverlap) {
    const document::Offset n = std::min(kPiece, length - at);
    piece.resize(static_cast<std::size_t>(n));
    if (doc.Read(at, piece) != n) return false;
    if (HtmlDeclaresUtf8(piece)) return true;
    if (at + n >= length) break;
  }
  return false;
}

}  // namespace

std::optional<DisplayChoice> ChooseDocumentDisplay(const document::DocumentBuffer& doc, const TextModelOptions& options,
                                                   std::vector<std::uint8_t>& head) {
  const document::Offset length = doc.Length();
  const auto headBytes = static_cast<document::Offset>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(length), platform::kDetectionBytes + 1));
  head = doc.ReadRange(0, headBytes);
  if (static_cast<document::Offset>(head.size()) != headBytes) return std::nullopt;
  // The final 0x00 shown as 0x1A is a 0x00 to the detection: it may end a UTF-16 text.
  const document::Offset nul = doc.ShownNulWritten() ? -1 : doc.ShownNulAt();
  if (nul >= 0 && nul < headBytes) head[static_cast<std::size_t>(nul)] = 0;
  return ChooseDisplay(head, options, ReadsHtmlCharset(options) && DocumentDeclaresUtf8(doc));
}

RowIndex IndexDocument(const document::DocumentBuffer& doc, const TextModelOptions& options, DisplaySource& source,
                       const std::function<void(const RowIndex&)>& progress, std::size_t partBytes,
                       std::int64_t splitBytes, const PartLook& alsoLook) {
  source = DisplaySource();
  RowIndex index;
  index.linesPerPage = std::max<std::int32_t>(1, options.AscLinesPerPage);
  const auto done = [&index](bool text) {
    index.complete = true;
    index.wasText = text;
    return index;
  };
  const document::Offset length = doc.Length();
  if (length == 0) return done(true);
  const auto userStopped = [&options] { return options.Stop != nullptr && options.Stop->load(std::memory_order_relaxed); };
  // The choice first: whether the check reads bytes or UTF-16 code units depends on it.
  std::vector<std::uint8_t> head;
  const std::optional<DisplayChoice> chosen = ChooseDocumentDisplay(doc, options, head);
  const bool headRead = chosen.has_value();
  const DisplayChoice choice = chosen.value_or(DisplayChoice{});
  const document::Offset nul = doc.ShownNulWritten() ? -1 : doc.ShownNulAt();
  const document::Offset realNul = choice.Utf16() ? nul : -1;
  // The cut stops on `halt`: a stop of the user's, seen as the cut tells how far it is, or
  // what the check finds.
  std::atomic<bool> halt{false};
  TextModelOptions cut = options;
  cut.Stop = &halt;
  const auto cutProgress = [&](const RowIndex& so) {
    if (userStopped()) halt.store(true, std::memory_order_relaxed);
    if (progress) progress(so);
  };
  // A big text shown as it is is checked by the cut itself, each part as it is read: most
  // texts hold no byte that may refuse them, and the bytes are then read once. A part that
  // holds one stops the cut, and the document is checked and cut as other texts are.
  if (headRead && choice.kind == DisplayChoice::Kind::AsIs && length >= kCheckAsideFrom) {
    std::atomic<bool> mayRefuse{false};
    source = DisplaySource::OfDocument(doc, 0, std::nullopt);
    RowIndex scanned = ScanRows(
        source, cut, cutProgress, partBytes, splitBytes,
        [&](int thread, std::int64_t at, std::span<const std::uint8_t> bytes) {
          if (TextCheck::MayRefuse(bytes)) {
            mayRefuse.store(true, std::memory_order_relaxed);
            halt.store(true, std::memory_order_relaxed);
          } else if (alsoLook) {
            alsoLook(thread, at, bytes);
          }
        });
    if (!mayRefuse.load()) {
      // Read to its end (a text this long has a checkpoint), nothing in it may refuse it.
      scanned.clean = !scanned.checkpoints.empty();
      return scanned;
    }
    source = DisplaySource();
    halt.store(false);
  }
  // The text check and the row cut read a big document side by side, the check on a thread
  // of its own; the cut is given up (`halt`) as soon as the check refuses the document, and
  // the check when the cut is left.
  std::atomic<bool> leave{false};
  CheckedText checked;
  std::future<CheckedText> checking;
  if (length >= kCheckAsideFrom) {
    try {
      checking = std::async(std::launch::async, [&] {
        const CheckedText c =
            CheckDocument(doc, choice, realNul, [&] { return userStopped() || leave.load(std::memory_order_relaxed); });
        if (!c.complete || c.refused >= 0) halt.store(true, std::memory_order_relaxed);
        return c;
      });
    } catch (const std::system_error&) {
      // No thread to be had: checked first, as a small document is.
    }
  }
  if (!checking.valid()) checked = CheckDocument(doc, choice, realNul, userStopped);
  struct Leave {
    std::atomic<bool>& flag;
    ~Leave() { flag.store(true, std::memory_order_relaxed); }  // before the check is waited for
  } leaving{leave};
  // What the check found, once it is done: the index of a refused or unreadable document.
  const auto checkedIndex = [&]() -> std::optional<RowIndex> {
    if (checking.valid()) checked = checking.get();
    if (userStopped()) return index;
    if (!checked.complete) return done(true);  // unreadable bytes show as no text
    if (checked.refused >= 0) {
      index.rejected = true;
      index.nonAsciiPos = checked.refused;
      return done(false);
    }
    return std::nullopt;
  };
  if (!checking.valid())
    if (auto refused = checkedIndex()) return *refused;
  if (!headRead) {
    if (auto refused = checkedIndex()) return *refused;
    return done(true);
  }
  // A text held whole, decoded from all of it (only a document the check passes): a mail,
  // or ISO-2022-JP, whose shift state at a line start depends on all the text before it,
  // so its rows could not be cut again from a checkpoint alone.
  const auto holdWhole = [&](const auto& convert) -> std::optional<RowIndex> {
    if (auto refused = checkedIndex()) return refused;
    if (static_cast<std::uint64_t>(length) > kMaxTextBytes) {
      index.failures.push_back({"バッファの確保に失敗しました", "確認"});
      return done(false);
    }
    const std::span<const std::uint8_t> raw = doc.Contiguous(length);
    if (raw.size() != static_cast<std::size_t>(length)) return done(true);
    source = DisplaySource::OfText(convert(raw));
    if (userStopped()) return index;
    return std::nullopt;
  };
  const std::int64_t textStart = choice.kind == DisplayChoice::Kind::Converted ? choice.text.data() - head.data() : 0;
  switch (choice.kind) {
    case DisplayChoice::Kind::AsIs:
      source = DisplaySource::OfDocument(doc, 0, std::nullopt);
      break;
    case DisplayChoice::Kind::Converted:
      if (choice.encoding != platform::TextEncoding::Iso2022Jp) {
        source = DisplaySource::OfDocument(doc, textStart, choice.encoding);
      } else if (auto ended = holdWhole([&](std::span<const std::uint8_t> raw) {
                   return platform::DecodeText(choice.encoding, raw.subspan(static_cast<std::size_t>(textStart)));
                 })) {
        return *ended;
      }
      break;
    case DisplayChoice::Kind::Mail:
      if (auto ended = holdWhole([&](std::span<const std::uint8_t> raw) {
            std::string decoded;
            ConvertDisplay(choice, raw, options, decoded);
            return decoded;
          }))
        return *ended;
      break;
  }
  RowIndex scanned = ScanRows(source, cut, cutProgress, partBytes, splitBytes);
  if (auto refused = checkedIndex()) {
    source = DisplaySource();
    return *refused;
  }
  if (choice.kind == DisplayChoice::Kind::Converted) scanned.convertedFrom = choice.encoding;
  scanned.utf8Applied = choice.Utf8();
  scanned.clean = checked.clean && source.ShowsDocument();
  return scanned;
}

bool DocumentShowsNowhere(const document::DocumentBuffer& doc, const TextModelOptions& options,
                          const search::StringSearchState& strings, std::int64_t splitBytes) {
  if (doc.Length() < kCheckAsideFrom) return false;
  std::vector<std::uint8_t> head;
  const std::optional<DisplayChoice> choice = ChooseDocumentDisplay(doc, options, head);
  if (!choice || choice->kind != DisplayChoice::Kind::AsIs) return false;
  const DisplaySource source = DisplaySource::OfDocument(doc, 0, std::nullopt);
  return OccursNowhere(source, options, strings, TextCheck::RefusingControls(), splitBytes);
}

bool UpdateRowsOfEdit(const document::DocumentBuffer& doc, const DisplaySource& source, RowIndex& index,
                      std::int64_t first, std::int64_t end, const TextModelOptions& options) {
  // What is shown was chosen from the first bytes (or from all of an HTML file), a byte that
  // may refuse the text is looked for over all of it, and a final 0x00 is shown as 0x1A:
  // an edit there may change more than the rows around it.
  const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(doc.Length()), SIZE_MAX));
  if (!index.clean || static_cast<std::uint64_t>(first) < DisplayChoiceBytes(length, options) || end >= doc.Length())
    return false;
  const std::vector<std::uint8_t> written = doc.ReadRange(first, end - first);
  if (static_cast<std::int64_t>(written.size()) != end - first || TextCheck::MayRefuse(written)) return false;
  return UpdateRowsAfterEdit(source, index, first, end, options);
}

}  // namespace tyld::ascii
