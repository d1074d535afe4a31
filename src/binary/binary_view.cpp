/*
 * BinaryView puts a BinaryScreen inside the paged view and carries out the hex dump's own commands
 * and tool windows. It runs two workers: a HitCount that counts the active byte search's marked
 * bytes, and a BackgroundScan that finds a byte sequence. A 100 ms timer polls both, updates the
 * title and shows sequence results once they arrive, stopping when neither runs. Both searches
 * write the shared workspace marks: the byte search sets every mark afresh, while sequence results
 * are added on top, so any reset of the byte marks first stops a pending sequence scan. The framed
 * hit in the screen (hitFirst, hitEnd) is where F3 steps from and what a page draws framed.
 */
#include "binary/binary_view.h"

#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "document/document_buffer.h"
#include "tools/tool_placement.h"
#include "tools/position_calculator_window.h"
#include "tools/save_data.h"
#include "binary/binary_page_format_dialog.h"
#include "platform/message_box.h"
#include "tools/byte_editor_window.h"
#include "tools/byte_search_dialog.h"
#include "tools/dialog_support.h"
#include "tools/sequence_search_window.h"
#include "search/search_state.h"
#include "settings/page_format.h"
#include "settings/settings_file.h"
#include "settings/side_options.h"

namespace tyld::binary {
namespace {
using pages::ScreenAction;

// A tool window that is already open is only brought forward.
bool Raise(QWidget* window) {
  // A null pointer means the window is not open (or was deleted, as the QPointer members clear
  // themselves), and the caller creates it.
  if (window == nullptr) return false;
  window->show();
  window->raise();
  window->activateWindow();
  return true;
}
}  // namespace

BinaryView::BinaryView(const pages::Workspace& workspace, QWidget* parent)
    : PagedView(workspace, screen_, parent), screen_(workspace) {
  setWindowTitle(QStringLiteral("バイナリ画面"));
  connect(&Shared().document, &document::DocumentBuffer::Loaded, this, &BinaryView::ShowNewDocument);
  connect(&Shared().document, &document::DocumentBuffer::Changed, this, &BinaryView::ShowChangedBytes);
  // The timer is parented to the view and runs only while a worker is busy; PollScans stops it.
  scanPoll_ = new QTimer(this);
  scanPoll_->setInterval(100);
  connect(scanPoll_, &QTimer::timeout, this, &BinaryView::PollScans);
  Start();
}

void BinaryView::paintEvent(QPaintEvent* event) {
  PagedView::paintEvent(event);
  // FirstPagePainted fires once per document: ShowNewDocument clears the flag, and a document with
  // no pages never sets it.
  if (pagePainted_ || PageCount() <= 0) return;
  pagePainted_ = true;
  emit FirstPagePainted();
}

search::ByteReader BinaryView::Reader() const {
  const document::DocumentBuffer* doc = &Shared().document;
  // The reader holds a pointer to the shared document and reads it at each call, so it sees edits
  // made after it was created.
  return [doc](std::int64_t offset, std::span<std::uint8_t> out) { return doc->Read(offset, out); };
}

void BinaryView::ShowNewDocument() {
  // New data comes without marks: nothing of an earlier search is left to name, frame or
  // mark again after an edit (the entries stay for the dialog).
  Shared().searches.bytes.ByteSearchActive = 0;
  Shared().searches.marks.Clear();
  SetSearchTitle(QString());
  StopCount();
  StopSequenceSearch(false);
  // StopSequenceSearch returns early when no scan was started, so a "given up" flag from an
  // earlier search is cleared here.
  sequenceStopped_ = false;
  ClearHit();
  sequenceShown_ = false;
  // The first page is set before the rebuild so it checks a page that exists in the new data.
  SetCurrentPage(0);
  pagePainted_ = false;
  FullRebuild();  // a page past the data's end goes back to the first
}

void BinaryView::ShowChangedBytes() {
  // Both searches mark from the bytes alone, so running them again in the order they
  // were run gives the marks the new bytes call for.
  search::SearchStates& searches = Shared().searches;
  // Only an active byte search is matched again; an inactive one leaves the marks alone.
  if (searches.bytes.ByteSearchActive != 0) search::MatchBytes(searches.marks, searches.bytes);
  // A scan still running, or finished but not yet shown, starts again with the notify choice it
  // had.
  if (sequenceScan_.Started()) {
    StartSequenceSearch(sequenceNotify_);  // over the new bytes, still the user's search
  } else if (sequenceShown_) {
    // The notices (none found, limit reached) answered the search itself, not an edit.
    StartSequenceSearch(false);
  }
  // StartCount stops the count itself when no byte search is active.
  StartCount();  // the edited bytes may hit or not
  viewport()->update();
}

bool BinaryView::ExecPageFormatDialog() {
  settings::LiveSettings& live = Shared().live;
  // The dialog edits live.binary and live.unprint in place; its result only says whether it was
  // accepted.
  BinaryPageFormatDialog dialog(live.binary, live.unprint, screen_.layout, this);
  ConnectReadjust(dialog);
  return dialog.exec() == QDialog::Accepted;
}

void BinaryView::JumpToPosition(qint64 u) {
  const std::int64_t page = PageOfPosition(u, Shared().live.binary);
  // A negative page is refused as well, so every page shown lies between 0 and the last.
  if (page < 0 || page >= screen_.view.BinPageCount) {
    platform::MessageBox(this,
                         QStringLiteral("指定位置=%1 (%2H) 頁=%3\n\n　 は最大頁=%4 を越えます。")
                             .arg(u)
                             .arg(QString::number(u, 16))
                             .arg(page + 1)
                             .arg(screen_.view.BinPageCount),
                         QStringLiteral("確認"));
    return;
  }
  // Positions count from 1: the byte at u - 1 is framed, as F3 frames a hit (a position
  // past the data on its last page only turns the page).
  const std::int64_t offset = std::max<std::int64_t>(u, 1) - 1;
  // A position within the last page but past the data frames nothing and only shows that page.
  if (offset < Shared().document.Length()) {
    ShowHit(offset, offset + 1);
    return;
  }
  ClearHit();
  SetCurrentPage(page);
  ShowCurrentPage();
}

bool BinaryView::RefuseWithoutData() {
  // An empty document name means no file is loaded.
  if (!Shared().document.Name().empty()) return false;
  tools::ShowNotice(this, search::kNoFileLoaded);
  return true;
}

void BinaryView::ByteSearch() {
  if (RefuseWithoutData()) return;
  search::ByteSearchState& state = Shared().searches.bytes;
  tools::ByteSearchDialog dialog(state);
  if (dialog.exec() != QDialog::Accepted) return;
  // A cancelled dialog leaves the marks and title as they were.
  ApplyByteSearch();
}

void BinaryView::ApplyByteSearch() {
  search::ByteSearchState& state = Shared().searches.bytes;
  search::MatchBytes(Shared().searches.marks, state);
  StopSequenceSearch(true);  // its marks would come after the ones this sets afresh
  sequenceShown_ = false;  // matching bytes sets every mark afresh
  SetSearchTitle(tools::Q(search::ByteSearchTitle(state)));
  StartCount();
  ClearHit();
  viewport()->update();
}

QString BinaryView::TitleExtra() const {
  QString extra;
  if (!searchTitle_.isEmpty()) {
    QString count;
    // The running count wins over a finished result, and a result wins over "stopped".
    if (count_.Running()) count = QStringLiteral("該当=計数中 %1% ").arg(count_.Percent());
    else if (const auto n = count_.Result()) count = QStringLiteral("該当=%1 ").arg(*n);
    else if (countStopped_) count = QStringLiteral("該当=中止 ");
    extra = searchTitle_ + QLatin1Char(' ') + count;
  }
  // The sequence status is added even when no byte search title is shown.
  if (sequenceScan_.Running()) extra += QStringLiteral("ﾊﾞｲﾄ列ｻｰﾁ中 %1% ").arg(sequenceScan_.Percent());
  else if (sequenceStopped_) extra += QStringLiteral("ﾊﾞｲﾄ列ｻｰﾁ=中止 ");
  return extra;
}

void BinaryView::StartCount() {
  countStopped_ = false;
  if (Shared().searches.bytes.ByteSearchActive == 0) {
    StopCount();
    return;
  }
  // The count works on a snapshot of the document and the marked values, so each edit must start
  // it again, as ShowChangedBytes does.
  count_.Start(Shared().document.TakeSnapshot(), search::MarkedValuesOf(Shared().searches.marks));
  scanPoll_->start();
  // One poll right away puts the new state in the title without waiting for the first tick.
  PollScans();
}

void BinaryView::StopCount() { count_.Stop(); }

void BinaryView::PollScans() {
  // An outcome present means the scan ended but its results are not shown yet.
  if (sequenceScan_.Outcome()) FinishSequenceSearch();
  // The timer stops only when both workers are idle.
  if (!count_.Running() && !sequenceScan_.Running()) scanPoll_->stop();
  ShowSequenceProgress();
  setWindowTitle(TitleText());
}

void BinaryView::CancelByteSearch() {
  search::CancelByteSearch(Shared().searches.marks, Shared().searches.bytes);
  sequenceShown_ = false;
  SetSearchTitle(QString());
  StopCount();
  StopSequenceSearch(true);  // its marks would come back after the cancel
  ClearHit();
  viewport()->update();
}

void BinaryView::ClearHit() {
  screen_.hitFirst = 0;
  screen_.hitEnd = 0;
}

void BinaryView::ShowHit(std::int64_t first, std::int64_t end) {
  screen_.hitFirst = first;
  screen_.hitEnd = end;
  // PageOfPosition is 1-based, so the hit's first byte is passed as first + 1.
  SetCurrentPage(PageOfPosition(first + 1, Shared().live.binary));
  ShowCurrentPageAt(screen_.SpotOfByte(first));
}

void BinaryView::ShowSequenceHit(qint64 offset, int length) {
  const qint64 size = Shared().document.Length();
  // A length below 1 or a start outside the data is refused before any mark is added.
  if (offset < 0 || length < 1 || offset >= size) {
    // The list outlives the data it was made from: new data may be shorter.
    tools::ShowNotice(this, search::kNoOccurrence);
    return;
  }
  // The end is cut at the data's end: offset 90, length 20 and size 100 give bytes [90, 100).
  const qint64 end = std::min(size, offset + length);
  Shared().searches.marks.AddRange(offset, end);
  ShowHit(offset, end);
}

void BinaryView::StepByteHit(bool forward) {
  if (RefuseWithoutData()) return;
  const DumpPaging paging = screen_.Paging();
  const pages::PageIndex page = CurrentPage();
  std::int64_t from = 0;
  // The framed hit counts only when it is not empty and its first byte lies on the current page.
  const bool hitShown = screen_.hitEnd > screen_.hitFirst && paging.PageCount() > 0 &&
                        screen_.hitFirst >= paging.FirstOffset(page) && screen_.hitFirst <= paging.LastOffset(page);
  if (hitShown) {
    if (!forward && screen_.hitFirst == 0) {
      tools::ShowNotice(this, search::kNoEarlierHit);
      return;
    }
    // The step starts one byte past the hit (or before it) so the same byte is not found again.
    from = forward ? screen_.hitFirst + 1 : screen_.hitFirst - 1;
  } else if (paging.PageCount() > 0) {
    // With no hit shown, forward starts at the page's first byte and backward at its last.
    from = forward ? paging.FirstOffset(page) : paging.LastOffset(page);
  }
  // A finished count answers "none at all" or "none further" without another pass.
  const search::Highlights& marks = Shared().searches.marks;
  std::optional<bool> anyMarked;
  // Without a finished count anyMarked stays empty, and StepToMarkedByte gets no answer in
  // advance.
  if (const auto n = count_.Result()) anyMarked = *n > 0 || !marks.ranges.empty();
  const document::DocumentBuffer* doc = &Shared().document;
  const search::HitStep step = search::StepToMarkedByte(
      marks, Reader(), doc->Length(), from, forward, [doc](std::int64_t at) { return doc->NextData(at); }, anyMarked);
  switch (step.result) {
    case search::HitStep::Result::Found:
      ShowHit(step.position, step.position + 1);
      break;
    case search::HitStep::Result::NoneAtAll: tools::ShowNotice(this, search::kNoMarkedBytes); break;
    case search::HitStep::Result::NoneFurther:
      tools::ShowNotice(this, forward ? search::kNoLaterHit : search::kNoEarlierHit);
      break;
  }
}

void BinaryView::keyPressEvent(QKeyEvent* event) {
  // Esc is taken only while a worker runs; otherwise it goes on to the paged view.
  if (event->key() == Qt::Key_Escape && (count_.Running() || sequenceScan_.Running())) {
    if (count_.Running()) {
      StopCount();
      countStopped_ = true;
    }
    // This also returns at once when no sequence scan was started.
    StopSequenceSearch(true);
    setWindowTitle(TitleText());
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_F3) {
    // Shift turns F3 into a backward step.
    StepByteHit(!(event->modifiers() & Qt::ShiftModifier));
    event->accept();
    return;
  }
  PagedView::keyPressEvent(event);
}

void BinaryView::OpenByteEditor() {
  if (!Raise(byteEditor_)) {
    byteEditor_ = new tools::ByteEditorWindow(Shared().document, Shared().searches.ByteMaintenanceStart, this);
    // A closed editor clears the pointer so the next command creates a new one, and the page is
    // repainted.
    connect(byteEditor_, &tools::ByteEditorWindow::Closed, this, [this] {
      byteEditor_ = nullptr;
      Repaint();
    });
    // The bytes just written come into view, framed.
    connect(byteEditor_, &tools::ByteEditorWindow::Written, this, &BinaryView::ShowHit);
    tools::PlaceToolWindow(*byteEditor_, *this, {positionCalculator_, sequenceSearch_});
    byteEditor_->show();
  }
}

void BinaryView::OpenSequenceSearch() {
  if (!Raise(sequenceSearch_)) {
    sequenceSearch_ = new tools::SequenceSearchWindow(Shared().searches.sequence, this);
    connect(sequenceSearch_, &tools::SequenceSearchWindow::SearchRequested, this, &BinaryView::RunSequenceSearch);
    connect(sequenceSearch_, &tools::SequenceSearchWindow::JumpRequested, this, &BinaryView::ShowSequenceHit);
    connect(sequenceSearch_, &tools::SequenceSearchWindow::StopRequested, this, [this] { StopSequenceSearch(true); });
    connect(sequenceSearch_, &tools::SequenceSearchWindow::Closed, this, [this] {
      // Closing the window also gives up its running search.
      sequenceSearch_ = nullptr;
      StopSequenceSearch(true);
    });
    tools::PlaceToolWindow(*sequenceSearch_, *this, {byteEditor_, positionCalculator_});
    sequenceSearch_->show();
  }
  // The current page is shown again even when the window was only raised.
  ShowCurrentPage();
}

void BinaryView::RunSequenceSearch() {
  ClearHit();
  StartSequenceSearch(true);
  StartCount();  // the byte search's marks of the bit the sequence took no longer show
}

void BinaryView::StartSequenceSearch(bool notify) {
  // Data this small is searched before the window could show any progress: waiting for it
  // gives the results at once, as the user asked for them.
  constexpr std::int64_t kWaitedLength = std::int64_t{4} << 20;
  search::SequenceSearchState& state = Shared().searches.sequence;
  // The previous scan is stopped before its results are cleared, so it cannot add marks
  // afterwards.
  sequenceScan_.Stop();
  search::ClearSequenceResults(Shared().searches.marks, state);
  sequenceShown_ = true;
  sequenceStopped_ = false;
  sequenceNotify_ = notify;
  document::DocumentBuffer::Snapshot data = Shared().document.TakeSnapshot();
  const std::int64_t length = data.Length();
  const std::vector<std::uint8_t> pattern(state.PatternByte.begin(),
                                          state.PatternByte.begin() + std::clamp(state.PatternLength, 1, search::kPatternBytes));
  sequenceLength_ = static_cast<std::int32_t>(pattern.size());
  // The worker owns the moved snapshot and a copy of the pattern, reading nothing from the live
  // document.
  sequenceScan_.Start(length, [data = std::move(data), pattern](search::CountProgress& progress) {
    const auto read = [&data](std::int64_t at, std::span<std::uint8_t> out) { return data.Read(at, out); };
    const auto next = [&data](std::int64_t at) { return data.NextData(at); };
    return search::FindSequence(pattern, read, next, data.Length(), progress);
  });
  // Larger data is left to the timer, which shows the progress.
  if (length <= kWaitedLength) sequenceScan_.Wait();
  if (sequenceSearch_) sequenceSearch_->RefreshList();
  viewport()->update();
  // A scan that has already ended is shown here and never starts the timer.
  if (sequenceScan_.Outcome()) {
    FinishSequenceSearch();
    setWindowTitle(TitleText());
    return;
  }
  scanPoll_->start();
  PollScans();
}

void BinaryView::FinishSequenceSearch() {
  // The outcome is read before Stop, which drops an outcome not yet shown.
  const std::optional<std::vector<std::int64_t>> found = sequenceScan_.Outcome();
  sequenceScan_.Stop();
  if (!found) return;
  search::SequenceSearchState& state = Shared().searches.sequence;
  const std::optional<search::Notice> notice =
      search::ShowSequenceResults(*found, sequenceLength_, Shared().searches.marks, state);
  ShowSequenceProgress();
  // A notice is shown only for a search the user started, not for one run again after an edit.
  if (notice && sequenceNotify_) tools::ShowNotice(this, *notice);
  if (sequenceSearch_) sequenceSearch_->RefreshList();
  viewport()->update();
}

void BinaryView::StopSequenceSearch(bool gaveUp) {
  // A search that ended but is not shown yet is dropped too: its marks would come late.
  if (!sequenceScan_.Started()) return;
  const bool running = sequenceScan_.Running();
  sequenceScan_.Stop();
  // The search counts as given up only if it was still running and the caller gave it up.
  sequenceStopped_ = gaveUp && running;
  ShowSequenceProgress();
  setWindowTitle(TitleText());
}

void BinaryView::ShowSequenceProgress() {
  if (sequenceSearch_ == nullptr) return;
  if (sequenceScan_.Running()) sequenceSearch_->ShowSearching(sequenceScan_.Percent());
  else sequenceSearch_->ShowSearchEnded(sequenceStopped_);
}

void BinaryView::OpenPositionCalculator() {
  if (!Raise(positionCalculator_)) {
    positionCalculator_ = new tools::PositionCalculatorWindow(this);
    connect(positionCalculator_, &tools::PositionCalculatorWindow::JumpRequested, this, &BinaryView::JumpToPosition);
    connect(positionCalculator_, &tools::PositionCalculatorWindow::Closed, this, [this] { positionCalculator_ = nullptr; });
    tools::PlaceToolWindow(*positionCalculator_, *this, {byteEditor_, sequenceSearch_});
    positionCalculator_->show();
  }
}

bool BinaryView::Run(ScreenAction action) {
  // The paged view's own actions come first; only the rest reach this switch.
  if (PagedView::Run(action)) return true;
  switch (action) {
    case ScreenAction::ByteSearch: ByteSearch(); return true;
    case ScreenAction::CancelByteSearch: CancelByteSearch(); return true;
    case ScreenAction::ByteEditor: OpenByteEditor(); return true;
    case ScreenAction::SequenceSearch: OpenSequenceSearch(); return true;
    case ScreenAction::PositionCalculator: OpenPositionCalculator(); return true;
    case ScreenAction::NextHit: StepByteHit(true); return true;
    case ScreenAction::PrevHit: StepByteHit(false); return true;
    case ScreenAction::Save: tools::SaveOverwrite(this, Shared().document); return true;
    case ScreenAction::SaveAs: tools::SaveAs(this, Shared().document); return true;
    case ScreenAction::ColumnFollowsText: ToggleColumnFollowsText(); return true;
    default: return false;
  }
}

void BinaryView::ToggleColumnFollowsText() {
  const pages::Workspace& shared = Shared();
  bool& on = shared.live.BinColumnFollowsText;
  on = !on;
  // Kept beside the settings file for the next start, as the other display switches are.
  if (const std::string& path = shared.paths.SettingsPath; !path.empty() && shared.paths.WriteAtClose)
    settings::WriteColumnFollowsText(settings::SideOptionsPath(path), on);
  Repaint();
}

bool BinaryView::IsChosen(ScreenAction action) const {
  return action == ScreenAction::ColumnFollowsText && Shared().live.BinColumnFollowsText;
}

bool BinaryView::CanRun(ScreenAction action) const {
  switch (action) {
    case ScreenAction::ByteSearch: case ScreenAction::CancelByteSearch: case ScreenAction::ByteEditor:
    case ScreenAction::SequenceSearch: case ScreenAction::PositionCalculator:
    case ScreenAction::NextHit: case ScreenAction::PrevHit: case ScreenAction::ColumnFollowsText:
      return true;
    // A file that could not be read left nothing to save, and no file to write over.
    case ScreenAction::Save: case ScreenAction::SaveAs: return Shared().document.HasDataToSave();
    default:
      return PagedView::CanRun(action);
  }
}

}  // namespace tyld::binary
