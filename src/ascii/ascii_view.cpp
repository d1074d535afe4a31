#include "ascii/ascii_view.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ascii/ascii_page_format_dialog.h"
#include "ascii/document_text.h"
#include "ascii/row_scan.h"
#include "document/document_buffer.h"
#include "pages/page_dialogs.h"
#include "platform/message_box.h"
#include "search/search_state.h"
#include "search/string_matcher.h"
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

// The encoding menu's items and what each reads the document in (none: detected).
struct EncodingItem {
  ScreenAction action;
  std::optional<platform::TextEncoding> encoding;
};
constexpr EncodingItem kEncodingItems[] = {
    {ScreenAction::EncodingAuto, std::nullopt},
    {ScreenAction::EncodingShiftJis, platform::TextEncoding::ShiftJis},
    {ScreenAction::EncodingEucJp, platform::TextEncoding::EucJp},
    {ScreenAction::EncodingJis, platform::TextEncoding::Iso2022Jp},
    {ScreenAction::EncodingUtf8, platform::TextEncoding::Utf8},
    {ScreenAction::EncodingUtf16Le, platform::TextEncoding::Utf16Le},
    {ScreenAction::EncodingUtf16Be, platform::TextEncoding::Utf16Be},
};
const EncodingItem* EncodingItemOf(ScreenAction action) {
  for (const EncodingItem& item : kEncodingItems)
    if (item.action == action) return &item;
  return nullptr;
}
}  // namespace

// One cut of the rows on the worker: what it was asked for, what it found so far and at the
// end. A newer request stops it (`stop`) and starts another.
struct AsciiView::ScanJob {
  std::string ext;  // what options.DocExt views
  TextModelOptions options;
  std::atomic<bool> stop{false};
  std::atomic<bool> done{false};
  std::atomic<std::int64_t> rowsFound{0};
  std::mutex lock;                  // guards early and earlySource
  std::optional<RowIndex> early;    // the first rows, handed over once
  DisplaySource earlySource;        // what they are cut from
  DisplaySource source;             // the worker's own until it is done
  RowIndex result;
  std::thread thread;
};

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
  // A document loaded before the view was made (the file named at start-up) is cut as a
  // newly loaded one is: a big one on the worker, the window answering meanwhile.
  screen_.ScanElsewhere = [this](const TextModelOptions& options) { return ScanInBackground(options); };
  Start();
}

AsciiView::~AsciiView() { StopModelBuild(); }

void AsciiView::ShowNewDocument() {
  StopModelBuild();
  sheetsPainted_ = false;
  ClearHit();
  SetCurrentPage(0);
  screen_.NewDocument();
  FullRebuild();
}

bool AsciiView::ScanInBackground(const TextModelOptions& options) {
  document::DocumentBuffer& doc = Shared().document;
  StopModelBuild();  // its rows are for other settings
  if (doc.Length() < BackgroundFrom || options.TextWidth) return false;
  if (!holding_) doc.Hold(true);
  holding_ = true;
  earlyShown_ = false;
  job_ = std::make_unique<ScanJob>();
  ScanJob& job = *job_;
  job.ext = std::string(options.DocExt);
  job.options = options;
  job.options.DocExt = job.ext;
  job.options.Stop = &job.stop;
  job.thread = std::thread([&job, doc = &std::as_const(doc), startBytes = static_cast<std::int64_t>(StartBytes),
                            hold = BeforeWholeBuild] {
    bool handed = false;
    const auto handOver = [&](const RowIndex& early) {
      {
        const std::lock_guard<std::mutex> guard(job.lock);
        job.early = early;
        job.earlySource = job.source;
      }
      handed = true;
      if (hold) hold(job.stop);
    };
    job.result = IndexDocument(*doc, job.options, job.source, [&](const RowIndex& index) {
      job.rowsFound.store(index.totalRows, std::memory_order_relaxed);
      if (!handed && !index.checkpoints.empty() && index.totalRows > 0 &&
          index.checkpoints.back().source - job.source.Start() >= startBytes)
        handOver(index);
    }, std::min(kScanPartBytes, static_cast<std::size_t>(std::max<std::int64_t>(startBytes, 1))));
    if (!handed && hold) hold(job.stop);
    job.done.store(true, std::memory_order_release);
  });
  poll_->start();
  ShowStatus(QStringLiteral("行計算中… 0行"));
  return true;
}

