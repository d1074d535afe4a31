#pragma once
// The rows of the document as the ASCII screen shows it: the text check runs over the
// document a piece at a time first, so a file it refuses (any binary file, of any size) is
// never copied; the rows are then cut from the document a part at a time.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ascii/display_encoding.h"
#include "ascii/display_source.h"
#include "ascii/row_index.h"
#include "ascii/row_scan.h"
#include "ascii/text_model.h"
#include "document/document_buffer.h"
#include "search/string_search.h"

namespace tyld::ascii {

// What the screen shows the document as, chosen from its first bytes, read into `head` (the
// choice's text points into it; a final 0x00 shown as 0x1A is read as the 0x00 it is). An
// HTML file is read through, a piece at a time, for a charset declared anywhere. None when
// the bytes cannot be read.
std::optional<DisplayChoice> ChooseDocumentDisplay(const document::DocumentBuffer& doc, const TextModelOptions& options,
                                                   std::vector<std::uint8_t>& head);

// The row index of the document as the screen shows it, and the source its sheets are cut
// from (set only when there are rows to cut). The text check reads the document once; a
// text shown as it is or converted from UTF-8 is then cut a part at a time and never held,
// a decoded mail is held. `progress` sees the index so far now and then. A stop
// (options.Stop) gives an incomplete index. `splitBytes`: as ScanRows. `alsoLook` (may be
// empty) is shown the bytes as ScanRows shows them, when the cut reads a text shown as it is
// and checks it itself (a big one); it may see only some of them, or none.
RowIndex IndexDocument(const document::DocumentBuffer& doc, const TextModelOptions& options, DisplaySource& source,
                       const std::function<void(const RowIndex&)>& progress = {},
                       std::size_t partBytes = kScanPartBytes, std::int64_t splitBytes = kScanSplitBytes,
                       const PartLook& alsoLook = {});

// Whether none of `strings` is in the document as IndexDocument shows it, told without a row
// cut: only for a big text shown as it is that holds no byte that may refuse it, read once
// (OccursNowhere with the text check riding along). False when one may be in it, or when
// that cannot be told so.
bool DocumentShowsNowhere(const document::DocumentBuffer& doc, const TextModelOptions& options,
                          const search::StringSearchState& strings, std::int64_t splitBytes = kScanSplitBytes);

// After bytes [first, end) of the document changed in place: its rows cut again where they
// changed (UpdateRowsAfterEdit), when that is all the change does to them; false when the
// document is to be indexed again (the bytes shown may be chosen or refused anew, or are
// not the document's own).
bool UpdateRowsOfEdit(const document::DocumentBuffer& doc, const DisplaySource& source, RowIndex& index,
                      std::int64_t first, std::int64_t end, const TextModelOptions& options);

}  // namespace tyld::ascii
