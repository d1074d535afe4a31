/*
 * Shows the pages of a PagedScreen in a scroll area. The screen lays out pages for the workspace's
 * printer and draws them; this view keeps the current page, the scroll positions in lines and
 * characters, and the screen font's scale. Start and RebuildWithFonts make the fonts, rebuild the
 * layout and then apply any zoom fit. FullRebuild passes the new page count, lines per page and
 * width to SetPaging, which sets the ranges and shows the current page. Bars, keys, wheel and
 * mouse flick scroll through ScrollVertical, ScrollPlain or TurnPage, which update current_ and
 * hand the positions to the bars through SyncBars. Printing draws pages through the same screen on
 * the printer's canvas.
 */
#include "pages/paged_view.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/document_buffer.h"
#include "pages/page_dialogs.h"
#include "pages/page_format_dialog.h"
#include "pages/screen_steps.h"
#include "platform/message_box.h"
#include "platform/print_job.h"
#include "platform/printer.h"
#include "platform/qt_canvas.h"
#include "settings/page_format.h"
#include "settings/settings_file.h"
#include "settings/side_options.h"
#include "settings/value_ranges.h"

namespace tyld::pages {
namespace {
// Converts a UTF-8 std::string, such as a screen message or a document name, to a QString.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// The document's name as a PDF beside it: "data.txt" in /home/u gives /home/u/data.pdf.
// Nothing without a document.
QString ProposedPdfPath(const document::DocumentBuffer& doc) {
  // Returns an empty QString when the document has no path or no display name, so the PDF output
  // step gets no proposed file.
  if (doc.Path().empty() || doc.DisplayName().empty()) return {};
  const QString name = Q(doc.DisplayName());
  QString base = QFileInfo(name).completeBaseName();
  if (base.isEmpty()) base = name;  // ".profile": the dot starts the name
  return QFileInfo(Q(doc.Path())).dir().filePath(base + QStringLiteral(".pdf"));
}
}  // namespace

// The horizontal and vertical bars stay visible even when everything fits. Strong focus lets the
// view receive the page and arrow keys.
PagedView::PagedView(const Workspace& workspace, PagedScreen& screen, QWidget* parent)
    : QAbstractScrollArea(parent), workspace_(workspace), screen_(screen) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  // Our own handling of every scroll-bar action keeps the page-turn rule in one place.
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &PagedView::OnVerticalAction);
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, &PagedView::OnHorizontalAction);
}

// The order matters: the scale goes back to 1 before the fonts are made, and ApplyFit needs the
// printer area that only the rebuild fills in.
void PagedView::Start() {
  screen_.Font().scale = 1.0;
  MakeScreenFonts();
  FullRebuild();
  if (ApplyFit()) viewport()->update();
}

void PagedView::MakeScreenFonts() {
  // The view font comes from the screen's font state, its line spacing and the size to report if
  // the font fails; its metrics are kept for painting and scrolling.
  const platform::ScreenFont f = MakeViewFont(this, screen_.Font(), screen_.LineSpacing(), screen_.ShownFontSize());
  screenFont_ = f.font;
  fixedPitch_ = f.fixedPitch;
  charWidth_ = f.charWidth;
  linePitch_ = f.linePitch;
  UpdateGridPitch();
}

void PagedView::UpdateGridPitch() {
  // Before any layout there is no printer grid to follow.
  const PrintableArea& area = screen_.Area();
  // ScreenLinePitchFor gives the screen as many pixels per printer pixel down as across, so the
  // sheet keeps the paper's proportions; until then the font's own pitch is used.
  gridPitch_ = area.width > 0 && area.height > 0 ? ScreenLinePitchFor(charWidth_, area) : linePitch_;
}

