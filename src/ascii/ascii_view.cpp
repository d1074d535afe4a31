#include "ascii/ascii_view.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

#include "ascii/ascii_page_format_dialog.h"
#include "ascii/document_text.h"
#include "document/document_buffer.h"
#include "pages/page_dialogs.h"
#include "search/search_state.h"
#include "settings/page_format.h"
#include "settings/settings_file.h"
#include "settings/side_options.h"
#include "tools/dialog_support.h"
#include "tools/string_search_dialog.h"

namespace tyld::ascii {
using pages::ScreenAction;
namespace {
// The string search needs every row and is refused until they are there; printing and the
// page jump wait for them.
bool RefusedWhileBuilding(ScreenAction action) {
  return action == ScreenAction::StringSearch || action == ScreenAction::CancelStringSearch;
}
bool WaitsForRows(ScreenAction action) {
  return action == ScreenAction::PrintMono || action == ScreenAction::PrintColour || action == ScreenAction::GoToPage;
}
}  // namespace

AsciiView::AsciiView(const pages::Workspace& workspace, QWidget* parent)
    : PagedView(workspace, screen_, parent), screen_(workspace) {
  setWindowTitle(QStringLiteral("アスキー画面"));
  viewport()->setAutoFillBackground(false);
  connect(&Shared().document, &document::DocumentBuffer::Loaded, this, &AsciiView::ShowNewDocument);
  connect(&Shared().document, &document::DocumentBuffer::Changed, this, &AsciiView::ShowChangedBytes);
  connect(&Shared().document, &document::DocumentBuffer::AboutToReplace, this, &AsciiView::StopModelBuild);
  poll_ = new QTimer(this);
  poll_->setInterval(50);
  connect(poll_, &QTimer::timeout, this, &AsciiView::PollModelBuild);
  screen_.NewDocument();
  // A document loaded before the view was made (the file named at start-up) is built as
  // a newly loaded one is: a big one on the worker, the window answering meanwhile.
  if (Shared().document.Length() >= BackgroundFrom) screen_.Step = AsciiScreen::ModelStep::Defer;
  Start();
  if (screen_.Deferred) {
    StartModelBuild();
  } else {
    screen_.Step = AsciiScreen::ModelStep::Build;
  }
}

AsciiView::~AsciiView() { StopModelBuild(); }

void AsciiView::ShowNewDocument() {
  StopModelBuild();
  sheetsPainted_ = false;
  ClearHit();
  SetCurrentPage(0);
  screen_.NewDocument();
  if (Shared().document.Length() >= BackgroundFrom) screen_.Step = AsciiScreen::ModelStep::Defer;
  FullRebuild();
  if (screen_.Deferred) {
    StartModelBuild();
  } else {
    screen_.Step = AsciiScreen::ModelStep::Build;
  }
}

// While the worker builds, every rebuild of the screen (a font, a page format, UTF-8) is
// deferred as well; the poll then sees the build it runs is stale, stops it and starts
// one for the new settings.
void AsciiView::StartModelBuild() {
  document::DocumentBuffer& doc = Shared().document;
  if (!holding_) doc.Hold(true);
  holding_ = true;
  next_ = std::make_unique<TextModel>();
  start_ = std::make_unique<TextModel>();
  built_.store(false);
  startBuilt_.store(false);
  stop_.store(false);
  rowsFound_.store(0);
  buildOf_ = screen_.DeferCount;
  TextModelOptions options = screen_.DeferredOptions;
  options.RowsFound = &rowsFound_;
  options.Stop = &stop_;
  worker_ = std::thread([this, options, doc = &std::as_const(doc), model = next_.get(),
                         start = start_.get(), startBytes = StartBytes, hold = BeforeWholeBuild] {
    const DocumentReading reading = ReadForModel(*doc, options);
    // A text read in parts gives its start's rows from its first bytes: a few more than
    // the start, so the start is known not to be the whole and a byte-order mark leaves
    // the start as long as it is in the whole document.
    const std::vector<std::uint8_t> head =
        reading.inParts ? doc->ReadRange(0, static_cast<document::Offset>(startBytes) + 4) : std::vector<std::uint8_t>();
    if (BuildTextModelStart(*start, reading.inParts ? std::span<const std::uint8_t>(head) : reading.text.bytes, options,
                            startBytes))
      startBuilt_.store(true, std::memory_order_release);
    if (hold) hold(stop_);
    BuildModelFromReading(*model, *doc, reading, options);
    built_.store(true, std::memory_order_release);
  });
  poll_->start();
  ShowStatus(QStringLiteral("行計算中… 0行"));
}

void AsciiView::PollModelBuild() {
  if (!Building()) return;
  if (buildOf_ != screen_.DeferCount) {
    // Built on the spot meanwhile (a proportional font): nothing is left to build here.
    if (!screen_.Deferred) {
      StopModelBuild();
      return;
    }
    // Settings changed meanwhile: the stale rows are not waited for, the new start's
    // sheets come as soon as they are built.
    stop_.store(true, std::memory_order_relaxed);
    worker_.join();
    StartModelBuild();
    return;
  }
  if (!built_.load(std::memory_order_acquire)) {
    if (start_ && startBuilt_.load(std::memory_order_acquire)) ShowStart();
    ShowStatus(QStringLiteral("行計算中… %1行").arg(rowsFound_.load(std::memory_order_relaxed)));
    return;
  }
  worker_.join();
  poll_->stop();
  start_.reset();
  screen_.model = std::move(*next_);
  next_.reset();
  screen_.Step = AsciiScreen::ModelStep::Keep;
  FullRebuild();
  screen_.Step = AsciiScreen::ModelStep::Build;
  LetGo();
}

// Shown as the whole build's sheets are, on the current sheet; rebuilds meanwhile are
// deferred as before, so a changed setting drops these rows for the build it restarts.
void AsciiView::ShowStart() {
  screen_.model = std::move(*start_);
  start_.reset();
  screen_.Step = AsciiScreen::ModelStep::Keep;
  FullRebuild();
  screen_.Step = AsciiScreen::ModelStep::Defer;
}

void AsciiView::paintEvent(QPaintEvent* event) {
  PagedView::paintEvent(event);
  if (sheetsPainted_ || screen_.SheetCount <= 0) return;
  sheetsPainted_ = true;
  emit SheetsPainted();
}

bool AsciiView::WaitForRows() {
  // The build lands through the view's own poll.
  return pages::WaitWithProgress(
      this, QStringLiteral("アスキー画面"), [this] { return !Building(); },
      [this] { return pages::WaitProgress{QStringLiteral("行計算中… %1行").arg(rowsFound_.load(std::memory_order_relaxed))}; });
}

void AsciiView::StopModelBuild() {
  if (!Building()) return;
  stop_.store(true, std::memory_order_relaxed);
  worker_.join();
  next_.reset();
  start_.reset();
  poll_->stop();
  screen_.Step = AsciiScreen::ModelStep::Build;
  LetGo();
}

void AsciiView::LetGo() {
  if (!holding_) return;
  holding_ = false;
  Shared().document.Hold(false);
}

void AsciiView::ShowStatus(const QString& text) {
  if (auto* main = qobject_cast<QMainWindow*>(window())) main->statusBar()->showMessage(text);
}

void AsciiView::ShowChangedBytes() {
  ClearHit();  // the text moved under it
  FullRebuild();  // keeps the current sheet, clamped to the new count
  // The rebuilt text has blank marks; a search with a colour marks them again.
  const auto& colours = Shared().searches.strings.SearchColour;
  if (std::any_of(colours.begin(), colours.end(), [](std::int32_t c) { return c != 0; })) MarkStrings();
}

bool AsciiView::ExecPageFormatDialog() {
  settings::LiveSettings& live = Shared().live;
  AsciiPageFormatDialog dialog(live.ascii, live.unprint, screen_.layout, this, &live.AscLineBreakRules);
  ConnectReadjust(dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  // The switch lives outside the settings record; OK keeps it for the next start.
  if (const std::string& path = Shared().paths.SettingsPath; !path.empty() && Shared().paths.WriteAtClose)
    settings::WriteLineBreakRules(settings::SideOptionsPath(path), live.AscLineBreakRules);
  return true;
}

void AsciiView::StringSearch() {
  if (Shared().document.Name().empty()) {
    tools::ShowNotice(this, search::kNoFileLoaded);
    return;
  }
  tools::StringSearchDialog dialog(Shared().searches.strings);
  if (dialog.exec() != QDialog::Accepted) return;
  MarkStrings();
  ClearHit();
  const std::int64_t hits = search::CountTextHits(screen_.model.LcMark());
  if (hits == 0) {
    ShowStatus(QString());
    // Colours all off is a search for nothing, not one that found nothing.
    const auto& colours = Shared().searches.strings.SearchColour;
    if (std::any_of(colours.begin(), colours.end(), [](std::int32_t c) { return c != 0; }))
      tools::ShowNotice(this, search::kNoStringHit);
    return;
  }
  ShowStatus(QStringLiteral("該当文字列 %1 箇所").arg(hits));
  // The first hit from the sheet shown on, else the last one before it.
  const std::int64_t from = screen_.FirstTextOfSheet(static_cast<int>(CurrentPage()));
  const auto hit = search::StepToTextHit(screen_.model.LcMark(), from, true);
  ShowHit(hit ? *hit : *search::StepToTextHit(screen_.model.LcMark(), from, false));
}

void AsciiView::ShowHit(const search::TextHit& hit) {
  screen_.hitFirst = hit.first;
  screen_.hitEnd = hit.end;
  SetCurrentPage(screen_.SheetOfText(hit.first));
  ShowCurrentPageAt(screen_.SpotOfText(hit.first, hit.end));
}

void AsciiView::ClearHit() {
  screen_.hitFirst = 0;
  screen_.hitEnd = 0;
  viewport()->update();
}

void AsciiView::StepStringHit(bool forward) {
  if (Building()) return;  // the rows are not all there to search
  if (Shared().document.Name().empty()) {
    tools::ShowNotice(this, search::kNoFileLoaded);
    return;
  }
  const auto marks = std::as_const(screen_.model).LcMark();
  if (search::CountTextHits(marks) == 0) {
    tools::ShowNotice(this, search::kNoStringHit);
    return;
  }
  const int sheet = static_cast<int>(CurrentPage());  // sheets fit an int (see AsciiScreen)
  const bool hitShown = screen_.hitEnd > screen_.hitFirst && screen_.SheetOfText(screen_.hitFirst) == sheet;
  std::int64_t from = 0;
  if (hitShown) {
    from = forward ? screen_.hitFirst + 1 : screen_.hitFirst - 1;
  } else {
    from = forward ? screen_.FirstTextOfSheet(sheet) : screen_.FirstTextOfSheet(sheet + 1) - 1;
  }
  const auto hit = from < 0 ? std::nullopt : search::StepToTextHit(marks, from, forward);
  if (!hit) {
    tools::ShowNotice(this, forward ? search::kNoLaterStringHit : search::kNoEarlierStringHit);
    return;
  }
  ShowHit(*hit);
}

void AsciiView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F3) {
    StepStringHit(!(event->modifiers() & Qt::ShiftModifier));
    event->accept();
    return;
  }
  PagedView::keyPressEvent(event);
}

