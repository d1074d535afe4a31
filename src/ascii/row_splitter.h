#pragma once
// Cuts the display bytes of a document into the text model's rows and coloured blocks:
// line ends, TABs, whole characters, colour tags, the row width (counted or measured) and
// the optional line-breaking rules.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ascii/text_model.h"
#include "settings/value_ranges.h"

namespace tyld::ascii {

// One build. Works piece by piece: a piece is one source line, or up to 1024 source bytes
// of a longer one, expanded (TABs) into a work array with a kind per byte; the piece is
// then cut into rows and coloured blocks that go to LcBuf.
class TextModelBuilder {
 public:
  TextModelBuilder(TextModel& m, const TextModelOptions& o)
      : m_(m),
        tagMode_(o.ColourTagMode == 1),
        perLine_(std::max<std::int32_t>(1, o.AscCharsPerLine)),
        linesPerPage_(std::max<std::int32_t>(1, o.AscLinesPerPage)),
        // Wider TABs would only blow up memory: one TAB is a row of spaces per character
        // of the line; the dialog allows the same range.
        tab_(std::clamp<std::int32_t>(o.AscTabWidth, settings::kMinTabWidth, settings::kMaxTabWidth)),
        lineBreakRules_(o.LineBreakRules),
        textWidth_(o.TextWidth),
        rowWidth_(o.RowWidth),
        stop_(o.Stop) {}

  enum class Stage { Buffers, Text, Blocks, Rows, Pages };

  void Prepare(std::size_t displayLength);

  // Cuts the display data into rows; false when LcBuf or the rows would outgrow int32 or
  // when Stopped(). The data may come in parts that each end with a line end; `last` marks
  // the final one. With `consumed`, a part that is not the last may also end inside a line:
  // the rows are cut up to a piece start near its end, `consumed` tells how far, and the
  // rest is to come again at the start of the next part. `partStart` is where the part
  // starts in the source, for the checkpoints.
  bool Split(const std::uint8_t* d, std::size_t n, bool last = true, std::size_t* consumed = nullptr,
             std::int64_t partStart = 0);

  // Keeps only rows [from, end) (row numbers counted from the build's start, see StartAt):
  // the rows before are counted, and the split stops once the last wanted row is cut.
  void KeepRows(std::int64_t from, std::int64_t end) {
    keepFrom_ = from;
    keepEnd_ = end;
    keptVisible_ = -1;
  }
  // The visible bytes before the first row kept; -1 before it is cut.
  [[nodiscard]] std::int64_t KeptVisible() const { return keptVisible_; }
  // The build starts at a checkpoint: its row number, visible byte and colour.
  void StartAt(const RowCheckpoint& at) {
    row_ = at.row;
    visible_ = at.visible;
    color_ = at.colour;
  }
  // Records a checkpoint at the first piece start at or after every `every` source bytes
  // (for a source whose parts may start anywhere, `anywhere`) else at part starts only.
  void RecordCheckpoints(std::vector<RowCheckpoint>* into, std::int64_t every, bool anywhere) {
    checkpoints_ = into;
    checkpointEvery_ = std::max<std::int64_t>(1, every);
    checkpointsAnywhere_ = anywhere;
  }
  // Rows and visible bytes cut so far, counted from the build's start.
  [[nodiscard]] std::int64_t Rows() const { return row_; }
  [[nodiscard]] std::int64_t Visible() const { return visible_; }
  [[nodiscard]] Colour CurrentColour() const { return color_; }
  // Keeps the rows' visible text only, in one string, with where rows that hold text start
  // (in visible bytes from the build's start): all a search of the text needs, without the
  // rows and blocks.
  void KeepTextOnly() { textOnly_ = true; }
  // Keeps only where the rows that hold text start, and their row numbers: what finding the
  // row of a visible byte needs.
  void KeepRowStartsOnly() {
    textOnly_ = true;
    startsOnly_ = true;
  }
  [[nodiscard]] const std::string& KeptText() const { return text_; }
  [[nodiscard]] const std::vector<std::int64_t>& KeptRowStarts() const { return rowStarts_; }
  // With KeepRowStartsOnly: the row number of each of KeptRowStarts.
  [[nodiscard]] const std::vector<std::int64_t>& KeptRowNumbers() const { return rowNumbers_; }
  // Gives back the rows kept so far (between parts: no piece is open); the cut goes on.
  void DropKept() {
    m_.lcBuf_.clear();
    m_.blocks_.clear();
    m_.rows_.clear();
    text_.clear();
    rowStarts_.clear();
    rowNumbers_.clear();
    rowFirstBlock_ = 0;
    keptVisible_ = -1;
  }
  // The rows wanted by KeepRows are all cut.
  [[nodiscard]] bool Full() const { return row_ >= keepEnd_; }