void PagedView::FullRebuild() {
  QPrinter* printer = workspace_.printers.Printer();
  // Without a printer there is no layout, and the view keeps its previous paging.
  if (printer == nullptr) return;
  const settings::UnprintMargins& u = workspace_.live.unprint;
  // The live non-printable margins go to the PDF output before the rebuild, so the layout is made
  // for them.
  workspace_.printers.SetPdfMargins({u.top, u.bottom, u.left, u.right});
  PageIndex page = current_;
  // Rebuild may change the page passed by reference to fit the new page count. Each message it
  // returns is shown in its own warning box before the paging is reset.
  for (const ScreenMessage& m : screen_.Rebuild(*printer, page))
    platform::MessageBox(this, Q(m.text), Q(m.caption), platform::Buttons::Ok, platform::Icon::Warning);
  current_ = page;
  UpdateGridPitch();
  SetPaging(screen_.PageCount(), screen_.LinesDown(), screen_.CharsAcross());
}

// Unlike FullRebuild, this neither asks the printer nor changes the current page here; SetPaging
// still resets the scroll positions.
void PagedView::PagesChanged() {
  UpdateGridPitch();
  SetPaging(screen_.PageCount(), screen_.LinesDown(), screen_.CharsAcross());
}

void PagedView::RebuildWithFonts() {
  MakeScreenFonts();
  FullRebuild();
  // Another paper, margin or font fits the pane at another size.
  if (ApplyFit()) viewport()->update();
}

// Positions are in characters and lines and go to the screen as offsets: x0 is minus the
// horizontal position; y0 is the page's first line minus the vertical position.
void PagedView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  // Grey fills whatever the sheets leave uncovered.
  p.fillRect(viewport()->rect(), QColor(128, 128, 128));
  platform::QtCanvas canvas(p, {viewport()->width(), viewport()->height(), logicalDpiX(), logicalDpiY()});
  PageDraw draw;
  draw.screen = true;
  draw.x0 = -hPos_;
  draw.grid = {screenFont_, CharWidthPx(), LinePitchPx()};
  const PageIndex count = screen_.PageCount();
  // A screen with no pages still shows one sheet, numbered by the screen, at the current scroll
  // offset.
  if (count <= 0) {
    draw.page = 0;
    draw.number = screen_.EmptyPageNumber();
    draw.y0 = static_cast<double>(-vPos_);
    screen_.DrawPage(canvas, draw);
  } else {
    // The current page and the two below it fill any window height.
    for (PageIndex page = current_; page < std::min(current_ + 3, count); ++page) {
      draw.page = page;
      draw.number = page + 1;
      draw.y0 = static_cast<double>(page * stride_ - vPos_);  // exact in 64 bits, small
      screen_.DrawPage(canvas, draw);
    }
  }
  // The title is recomputed on every paint, so a change of page or scale shows in it without a
  // separate update.
  setWindowTitle(TitleText());
}

QString PagedView::TitleText() const {
  // The title reads: the screen's head for the current page, the font status with its fit, the
  // derived view's extra, the orientation word, then the screen's tail.
  QString title = screen_.TitleHead(current_);
  title += FontStatusText(screen_.Font(), fixedPitch_, Fit());
  title += TitleExtra();
  title += screen_.PageOrientation() == settings::Orientation::Portrait ? QStringLiteral("Portrait")
                                                                        : QStringLiteral("Landscape");
  title += screen_.TitleTail();
  return title;
}

void PagedView::SetScale(double scale) {
  // Doubling or halving stops where a stored scale is taken to on reading.
  screen_.Font().scale = std::clamp(scale, settings::kMinFontScale, settings::kMaxFontScale);
  MakeScreenFonts();
  viewport()->update();
}

settings::ZoomFit& PagedView::Fit() const {
  // Each screen kind keeps its own fit in the live settings, so the ASCII and binary views zoom
  // independently.
  return Kind() == ScreenKind::Ascii ? workspace_.live.AscZoomFit : workspace_.live.BinZoomFit;
}

void PagedView::SetFit(settings::ZoomFit fit) {
  // The setting is only written when the fit actually changes, and only when a settings path
  // exists and writing at close is on.
  if (Fit() != fit) {
    Fit() = fit;
    // Kept for the next start beside the settings file, unless that file is left alone.
    if (const std::string& path = workspace_.paths.SettingsPath; !path.empty() && workspace_.paths.WriteAtClose)
      settings::WriteZoomFit(settings::SideOptionsPath(path), Kind() == ScreenKind::Ascii, fit);
  }
  // Choosing no fit leaves the current scale as it is.
  if (fit == settings::ZoomFit::None) return;
  ApplyFit();
  viewport()->update();
}

