#pragma once
// The binary screen's view: the paged view over the hex dump pages, with the binary
// screen's own commands (byte search, the tool windows, saving, jumping to a position).
#include <QPointer>
#include <QString>

class QTimer;

#include <vector>

#include "binary/background_scan.h"
#include "binary/binary_screen.h"
#include "binary/hit_count.h"
#include "tools/position_calculator_window.h"
#include "pages/paged_view.h"
#include "search/highlights.h"
#include "tools/byte_editor_window.h"
#include "tools/sequence_search_window.h"

namespace tyld::binary {

class BinaryView : public pages::PagedView {
  Q_OBJECT
 public:
  explicit BinaryView(const pages::Workspace& workspace, QWidget* parent = nullptr);

  bool Run(pages::ScreenAction action) override;
  [[nodiscard]] bool CanRun(pages::ScreenAction action) const override;
  [[nodiscard]] bool IsChosen(pages::ScreenAction action) const override;
  [[nodiscard]] pages::ScreenKind Kind() const override { return pages::ScreenKind::Binary; }
  // New document content: back to the first page.
  void ShowNewDocument();
  // Bytes changed in place: the searches shown are marked again for the new bytes.
  void ShowChangedBytes();
  // Shows the page of a 1-based byte position, or says it is past the last page.
  // Positions are 64-bit: any byte of any file has one.
  void JumpToPosition(qint64 position);
  // Shows the page of a search hit (bytes [offset, offset + length)), marks its bytes as
  // a sequence hit and frames them; past the data it says so and stays.
  void ShowSequenceHit(qint64 offset, int length);
  // F3 / Shift+F3: the next or previous marked byte, from the framed hit when it is on the
  // current page, else from the current page; at either end a message and no move.
  void StepByteHit(bool forward);
  // The byte search over the loaded data with the stored entries, and its title; its
  // hits are counted on a worker ("該当=計数中 n%", then "該当=n"), Esc gives the count up.
  void ApplyByteSearch();
  [[nodiscard]] const HitCount& Count() const { return count_; }
  // A byte-sequence search on a worker whose results are not shown yet.
  [[nodiscard]] bool SequenceSearchRunning() const { return sequenceScan_.Started(); }

  [[nodiscard]] BinaryScreen& Screen() { return screen_; }
  // Extra title text while a byte search is active (set by the search tools).
  void SetSearchTitle(const QString& text) { searchTitle_ = text; }
  // The open tool windows, or nullptr.
  [[nodiscard]] tools::ByteEditorWindow* ByteEditor() const { return byteEditor_; }
  [[nodiscard]] tools::SequenceSearchWindow* SequenceSearch() const { return sequenceSearch_; }
  [[nodiscard]] tools::PositionCalculatorWindow* PositionCalculator() const { return positionCalculator_; }

 signals:
  // A page of a new document was painted (once per document).
  void FirstPagePainted();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool ExecPageFormatDialog() override;
  // Set apart from the orientation that follows it.
  [[nodiscard]] QString TitleExtra() const override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  [[nodiscard]] bool RefuseWithoutData();
  [[nodiscard]] search::ByteReader Reader() const;
  void ByteSearch();
  void CancelByteSearch();
  void OpenByteEditor();
  void OpenSequenceSearch();
  void RunSequenceSearch();
  void ToggleColumnFollowsText();
  // Clears the sequence results and searches the data on a worker; `notify` shows the
  // search's message when it ends (not for one made again after an edit).
  void StartSequenceSearch(bool notify);
  void FinishSequenceSearch();
  // Gives a running sequence search up; `gaveUp` says so in the titles.
  void StopSequenceSearch(bool gaveUp);
  void ShowSequenceProgress();
  void OpenPositionCalculator();
  void ShowHit(std::int64_t first, std::int64_t end);
  void ClearHit();
  // The count of the active byte search from scratch, or none.
  void StartCount();
  void StopCount();
  // Follows both workers: progress in the title, the sequence results once found.
  void PollScans();

  BinaryScreen screen_;
  QString searchTitle_;
  bool sequenceShown_ = false;  // the marks hold a byte-sequence search
  bool pagePainted_ = false;
  HitCount count_;
  bool countStopped_ = false;  // Esc gave the count up
  BackgroundScan<std::vector<std::int64_t>> sequenceScan_;
  bool sequenceNotify_ = false;
  std::int32_t sequenceLength_ = 1;  // of the pattern being searched
  bool sequenceStopped_ = false;  // given up before it ended
  QTimer* scanPoll_ = nullptr;
  QPointer<tools::ByteEditorWindow> byteEditor_;
  QPointer<tools::SequenceSearchWindow> sequenceSearch_;
  QPointer<tools::PositionCalculatorWindow> positionCalculator_;
};

}  // namespace tyld::binary