  void IndexPages();

  void AllocateMarks();

  [[nodiscard]] Stage stage() const { return stage_; }
  // Empties the model's tables (not its failures nor its flags).
  static void ClearTables(TextModel& m);
  // Empties the model for a new build: tables, failures, flags.
  static void ResetForBuild(TextModel& m);
  // The model after a failed split (a table would outgrow its offsets): empty, with the
  // messages that say so.
  void FailSplit();
  // The model after memory ran out: empty, with the messages of the step that ran out.
  void FailAllocation();
  // The caller gave the build up (TextModelOptions::Stop).
  [[nodiscard]] bool Stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

 private:
  // Reads one piece starting at pos into chars_/kinds_; true when it was cut at the size
  // limit rather than ended by a line end or the end of the data.
  bool ReadPiece(const std::uint8_t* d, std::size_t n, std::size_t& pos);

  // A colour tag starting at the "<" at off: its end (after ">") and the colour it sets. A
  // tag is "<font ...color=#rrggbb...>" or "</font>" (back to black) and never reaches past
  // its own ">" nor over another "<", so no text is swallowed.
  bool ParseTag(std::size_t off, std::size_t& end, Colour& color) const;

  // The character at i, as a code (lead << 8 | trail for a pair).
  [[nodiscard]] unsigned CodeAt(std::size_t i) const;

  // Where a full row ending before `end` ends under the line-breaking rules: characters
  // move on to the next row while that row would start with a character that may not
  // begin a row, or this one would end with one that may not end it. Where no cut in the
  // row (after its first character, from) satisfies both, it is cut as it falls.
  [[nodiscard]] std::size_t BreakRulesEnd(std::size_t from, std::size_t end) const;

  void CloseBlock(std::size_t from, std::size_t to, Colour color);
  void AppendBlock(const std::uint8_t* text, std::size_t length, Colour color);

  // The common line: no TAB, no tag, no longer than a piece, and with the line-breaking
  // rules no longer than a row. Its rows are taken straight from the data, without the
  // piece's copy and kinds; false (pos unchanged) for any other line.
  bool SplitLineInPlace(const std::uint8_t* d, std::size_t n, std::size_t& pos);

  void RecordRow();

  void SplitPiece();

  // The advance of the character at i (len bytes), measured once per character code.
  int Advance(std::size_t i, std::size_t len);

  // As SplitPiece, but a row ends before the first character that would take its
  // measured width past rowWidth_ (a row holds at least one character).
  void SplitPieceMeasured();

  TextModel& m_;
  const bool tagMode_;
  const std::int32_t perLine_;
  const std::int32_t linesPerPage_;
  const std::int32_t tab_;
  const bool lineBreakRules_;
  const std::function<int(std::string_view)> textWidth_;
  const int rowWidth_;
  std::vector<int> widths_;  // per character code, -1 until measured
  std::vector<std::uint8_t> chars_;
  std::vector<std::uint8_t> kinds_;
  std::size_t pieceLen_ = 0;
  std::int32_t rowFirstBlock_ = 0;
  Colour color_ = 0;
  Stage stage_ = Stage::Buffers;
  const std::atomic<bool>* stop_ = nullptr;
  std::int64_t row_ = 0;      // the row being cut
  std::int64_t visible_ = 0;  // visible bytes before it
  std::int64_t keepFrom_ = 0;
  std::int64_t keepEnd_ = INT64_MAX;
  std::int64_t keptVisible_ = -1;
  bool textOnly_ = false;
  bool startsOnly_ = false;
  bool rowHasText_ = false;
  std::string text_;
  std::vector<std::int64_t> rowStarts_;
  std::vector<std::int64_t> rowNumbers_;
  std::vector<RowCheckpoint>* checkpoints_ = nullptr;
  std::int64_t checkpointEvery_ = 0;
  std::int64_t nextCheckpoint_ = 0;
  bool checkpointsAnywhere_ = false;
};

}  // namespace tyld::ascii