bool PagedView::ApplyFit() {
  const settings::ZoomFit fit = Fit();
  const PrintableArea& a = screen_.Area();
  if (fit == settings::ZoomFit::None || a.width <= 0 || a.height <= 0) return false;
  // The paper on screen in character widths: across, and down (lines at the printer's ratio
  // of line pitch to character width). A small gap stays around it.
  const double across = a.unprintLeft + a.charsAcrossExact + a.unprintRight + 1;
  // The page height in lines is converted to character widths at the printer's ratio of line pitch
  // to character width, so it can be compared with `across`.
  const double down = (a.unprintTop + a.linesDownExact + a.unprintBottom + 1) * a.linePitch / a.charWidth;
  const int width = viewport()->width();
  const int height = viewport()->height();
  // A pane under 8 pixels in either direction, as during window setup, changes nothing.
  if (across <= 0 || down <= 0 || width < 8 || height < 8) return false;
  double want = width / across;
  if (fit == settings::ZoomFit::Page) want = std::min(want, height / down);
  settings::FontState& font = screen_.Font();
  // PointTenths is raised to at least 10 so the ratio below never divides by zero.
  const int tenths = std::max(10, font.PointTenths());
  const double oldScale = font.scale;
  // Screen fonts come in whole points: the first size from the ratio, then smaller ones
  // until the character width fits.
  auto scaleFor = [tenths](int points) { return (points * 10 + 0.5) / tenths; };
  // The font at scale 1 gives the character width that the first guess is based on.
  font.scale = 1.0;
  MakeScreenFonts();
  // Example: 10 pt (tenths 100), want 6 and charWidth_ 8 give int(10 × 6 / 8) + 1 = 8 points, that
  // is scale (80 + 0.5) / 100 = 0.805. Note that tenths / 10 is integer division.
  int points = std::max(1, static_cast<int>(tenths / 10 * want / std::max(1, charWidth_)) + 1);
  // Each step rebuilds the font at one point smaller until its character width is at most `want`;
  // the loop stops at 1 point even if that is still too wide.
  for (;;) {
    font.scale = scaleFor(points);
    MakeScreenFonts();
    if (charWidth_ <= want || points <= 1) break;
    --points;
  }
  // False means the fit ended at the scale already shown, so callers skip the repaint.
  return font.scale != oldScale;
}

void PagedView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A resize changes the pane's width and height, so the fitted scale is worked out again.
  if (ApplyFit()) viewport()->update();
}

void PagedView::PageJump() {
  // A cancelled dialog leaves the current page; with no pages there is nothing to scroll to.
  if (const auto page = AskPageToShow(this, current_, screen_.PageCount())) current_ = *page;
  if (screen_.PageCount() > 0) ShowCurrentPage();
}

void PagedView::FontDialog() {
  if (RunFontDialog(this, screen_.Font())) RebuildWithFonts();
}

void PagedView::AskPageFormat() {
  // A rejected dialog triggers no rebuild, but the current page is still shown from its top again.
  if (ExecPageFormatDialog()) RebuildWithFonts();
  else ShowCurrentPage();
}

void PagedView::Print(bool colour) {
  // Nothing is printed when the range dialog is cancelled. In either case the view returns to the
  // top of the current page.
  if (const auto r = AskPrintRange(this, current_, screen_.PageCount(), colour)) {
    colourPrint_ = colour;
    printFirst_ = r->startPage;
    printLast_ = r->endPage;
    printNumber_ = r->firstNumber;
    // The printer takes the screen's orientation for its job.
    workspace_.printers.SetOrientation(static_cast<int>(screen_.PageOrientation()));
    RunPrintJob();
  }
  ShowCurrentPage();
}