void AsciiView::MarkStrings() {
  const std::string_view text = screen_.model.LcBuf();
  // Each row starts on a whole character, whatever the row before it ended with.
  std::vector<std::int32_t> rowStarts;
  rowStarts.reserve(static_cast<std::size_t>(screen_.model.RowCount()));
  const auto blocks = screen_.model.TextBlocks();
  for (const TextRow& row : screen_.model.TextRows())
    if (row.BlockCount > 0) rowStarts.push_back(blocks[static_cast<std::size_t>(row.FirstBlock)].Offset);
  search::MatchStrings({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, screen_.model.LcMark(),
                       Shared().searches.strings, rowStarts);
  viewport()->update();
}

void AsciiView::CancelStringSearch() {
  search::CancelStringSearch(screen_.model.LcMark(), Shared().searches.strings);
  ShowStatus(QString());
  ClearHit();
}

bool AsciiView::Run(ScreenAction action) {
  if (Building() && RefusedWhileBuilding(action)) return true;
  if (Building() && WaitsForRows(action) && !WaitForRows()) return true;
  if (PagedView::Run(action)) return true;
  switch (action) {
    case ScreenAction::Utf8On: screen_.ForceUtf8 = 1; FullRebuild(); return true;
    case ScreenAction::Utf8Off: screen_.ForceUtf8 = -1; FullRebuild(); return true;
    case ScreenAction::MailDecoded: screen_.EmlMode = MailView::Decoded; FullRebuild(); return true;
    case ScreenAction::MailRaw: screen_.EmlMode = MailView::Raw; FullRebuild(); return true;
    case ScreenAction::StringSearch: StringSearch(); return true;
    case ScreenAction::CancelStringSearch: CancelStringSearch(); return true;
    case ScreenAction::NextHit: StepStringHit(true); return true;
    case ScreenAction::PrevHit: StepStringHit(false); return true;
    default: return false;
  }
}

bool AsciiView::CanRun(ScreenAction action) const {
  if (Building() && RefusedWhileBuilding(action)) return false;
  const bool utf8 = screen_.ForceUtf8 == 1 || screen_.model.Utf8Applied() == 1;
  switch (action) {
    case ScreenAction::Utf8On: return !utf8;
    case ScreenAction::Utf8Off: return utf8;
    case ScreenAction::MailDecoded: return screen_.EmlMode == MailView::Raw;
    case ScreenAction::MailRaw: return screen_.EmlMode == MailView::Decoded;
    case ScreenAction::StringSearch: case ScreenAction::CancelStringSearch: return true;
    case ScreenAction::NextHit: case ScreenAction::PrevHit: return !Building();
    default: return PagedView::CanRun(action);
  }
}

}  // namespace tyld::ascii