void AsciiView::PollModelBuild() {
  if (!job_) return;
  ScanJob& job = *job_;
  if (!job.done.load(std::memory_order_acquire)) {
    if (!earlyShown_) {
      std::optional<RowIndex> early;
      DisplaySource source;
      {
        const std::lock_guard<std::mutex> guard(job.lock);
        early.swap(job.early);
        source = job.earlySource;
      }
      if (early) {
        earlyShown_ = true;
        screen_.InstallRows(std::move(*early), std::move(source));
        PagesChanged();
      }
    }
    ShowStatus(QStringLiteral("行計算中… %1行").arg(job.rowsFound.load(std::memory_order_relaxed)));
    return;
  }
  job.thread.join();
  poll_->stop();
  screen_.InstallRows(std::move(job.result), std::move(job.source));
  job_.reset();
  PagesChanged();
  for (const BuildFailure& f : screen_.Rows().failures)
    platform::MessageBox(this, QString::fromStdString(f.text), QString::fromStdString(f.caption), platform::Buttons::Ok,
                         platform::Icon::Warning);
  LetGo();
}

void AsciiView::paintEvent(QPaintEvent* event) {
  PagedView::paintEvent(event);
  if (sheetsPainted_ || screen_.SheetCount <= 0) return;
  sheetsPainted_ = true;
  emit SheetsPainted();
}

bool AsciiView::WaitForRows() {
  // The rows land through the view's own poll.
  return pages::WaitWithProgress(
      this, QStringLiteral("アスキー画面"), [this] { return !Building(); },
      [this] {
        const std::int64_t rows = job_ ? job_->rowsFound.load(std::memory_order_relaxed) : 0;
        return pages::WaitProgress{QStringLiteral("行計算中… %1行").arg(rows)};
      });
}