void PagedView::RunPrintJob() {
  QPrinter* printer = workspace_.printers.Printer();
  if (printer == nullptr) return;
  // The job stops here if no PDF output is chosen; the proposed path is the document's name with
  // .pdf, next to the document.
  if (!platform::AskPdfOutput(this, *printer, workspace_.printers.IsPdf(), ProposedPdfPath(workspace_.document)))
    return;
  workspace_.notice.Show(this);
  // Numbering starts at the first number from the range dialog and counts up one per sheet; a
  // first number of 0 leaves every sheet unnumbered, since 0 prints no footer number.
  PageIndex number = printNumber_;
  // The job prints printLast_ − printFirst_ + 1 sheets; the callback maps the job's sheet index to
  // a screen page and always returns true.
  platform::RunPrintJob(*printer, screen_.JobName(), printLast_ - printFirst_ + 1,
                        [&](platform::Canvas& canvas, std::int64_t i) {
                          PageDraw draw;
                          draw.page = printFirst_ - 1 + i;
                          draw.number = number;
                          draw.colour = colourPrint_;
                          screen_.DrawPage(canvas, draw);
                          if (number != 0) ++number;
                          return true;
                        });
}

void PagedView::Repaint() { viewport()->update(); }

void PagedView::ConnectReadjust(PageFormatDialog& dialog) {
  // The dialog's readjust request rebuilds with fresh fonts while the dialog is still open.
  connect(&dialog, &PageFormatDialog::ReadjustRequested, this, &PagedView::RebuildWithFonts);
}

bool PagedView::Run(ScreenAction action) {
  // The page-turn actions are tried first; everything else is handled by the switch below.
  if (TurnPage(action)) return true;
  switch (action) {
    case ScreenAction::GoToPage: PageJump(); return true;
    // A scale chosen by hand ends the fit; it doubles or halves the scale shown.
    case ScreenAction::ScaleDouble: SetFit(settings::ZoomFit::None); SetScale(screen_.Font().scale * 2); return true;
    case ScreenAction::ScaleOriginal: SetFit(settings::ZoomFit::None); SetScale(1.0); return true;
    case ScreenAction::ScaleHalf: SetFit(settings::ZoomFit::None); SetScale(screen_.Font().scale * 0.5); return true;
    case ScreenAction::ScaleFitWidth: SetFit(settings::ZoomFit::Width); return true;
    case ScreenAction::ScaleFitPage: SetFit(settings::ZoomFit::Page); return true;
    case ScreenAction::Font: FontDialog(); return true;
    case ScreenAction::FontReset:
      screen_.ResetFont();
      RebuildWithFonts();
      return true;
    case ScreenAction::PageFormat: AskPageFormat(); return true;
    case ScreenAction::PageFormatReset:
      screen_.ResetPageFormat();
      RebuildWithFonts();
      return true;
    case ScreenAction::PrintMono: Print(false); return true;
    case ScreenAction::PrintColour: Print(true); return true;
    // The main window owns the printer dialog, so the view only emits a signal with its screen
    // kind.
    case ScreenAction::PrinterSetup: emit PrinterSetupRequested(Kind()); return true;
    default: return false;
  }
}

// Lists exactly the actions that Run or TurnPage handle, so the commands can be enabled to match.
bool PagedView::CanRun(ScreenAction action) const {
  switch (action) {
    case ScreenAction::NextPage: case ScreenAction::PrevPage: case ScreenAction::FirstPage:
    case ScreenAction::LastPage: case ScreenAction::Next10: case ScreenAction::Prev10:
    case ScreenAction::Next50: case ScreenAction::Prev50: case ScreenAction::GoToPage:
    case ScreenAction::ScaleDouble: case ScreenAction::ScaleOriginal: case ScreenAction::ScaleHalf:
    case ScreenAction::ScaleFitWidth: case ScreenAction::ScaleFitPage:
    case ScreenAction::Font: case ScreenAction::FontReset: case ScreenAction::PageFormat:
    case ScreenAction::PageFormatReset: case ScreenAction::PrintMono: case ScreenAction::PrintColour:
    case ScreenAction::PrinterSetup:
      return true;
    default:
      return false;
  }
}

