#pragma once
// Where the ASCII screen's rows are, without the rows themselves: checkpoints where the row
// cut can start again, and the totals. A sheet's rows are cut from the nearest checkpoint
// when the sheet is drawn, printed or searched.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/text_encoding.h"

namespace tyld::ascii {

// A message the caller shows in a message box after a failed build (texts UTF-8).
struct BuildFailure {
  std::string text;
  std::string caption;
  friend bool operator==(const BuildFailure&, const BuildFailure&) = default;
};

// A piece start the row cut can begin at: where it is in the source of the display bytes,
// the row it begins, the visible bytes before it and the colour in force there.
struct RowCheckpoint {
  std::int64_t source = 0;
  std::int64_t row = 0;
  std::int64_t visible = 0;
  platform::Colour colour = 0;
  friend bool operator==(const RowCheckpoint&, const RowCheckpoint&) = default;
};

struct RowIndex {
  std::vector<RowCheckpoint> checkpoints;  // ascending; the first is the text's start
  std::int64_t totalRows = 0;
  std::int64_t visibleBytes = 0;
  std::int32_t linesPerPage = 1;
  bool complete = false;  // the totals are known (else: rows of the text's start only)
  bool rejected = false;  // refused: a control byte at nonAsciiPos
  std::int64_t nonAsciiPos = 0;
  bool utf8Applied = false;
  std::optional<platform::TextEncoding> convertedFrom;  // the text shown was converted from it
  bool wasText = false;   // the build ended well (the data is shown as text)
  bool clean = false;     // the document itself shown, and not a byte in it that may refuse it
  std::vector<BuildFailure> failures;

  [[nodiscard]] std::int64_t ColumnPageCount() const {
    return totalRows == 0 ? 0 : (totalRows - 1) / linesPerPage + 1;
  }
  // The last checkpoint at or before row `row`.
  [[nodiscard]] const RowCheckpoint* CheckpointOfRow(std::int64_t row) const;
  // The last checkpoint at or before visible byte `visible`.
  [[nodiscard]] const RowCheckpoint* CheckpointOfVisible(std::int64_t visible) const;
  // The last checkpoint at or before source offset `source`.
  [[nodiscard]] const RowCheckpoint* CheckpointOfSource(std::int64_t source) const;
  friend bool operator==(const RowIndex&, const RowIndex&) = default;
};

}  // namespace tyld::ascii