void AsciiView::StopModelBuild() {
  // A search under way reads the data too (new data comes only through a dialog it blocks,
  // but a reader never outlives the data).
  if (search_.joinable()) {
    searchStop_.store(true, std::memory_order_relaxed);
    search_.join();
  }
  if (!job_) return;
  job_->stop.store(true, std::memory_order_relaxed);
  job_->thread.join();
  job_.reset();
  poll_->stop();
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

void AsciiView::ShowChangedBytes(qint64 first, qint64 end) {
  ClearHit();  // the text moved under it
  // Most edits change a row or two: only those are cut again, on the spot. Else (a colour
  // tag that colours the rest, converted text) the rows are cut again from scratch.
  const bool inPlace = screen_.UpdateAfterEdit(first, end);
  if (inPlace) {
    PagesChanged();
  } else {
    FullRebuild();  // keeps the current sheet, clamped to the new count
  }
  // The new rows have blank marks; a search with a colour marks them again, around the edit
  // only when the rows changed only there.
  const search::StringSearchState& strings = Shared().searches.strings;
  const auto& colours = strings.SearchColour;
  if (!Building() && std::any_of(colours.begin(), colours.end(), [](std::int32_t c) { return c != 0; })) {
    if (inPlace && screen_.UpdateMarksAfterEdit(strings)) viewport()->update();
    else MarkStrings();
    // The count shown goes with the text as it is now.
    const std::int64_t hits = search::CountTextHits(screen_.Marks());
    ShowStatus(hits > 0 ? QStringLiteral("該当文字列 %1 箇所").arg(hits) : QString());
  } else {
    screen_.SetMarks({});
  }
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
  const std::int64_t hits = search::CountTextHits(screen_.Marks());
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
  const auto hit = search::StepToTextHit(screen_.Marks(), from, true);
  ShowHit(hit ? *hit : *search::StepToTextHit(screen_.Marks(), from, false));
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
  if (screen_.Marks().empty()) {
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
  const auto hit = from < 0 ? std::nullopt : search::StepToTextHit(screen_.Marks(), from, forward);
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
  const search::StringSearchState& strings = Shared().searches.strings;
  const std::int64_t total = screen_.Rows().visibleBytes;
  std::optional<std::vector<search::MarkRun>> found;
  if (total < SearchAsideFrom) {
    found = screen_.FindStrings(strings);
  } else {
    // A big text is searched on a worker under a progress dialog, the window answering;
    // the document is held meanwhile, so no edit moves the text under the search.
    document::DocumentBuffer& doc = Shared().document;
    doc.Hold(true);
    std::atomic<bool> done{false};
    std::atomic<std::int64_t> reached{0};
    searchStop_.store(false);
    search_ = std::thread([&] {
      found = screen_.FindStrings(strings, &searchStop_, &reached);
      done.store(true, std::memory_order_release);
    });
    const bool waited = pages::WaitWithProgress(
        this, QStringLiteral("アスキー画面"), [&done] { return done.load(std::memory_order_acquire); },
        [&reached, total] {
          const auto permille = static_cast<int>(reached.load(std::memory_order_relaxed) * 1000 / std::max<std::int64_t>(total, 1));
          return pages::WaitProgress{QStringLiteral("文字列検索中… %1%").arg(permille / 10), permille};
        });
    if (!waited) searchStop_.store(true, std::memory_order_relaxed);
    if (search_.joinable()) search_.join();
    doc.Hold(false);
    if (!waited || searchStop_.load()) found.reset();
  }
  // A search given up or unreadable text marks nothing.
  screen_.SetMarks(found ? std::move(*found) : std::vector<search::MarkRun>(), found.has_value());
  viewport()->update();
}

void AsciiView::CancelStringSearch() {
  search::CancelStringSearch({}, Shared().searches.strings);
  screen_.SetMarks({});
  ShowStatus(QString());
  ClearHit();
  viewport()->update();
}

bool AsciiView::Run(ScreenAction action) {
  if (Building() && RefusedWhileBuilding(action)) return true;
  if (Building() && WaitsForRows(action) && !WaitForRows()) return true;
  if (PagedView::Run(action)) return true;
  if (const EncodingItem* item = EncodingItemOf(action)) {
    screen_.Encoding = item->encoding;
    FullRebuild();
    return true;
  }
  switch (action) {
    case ScreenAction::Utf8On: screen_.Encoding = platform::TextEncoding::Utf8; FullRebuild(); return true;
    case ScreenAction::Utf8Off: screen_.Encoding = platform::TextEncoding::ShiftJis; FullRebuild(); return true;
    case ScreenAction::MailDecoded: screen_.EmlMode = MailView::Decoded; FullRebuild(); return true;
    case ScreenAction::MailRaw: screen_.EmlMode = MailView::Raw; FullRebuild(); return true;
    case ScreenAction::StringSearch: StringSearch(); return true;
    case ScreenAction::CancelStringSearch: CancelStringSearch(); return true;
    case ScreenAction::NextHit: StepStringHit(true); return true;
    case ScreenAction::PrevHit: StepStringHit(false); return true;
    default: return false;
  }
}

bool AsciiView::IsChosen(ScreenAction action) const {
  const EncodingItem* item = EncodingItemOf(action);
  return item != nullptr && item->encoding == screen_.Encoding;
}

bool AsciiView::CanRun(ScreenAction action) const {
  if (Building() && RefusedWhileBuilding(action)) return false;
  if (EncodingItemOf(action) != nullptr) return true;
  // The encoding the text is read in: the one asked for, else the detected one (none:
  // Shift-JIS, shown as it is).
  const std::optional<platform::TextEncoding> read = screen_.Encoding ? screen_.Encoding : screen_.Rows().convertedFrom;
  const bool converted = read && *read != platform::TextEncoding::ShiftJis;
  switch (action) {
    case ScreenAction::Utf8On: return read != platform::TextEncoding::Utf8;
    case ScreenAction::Utf8Off: return converted;
    case ScreenAction::MailDecoded: return screen_.EmlMode == MailView::Raw;
    case ScreenAction::MailRaw: return screen_.EmlMode == MailView::Decoded;
    case ScreenAction::StringSearch: case ScreenAction::CancelStringSearch: return true;
    case ScreenAction::NextHit: case ScreenAction::PrevHit: return !Building();
    default: return PagedView::CanRun(action);
  }
}

}  // namespace tyld::ascii