void PagedView::SyncBars() {
  // While the bars are being set, their action handlers ignore any action that arrives.
  syncing_ = true;
  verticalScrollBar()->setRange(0, BarValue(vMax_));
  // A page step of 10 on either bar matches the 10 lines or characters the page-step actions
  // scroll.
  verticalScrollBar()->setPageStep(10);
  verticalScrollBar()->setValue(BarValue(vPos_));
  horizontalScrollBar()->setRange(0, hMax_);
  horizontalScrollBar()->setPageStep(10);
  horizontalScrollBar()->setValue(hPos_);
  syncing_ = false;
}

// The bar counts in ints; beyond this many lines it shows the position scaled.
constexpr std::int64_t kBarLines = 1'000'000'000;

int PagedView::BarValue(std::int64_t lines) const {
  // Positions up to a billion lines are used on the bar as they are; beyond that they are scaled
  // into 0..kBarLines, so vMax_ 2e9 and 1e9 lines give a bar value of 5e8.
  if (vMax_ <= kBarLines) return static_cast<int>(lines);
  // long double keeps the product from overflowing 64 bits before the division.
  return static_cast<int>(static_cast<long double>(lines) * kBarLines / static_cast<long double>(vMax_));
}

std::int64_t PagedView::LinesAt(int barValue) const {
  if (vMax_ <= kBarLines) return barValue;
  // Maps a bar value back to lines, the inverse of BarValue; with scaling, nearby lines share one
  // bar value.
  return static_cast<std::int64_t>(static_cast<long double>(barValue) * static_cast<long double>(vMax_) / kBarLines);
}

void PagedView::SetPaging(PageIndex pageCount, int linesDown, int charsAcross) {
  count_ = std::max<PageIndex>(0, pageCount);
  // The horizontal range has a tenth to spare: 80 characters across give hMax_ 88.
  hMax_ = std::max(0, static_cast<int>(static_cast<long long>(charsAcross) * 11 / 10));
  if (linesDown > 0 && count_ > 0) {
    // Each page takes its lines plus five on the vertical axis: 3 pages of 60 lines give stride 65
    // and vMax_ 3 × 65 − 1 = 194.
    stride_ = linesDown + 5;
    // Every line of every page is a position (the bar scales what it cannot count).
    vMax_ = count_ <= (INT64_MAX - 1) / stride_ ? count_ * stride_ - 1 : INT64_MAX - 1;
  } else {
    stride_ = 80;
    vMax_ = 80;
  }
  vPos_ = 0;
  hPos_ = 0;
  // A current page beyond the new count moves to the last page, or to 0 when there are no pages.
  if (current_ >= count_) current_ = count_ > 0 ? count_ - 1 : 0;
  ShowCurrentPage();
}

void PagedView::ShowCurrentPage() {
  const PageIndex page = std::max<PageIndex>(current_, 0);
  // page × stride_ is only computed when it cannot exceed vMax_, so no multiplication can
  // overflow.
  vPos_ = page <= vMax_ / stride_ ? std::min<std::int64_t>(page * stride_, vMax_) : vMax_;
  SyncBars();
  viewport()->update();
}

void PagedView::ShowCurrentPageAt(const PageSpot& spot) {
  ShowCurrentPage();
  if (count_ <= 0) return;
  const std::int64_t top = vPos_;
  // The vertical position stays within the current page's lines, and never beyond vMax_.
  const std::int64_t lastOfPage = std::min<std::int64_t>(top + std::max(stride_ - 1, 0), vMax_);
  const double linesShown = viewport()->height() / LinePitchPx();
  std::int64_t v = top;
  if (spot.lineEnd > linesShown) v = top + static_cast<std::int64_t>(std::floor(spot.line - linesShown / 3));
  vPos_ = std::clamp(v, top, lastOfPage);
  const double charsShown = viewport()->width() / static_cast<double>(CharWidthPx());
  if (spot.charFirst < hPos_ || spot.charEnd > hPos_ + charsShown)
    hPos_ = std::clamp(static_cast<int>(std::floor(spot.charFirst)) - 2, 0, hMax_);
  SyncBars();
  viewport()->update();
}

