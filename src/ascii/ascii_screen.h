#pragma once
// The ASCII screen's state apart from its window: the text model, the sheets and the
// display switches, rebuilt from the document, the live settings and the printer. The
// view and tyld-render drive it through the paged-screen interface, so both lay out and
// draw the same sheets.
#include <cstdint>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ascii/ascii_layout.h"
#include "ascii/display_source.h"
#include "ascii/row_index.h"
#include "ascii/search_stretches.h"
#include "ascii/sheet_painter.h"
#include "ascii/text_model.h"
#include "document/document_buffer.h"
#include "pages/paged_screen.h"
#include "pages/workspace.h"
#include "platform/text_encoding.h"
#include "search/mark_runs.h"
#include "search/string_search.h"

class QPrinter;

namespace tyld::ascii {

class AsciiScreen final : public pages::PagedScreen {
 public:
  // Lays out the workspace's document with its live settings.
  explicit AsciiScreen(const pages::Workspace& workspace) : workspace_(workspace) {}

  // Layout from the printer, text model from the document, sheet count. Returns the
  // messages the build asks to show.
  std::vector<BuildFailure> Build(QPrinter& printer);

  // Set by a view that cuts the rows of a big document on another thread: given the options
  // of a build, it takes the build over (true) and installs its rows later (InstallRows),
  // or leaves it to Build (false), stopping any cut it has running. A proportional font is
  // measured on the printer, which only this thread may do: its rows must be cut here.
  std::function<bool(const TextModelOptions&)> ScanElsewhere;
  // Rows cut elsewhere for the options last handed to ScanElsewhere: the sheets from them.
  void InstallRows(RowIndex rows, DisplaySource source);
  // A new document: first sheet, the mail display from its extension, tables released.
  void NewDocument();

  // What a sheet is drawn from: names, font, footer name.
  [[nodiscard]] SheetDocument SheetSource() const;

  std::vector<pages::ScreenMessage> Rebuild(QPrinter& printer, pages::PageIndex& currentPage) override;
  [[nodiscard]] pages::PageIndex PageCount() const override { return SheetCount; }
  [[nodiscard]] int LinesDown() const override { return layout.area.linesDown; }
  [[nodiscard]] int CharsAcross() const override { return layout.area.charsAcross; }
  [[nodiscard]] const pages::PrintableArea& Area() const override { return layout.area; }
  [[nodiscard]] int EmptyPageNumber() const override { return 0; }
  void DrawPage(platform::Canvas& canvas, const pages::PageDraw& draw) override;
  [[nodiscard]] std::string PageText(pages::PageIndex page, pages::PageIndex number) override;
  [[nodiscard]] std::string Refusal() const override;
  [[nodiscard]] settings::FontState& Font() override;
  [[nodiscard]] int LineSpacing() const override;
  [[nodiscard]] settings::Orientation PageOrientation() const override;
  [[nodiscard]] int ShownFontSize() const override;
  void ResetFont() override;
  void ResetPageFormat() override;
  [[nodiscard]] QString TitleHead(pages::PageIndex currentPage) const override;
  [[nodiscard]] QString TitleTail() const override;
  [[nodiscard]] QString JobName() const override;

  // The sheet that shows the visible text byte at `offset`, and the first text
  // byte of a sheet (the text's end when the sheet holds none).
  [[nodiscard]] int SheetOfText(std::int64_t offset) const;
  [[nodiscard]] std::int64_t FirstTextOfSheet(int sheet) const;
  // Where the text bytes [first, end) start on their sheet on screen: the row's line, and
  // the characters from the row's start (a byte a character wide, as a fixed font has it).
  [[nodiscard]] pages::PageSpot SpotOfText(std::int64_t first, std::int64_t end) const;

  // The rows of the last build (its index: totals and checkpoints).
  [[nodiscard]] const RowIndex& Rows() const { return rows_; }
  // The rows of a sheet laid out, with the search's marks; kept for the next few draws.
  const TextModel& SheetModel(int sheet) const;
  // Rows [first, first + count) laid out, marks included (the whole text for count -1).
  [[nodiscard]] TextModel RowsModel(std::int64_t first, std::int64_t count) const;
  // The string search's marks: runs of visible bytes with their highlight bits, ascending.
  void SetMarks(std::vector<search::MarkRun> marks, bool searched = false);
  [[nodiscard]] const std::vector<search::MarkRun>& Marks() const { return marks_; }
  // Where the strings of `strings` occur in the rows' visible text (as MatchStrings marks
  // them); nullopt when the text cannot be read or `stop` turned true. `reached` (may be
  // null) follows the visible bytes searched. Safe on another thread while the screen's rows
  // and the document stay as they are.
  [[nodiscard]] std::optional<std::vector<search::MarkRun>> FindStrings(const search::StringSearchState& strings,
                                                                        const std::atomic<bool>* stop = nullptr,
                                                                        std::atomic<std::int64_t>* reached = nullptr) const;
  // The builds from now on are for FindStrings of `strings` (a search from the command line).
  // A big text shown as it is is read first for whether they can occur in it at all: if not,
  // no rows are cut (the screen has no sheets) and FindStrings of them finds nothing. Else the
  // bytes are read for where they may occur as the rows are cut: FindStrings of the same
  // strings cuts the stretches that may hold one without reading the text again.
  void SearchAhead(const search::StringSearchState& strings) { aheadStrings_ = strings; }
  // The rows' source and options, for a scan of the visible text (the search).
  [[nodiscard]] const DisplaySource& Source() const { return source_; }
  [[nodiscard]] const TextModelOptions& Options() const { return options_; }
  // Bytes [first, end) of the document changed in place: the rows cut again where they
  // changed. False when they could not be (the caller builds again).
  bool UpdateAfterEdit(std::int64_t first, std::int64_t end);
  // After UpdateAfterEdit: the marks of `strings`, the search that set them, searched again
  // around the edit only and moved after it. False when they cannot be (the marks were not
  // all of that search's hits, or the rows were built again): the caller searches again.
  bool UpdateMarksAfterEdit(const search::StringSearchState& strings);

  AsciiLayout layout;
  // The string-search hit the view went to last, framed on screen: text bytes [hitFirst, hitEnd).
  std::int64_t hitFirst = 0;
  std::int64_t hitEnd = 0;
  int CurrentSheet = 0;
  int SheetCount = 0;
  MailView EmlMode = MailView::NotMail;
  // The encoding chosen in the menu or with the buttons; none: detected.
  std::optional<platform::TextEncoding> Encoding;

 private:
  void DropSheets() { sheets_.clear(); }
  void PublishEncoding();
  void FillMarks(TextModel& model) const;

  pages::Workspace workspace_;
  RowIndex rows_;
  DisplaySource source_;
  TextModelOptions options_;
  std::string optionsExt_;  // what options_.DocExt views
  std::vector<search::MarkRun> marks_;
  bool marksSearched_ = false;  // marks_ are all the hits of a search
  // The last edit updated in place, with the rows before it, while the marks are a search's.
  struct Edit {
    RowIndex before;
    std::int64_t first = 0;
    std::int64_t end = 0;
  };
  std::optional<Edit> edit_;
  std::optional<search::StringSearchState> aheadStrings_;
  std::unique_ptr<StretchesAhead> ahead_;  // read beside the build of rows_ (only)
  bool aheadNowhere_ = false;              // aheadStrings_ are nowhere in the text; no rows cut
  mutable std::vector<std::pair<int, TextModel>> sheets_;  // laid out lately, newest last
};

}  // namespace tyld::ascii
