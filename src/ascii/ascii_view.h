#pragma once
// The ASCII screen's view: the paged view over the text sheets, with the ASCII screen's own
// commands (UTF-8 and mail display, the string search).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "ascii/ascii_screen.h"
#include "pages/paged_view.h"
#include "search/string_search.h"

class QTimer;

namespace tyld::ascii {

class AsciiView : public pages::PagedView {
  Q_OBJECT
 public:
  explicit AsciiView(const pages::Workspace& workspace, QWidget* parent = nullptr);
  ~AsciiView() override;

  // Data of this many bytes or more gets its rows cut on a worker thread, the window
  // answering meanwhile. Once StartBytes of it are cut, the sheets of those rows are shown,
  // without the totals, until the whole cut replaces them.
  std::int64_t BackgroundFrom = std::int64_t{8} << 20;
  std::size_t StartBytes = std::size_t{4} << 20;
  // Runs on the worker once the first rows are handed over (or, for a text shorter than
  // StartBytes, before the cut ends); tests hold it there. `stop` turns true when the view
  // gives the cut up.
  std::function<void(const std::atomic<bool>& stop)> BeforeWholeBuild;
  // A string search over this many visible bytes or more runs on a worker under a progress
  // dialog.
  std::int64_t SearchAsideFrom = std::int64_t{16} << 20;
  // Rows are being cut on the worker.
  [[nodiscard]] bool Building() const { return job_ != nullptr; }

  bool Run(pages::ScreenAction action) override;
  [[nodiscard]] bool CanRun(pages::ScreenAction action) const override;
  [[nodiscard]] bool IsChosen(pages::ScreenAction action) const override;
  [[nodiscard]] pages::ScreenKind Kind() const override { return pages::ScreenKind::Ascii; }
  [[nodiscard]] bool ShowsDataAsText() const override { return screen_.Rows().wasText; }
  // New document content: back to the first sheet.
  void ShowNewDocument();
  // Bytes [first, end) changed in place: the rows cut again from them, on the same sheet
  // (or the last), with the string search marked again.
  void ShowChangedBytes(qint64 first, qint64 end);

  // F3 / Shift+F3: the next or previous hit of the string search, from the framed hit when
  // it is on the current sheet, else from the current sheet; at either end a message.
  void StepStringHit(bool forward);

  [[nodiscard]] const AsciiScreen& Screen() const { return screen_; }
  [[nodiscard]] AsciiScreen& Screen() { return screen_; }

 signals:
  // The first sheets of a new document were painted (once per document).
  void SheetsPainted();

 protected:
  bool ExecPageFormatDialog() override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void StringSearch();
  void CancelStringSearch();
  void MarkStrings();
  void ShowHit(const search::TextHit& hit);
  void ClearHit();
  // Cuts the rows for `options` on the worker (see AsciiScreen::ScanElsewhere).
  bool ScanInBackground(const TextModelOptions& options);
  void PollModelBuild();
  // Stops the worker, joins it and drops what it cut.
  void StopModelBuild();
  void ShowStatus(const QString& text);
  void LetGo();  // the document is no longer held by this view
  // Waits for the row build with its progress shown; false when the user gave up waiting.
  bool WaitForRows();

  struct ScanJob;
  AsciiScreen screen_;
  std::unique_ptr<ScanJob> job_;
  std::thread search_;  // a string search over a big text, while its progress dialog shows
  std::atomic<bool> searchStop_{false};
  bool earlyShown_ = false;  // the job's first rows are installed
  bool sheetsPainted_ = false;
  bool holding_ = false;
  QTimer* poll_ = nullptr;
};

}  // namespace tyld::ascii