void PagedView::ScrollPlain(std::int64_t vRequest, int hRequest) {
  const std::int64_t oldV = vPos_;
  const int oldH = hPos_;
  vPos_ = std::clamp<std::int64_t>(vRequest, 0, vMax_);
  hPos_ = std::clamp(hRequest, 0, hMax_);
  SyncBars();
  // Nothing is redrawn when neither position changed after clamping.
  if (oldV != vPos_ || oldH != hPos_) {
    // Lines of a fractional pitch do not move by whole pixels: those are drawn anew.
    const double dy = static_cast<double>(oldV - vPos_) * LinePitchPx();
    if (dy == std::trunc(dy) && std::abs(dy) < viewport()->height())
      viewport()->scroll((oldH - hPos_) * CharWidthPx(), static_cast<int>(dy));
    else
      viewport()->update();
  }
}

void PagedView::ScrollVertical(std::int64_t request) {
  const std::int64_t clamped = std::clamp<std::int64_t>(request, 0, vMax_);
  const PageIndex page = stride_ > 0 ? clamped / stride_ : 0;
  // Within the same page, or with no pages, this is a plain scroll that keeps the current page.
  if (page == current_ || count_ == 0) {
    ScrollPlain(clamped, hPos_);
    return;
  }
  // Another page becomes current and the whole pane is repainted, because the paint loop always
  // starts from the current page.
  current_ = std::min(page, std::max<PageIndex>(count_ - 1, 0));
  vPos_ = clamped;
  SyncBars();
  viewport()->update();
}

bool PagedView::TurnPage(ScreenAction action) {
  // With no pages, last is −1; the switch still runs so the action is reported as handled, and the
  // guard below returns before clamping to it.
  const PageIndex last = count_ - 1;
  PageIndex page = current_;
  switch (action) {
    case ScreenAction::NextPage: if (current_ < last) page = current_ + 1; break;
    case ScreenAction::PrevPage: if (current_ > 0) page = current_ - 1; break;
    case ScreenAction::FirstPage: page = 0; break;
    case ScreenAction::LastPage: page = last; break;
    // Comparing with last − 10 instead of computing current_ + 10 first means a page near the end
    // goes to the last page: 95 of 0..99 goes to 99.
    case ScreenAction::Next10: page = current_ < last - 10 ? current_ + 10 : last; break;
    case ScreenAction::Prev10: page = current_ >= 10 ? current_ - 10 : 0; break;
    case ScreenAction::Next50: page = current_ < last - 50 ? current_ + 50 : last; break;
    case ScreenAction::Prev50: page = current_ >= 50 ? current_ - 50 : 0; break;
    default: return false;
  }
  if (count_ <= 0) return true;  // no pages: nothing moves, never negative
  current_ = std::clamp<PageIndex>(page, 0, last);
  ShowCurrentPage();
  return true;
}

void PagedView::OnVerticalAction(int action) {
  // Actions that arrive while SyncBars is setting the bars are ignored.
  if (syncing_) return;
  QScrollBar* bar = verticalScrollBar();
  std::int64_t request = vPos_;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: request = vPos_ + 1; break;
    case QAbstractSlider::SliderSingleStepSub: request = vPos_ - 1; break;
    case QAbstractSlider::SliderPageStepAdd: request = vPos_ + 10; break;
    case QAbstractSlider::SliderPageStepSub: request = vPos_ - 10; break;
    case QAbstractSlider::SliderToMinimum: request = 0; break;
    case QAbstractSlider::SliderToMaximum: request = vMax_; break;
    // A dragged slider is read from its position and converted from bar units to lines.
    case QAbstractSlider::SliderMove: request = LinesAt(bar->sliderPosition()); break;
    default: return;
  }
  ScrollVertical(request);
  // The bar then shows the view's own position, clamped and scaled, instead of the value it
  // computed itself.
  bar->setSliderPosition(BarValue(vPos_));
}

