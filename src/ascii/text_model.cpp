#include "ascii/text_model.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "ascii/row_splitter.h"
#include "ascii/text_check.h"

namespace tyld::ascii {

void TextModel::ClearMarks() { std::fill(lcMark_.begin(), lcMark_.end(), std::uint8_t{0}); }

std::string_view TextModel::BlockText(const TextBlock& b) const {
  if (b.Offset < 0 || b.Length <= 0 || static_cast<std::size_t>(b.Offset) + b.Length > lcBuf_.size())
    return {};
  return {lcBuf_.data() + b.Offset, static_cast<std::size_t>(b.Length)};
}

std::span<const std::uint8_t> TextModel::BlockMarks(const TextBlock& b) const {
  if (b.Offset < 0 || b.Length <= 0 || static_cast<std::size_t>(b.Offset) + b.Length > lcMark_.size())
    return {};
  return {lcMark_.data() + b.Offset, static_cast<std::size_t>(b.Length)};
}

TextModel::RowRange TextModel::ColumnPageRows(std::int64_t columnPage) const {
  if (columnPage < 0 || columnPage >= columnPageCount_) return {};
  const std::int64_t held = RowCount();
  const std::int64_t first = std::clamp<std::int64_t>(columnPage * linesPerPage_ - rowBase_, 0, held);
  const std::int64_t end =
      std::clamp<std::int64_t>(std::min((columnPage + 1) * linesPerPage_, totalRows_) - rowBase_, first, held);
  return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(end)};
}

void TextModel::ReleaseTables() {
  Table<TextRow>().swap(rows_);
  Table<std::int32_t>().swap(pageStarts_);
  // The text and its blocks keep their capacity across rebuilds of one document; a small
  // document loaded after a big one must not keep the big one's memory.
  Table<char>().swap(lcBuf_);
  Table<std::uint8_t>().swap(lcMark_);
  Table<TextBlock>().swap(blocks_);
  totalRows_ = 0;
  columnPageCount_ = 0;
}

bool BuildTextModel(TextModel& m, std::span<const std::uint8_t> doc,
                    const TextModelOptions& options) {
  auto reset = [&m] { TextModelBuilder::ClearTables(m); };
  TextModelBuilder::ResetForBuild(m);
  auto finish = [&m](bool ok) {
    m.lastBuildWasText_ = ok ? 1 : 0;
    return ok;
  };
  if (doc.empty()) return finish(true);

  const DisplayChoice choice = ChooseDisplay(doc, options);
  // UTF-16 text is checked by its code units, its bytes being no characters.
  std::int64_t bad = -1;
  if (!options.TextChecked)
    bad = choice.Utf16() ? Utf16TextCheck(choice.encoding == platform::TextEncoding::Utf16Le).Walk(doc)
                         : FindNonTextByte(doc, options.Stop);
  TextModelBuilder builder(m, options);
  // Given up: nothing to show and nothing to tell, as the rows are no longer wanted.
  auto stopped = [&] {
    reset();
    return finish(false);
  };
  if (builder.Stopped()) return stopped();
  if (bad >= 0) {
    m.rejected_ = true;
    m.nonAsciiPos_ = static_cast<std::int32_t>(std::min<std::int64_t>(bad, std::numeric_limits<std::int32_t>::max()));
    return finish(false);
  }

  try {
    m.utf8Applied_ = choice.Utf8() ? 1 : 0;
    // UTF-8 text is converted and split a few megabytes at a time, each part ending after
    // an LF (no UTF-8 sequence, CR+LF or piece spans one), so no converted copy of the
    // whole text is held beside the document and LcBuf. The conversion is never longer
    // than its UTF-8, so a text within the LcBuf limit needs no size check first.
    if (choice.Utf8() && choice.text.size() <= kMaxTextBytes) {
      constexpr std::size_t kPartBytes = std::size_t{4} << 20;
      const std::span<const std::uint8_t> utf8 = choice.text;
      builder.Prepare(utf8.size());
      for (std::size_t from = 0; from < utf8.size();) {
        std::size_t to = std::min(utf8.size(), from + kPartBytes);
        if (to < utf8.size()) {
          const auto* lf = static_cast<const std::uint8_t*>(std::memchr(utf8.data() + to, '\n', utf8.size() - to));
          to = lf == nullptr ? utf8.size() : static_cast<std::size_t>(lf - utf8.data()) + 1;
        }
        if (builder.Stopped()) return stopped();
        const std::string part = Utf8ToDisplay(utf8.subspan(from, to - from));
        if (!builder.Split(reinterpret_cast<const std::uint8_t*>(part.data()), part.size(), to == utf8.size())) {
          if (builder.Stopped()) return stopped();
          builder.FailSplit();
          return finish(false);
        }
        from = to;
      }
      builder.IndexPages();
      builder.AllocateMarks();
      return finish(true);
    }

    // The display data: the document itself, or a converted or decoded copy.
    std::string converted;
    std::span<const std::uint8_t> display = doc;
    if (ConvertDisplay(choice, doc, options, converted))
      display = {reinterpret_cast<const std::uint8_t*>(converted.data()), converted.size()};
    if (builder.Stopped()) return stopped();  // a mail's decoding gave up: what it left is no mail
    if (display.size() > kMaxTextBytes) {
      // Offsets into the text are int32.
      m.failures_.push_back({"バッファの確保に失敗しました", "確認"});
      reset();
      return finish(false);
    }

    builder.Prepare(display.size());
    if (!builder.Split(display.data(), display.size())) {
      if (builder.Stopped()) return stopped();
      builder.FailSplit();
      return finish(false);
    }
    std::string().swap(converted);  // give the copy back before the marks are allocated
    builder.IndexPages();
    builder.AllocateMarks();
  } catch (const std::bad_alloc&) {
    builder.FailAllocation();
    return finish(false);
  }
  return finish(true);
}

}  // namespace tyld::ascii