void PagedView::OnHorizontalAction(int action) {
  if (syncing_) return;
  QScrollBar* bar = horizontalScrollBar();
  int request = hPos_;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: request = hPos_ + 1; break;
    case QAbstractSlider::SliderSingleStepSub: request = hPos_ - 1; break;
    case QAbstractSlider::SliderPageStepAdd: request = hPos_ + 10; break;
    case QAbstractSlider::SliderPageStepSub: request = hPos_ - 10; break;
    case QAbstractSlider::SliderToMinimum: request = 0; break;
    case QAbstractSlider::SliderToMaximum: request = hMax_; break;
    // The horizontal bar counts characters directly, with no scaling.
    case QAbstractSlider::SliderMove: request = bar->sliderPosition(); break;
    default: return;
  }
  ScrollPlain(vPos_, request);
  // As with the vertical bar, the slider is set to the clamped position the view took.
  bar->setSliderPosition(hPos_);
}

// Kept empty so that changes to the bars' values do not scroll the viewport a second time.
void PagedView::scrollContentsBy(int, int) {
  // Scrolling is done by ScrollPlain/ScrollVertical; the bars only report actions.
}

bool PagedView::event(QEvent* e) {
  // Tab and arrow keys must reach keyPressEvent instead of moving the focus.
  if (e->type() == QEvent::ShortcutOverride) {
    const auto* k = static_cast<QKeyEvent*>(e);
    switch (k->key()) {
      // With Ctrl they are the window's next and previous sheet.
      case Qt::Key_PageUp: case Qt::Key_PageDown:
        // Ctrl+PageUp/PageDown are not claimed here, so the window's shortcuts still receive them.
        if (k->modifiers() & Qt::ControlModifier) break;
        e->accept();
        return true;
      case Qt::Key_Up: case Qt::Key_Down:
      case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End:
        e->accept();
        return true;
      default: break;
    }
  }
  return QAbstractScrollArea::event(e);
}

void PagedView::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
  switch (event->key()) {
    // Ten lines; with Ctrl a whole sheet.
    case Qt::Key_PageUp: if (ctrl) TurnPage(ScreenAction::PrevPage); else ScrollVertical(vPos_ - 10); break;
    case Qt::Key_PageDown: if (ctrl) TurnPage(ScreenAction::NextPage); else ScrollVertical(vPos_ + 10); break;
    // Single-line moves go through ScrollVertical, so crossing a page boundary changes the current
    // page.
    case Qt::Key_Up: ScrollVertical(vPos_ - 1); break;
    case Qt::Key_Down: ScrollVertical(vPos_ + 1); break;
    case Qt::Key_Left: ScrollPlain(vPos_, hPos_ - 1); break;
    case Qt::Key_Right: ScrollPlain(vPos_, hPos_ + 1); break;
    // With or without Ctrl: the first and the last page.
    case Qt::Key_Home: TurnPage(ScreenAction::FirstPage); break;
    case Qt::Key_End: TurnPage(ScreenAction::LastPage); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  event->accept();
}

void PagedView::wheelEvent(QWheelEvent* event) {
  // One line per notch, turning the page like the scroll bar does: a plain scroll would
  // run past the pages drawn below the current one into an empty window.
  const int dy = event->angleDelta().y();
  if (dy > 0) ScrollVertical(vPos_ - 1);
  else if (dy < 0) ScrollVertical(vPos_ + 1);
  event->accept();
}

void PagedView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Records where and when a left-button press started, so the release can tell whether it was a
    // quick vertical flick.
    flickStart_ = event->position().toPoint();
    flickArmed_ = true;
    flickStartMs_ = clock_();
    event->accept();  // so the release comes back here
    return;
  }
  QAbstractScrollArea::mousePressEvent(event);
}

void PagedView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && flickArmed_) {
    flickArmed_ = false;
    // Example: a release 300 ms after the press, moved 10 pixels across and 80 up, counts as quick
    // and mostly vertical.
    const bool quick = clock_() - flickStartMs_ < kFlickMs;
    const QPoint d = event->position().toPoint() - flickStart_;
    if (quick && std::abs(d.x()) < std::abs(d.y())) {
      // Dragging up turns to the next page, dragging down to the previous one.
      TurnPage(d.y() < 0 ? ScreenAction::NextPage : ScreenAction::PrevPage);
      event->accept();
      return;
    }
  }
  // A slow drag, a mostly sideways one, or any other button is left to the scroll area's own
  // handling.
  QAbstractScrollArea::mouseReleaseEvent(event);
}

}  // namespace tyld::pages
