/*
 * Implements the print-range and go-to-page dialogs, the page-turning guide and the printing
 * notice, plus a modal wait. The two page dialogs show and read pages 1-based, check each typed
 * page against the page count, and store a result only when accept() passes every check. The
 * notice keeps one window alive through a QPointer in PrintingNotice: Show creates or reuses it
 * and re-arms a one-shot timer, CloseIfDue re-arms it until a full kShowMs has passed, and Close
 * detaches and deletes it. WaitWithProgress polls the caller's done() and progress() on a 50 ms
 * timer under a QProgressDialog.
 */
#include "pages/page_dialogs.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <optional>

#include "platform/canvas.h"
#include "platform/codepage.h"
#include "platform/dialog_keys.h"
#include "platform/message_box.h"
#include "platform/qt_canvas.h"

namespace tyld::pages {
namespace {

// Caption of every refusal message here: out-of-range pages and a start page after the end page.
const QString kCaptionRefused = QStringLiteral("確認要求");

// Helper buttons are not auto-default, so one that has taken focus does not become the dialog's
// default and take Enter away from the OK button.
QPushButton* AddButton(QDialog* dialog, const QString& name, const QString& text) {
  auto* b = new QPushButton(text, dialog);
  b->setAutoDefault(false);
  b->setObjectName(name);
  return b;
}

// OK and Cancel in a row under the body; the dialog gets its fixed size and position.
QPushButton* FinishDialog(QDialog* dialog, QLayout* body,
                          const QString& okText, const QString& cancelText, int x, int y) {
  auto* top = new QVBoxLayout(dialog);
  top->addLayout(body);
  QPushButton* ok = AddOkCancelRow(dialog, top, okText, cancelText).ok;
  dialog->move(x, y);
  return ok;
}

// Selecting the whole text lets the first keystroke replace the shown value.
void FocusFirst(QLineEdit* edit) {
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
}

// Pages typed by hand are checked here so that no page outside the document ever reaches
// the drawing code.
bool PageInRange(QWidget* owner, QLineEdit* edit, PageIndex page, PageIndex count) {
  // With count 12, pages 1 to 12 pass and 0 or 13 get the message "1～12"; with a count of 0 every
  // page is refused.
  if (page >= 1 && page <= count) return true;
  platform::MessageBox(owner, QStringLiteral("頁は 1～%1 の範囲で指定してください。").arg(count),
                       kCaptionRefused);
  // Focus goes back to the offending edit with its text selected, ready for a new entry.
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------

PrintRangeDialog::PrintRangeDialog(PageIndex currentPage, PageIndex pageCount, bool colour, QWidget* parent)
    : QDialog(parent), current_(currentPage), count_(pageCount) {
  setWindowTitle(colour ? QStringLiteral("印刷頁指定、カラー印刷")
                        : QStringLiteral("印刷頁指定、モノクロ印刷"));
  auto* grid = new QGridLayout;
  start_ = AddSpinRow(this, grid, 0, QStringLiteral("開始頁"), QStringLiteral("startPage"), 1,
                      count_);
  end_ = AddSpinRow(this, grid, 1, QStringLiteral("最終頁"), QStringLiteral("endPage"), 1, count_);
  // This row goes down to -1: -1 numbers each page with its own page, 0 prints no numbers, and any
  // other value numbers the first printed page.
  firstNumber_ = AddSpinRow(this, grid, 2, QStringLiteral("頁番号"), QStringLiteral("firstNumber"),
                            -1, std::numeric_limits<PageIndex>::max());
  // Plain copies of the member pointers so the lambdas below can capture them by value.
  QLineEdit* start = start_;
  QLineEdit* end = end_;
  auto* max = new QLabel(QString::number(count_), this);
  max->setObjectName(QStringLiteral("pageCount"));
  grid->addWidget(new QLabel(QStringLiteral("max"), this), 1, 3);
  grid->addWidget(max, 1, 4);

  QPushButton* startCurrent =
      AddButton(this, QStringLiteral("startAtCurrent"), QStringLiteral("開始頁=現在頁"));
  QPushButton* endCurrent =
      AddButton(this, QStringLiteral("endAtCurrent"), QStringLiteral("終了頁=現在頁"));
  QPushButton* startFirst =
      AddButton(this, QStringLiteral("startAtFirst"), QStringLiteral("開始頁=先頭頁"));
  QPushButton* endLast = AddButton(this, QStringLiteral("endAtLast"), QStringLiteral("終了頁=最終頁"));
  grid->addWidget(startCurrent, 0, 5);
  grid->addWidget(startFirst, 0, 6);
  grid->addWidget(endCurrent, 1, 5);
  grid->addWidget(endLast, 1, 6);
  auto* notes = new QVBoxLayout;
  for (const char* n : {" 0 :頁番号なし", " -1 :頁番号=頁", "他 : 開始頁の頁番号を指定。",
                        "以後、順次＋１して決定"})
    notes->addWidget(new QLabel(QString::fromUtf8(n), this));
  grid->addLayout(notes, 2, 3, 2, 4);

  // current_ is 0-based, so the current page is shown 1-based.
  connect(startCurrent, &QPushButton::clicked, this, [this, start] { ShowInt(start, current_ + 1); });
  connect(endCurrent, &QPushButton::clicked, this, [this, end] { ShowInt(end, current_ + 1); });
  connect(startFirst, &QPushButton::clicked, this, [start] { ShowInt(start, 1); });
  connect(endLast, &QPushButton::clicked, this, [this, end] { ShowInt(end, count_); });

  // Must come after all the grid rows and buttons exist, since the edit chain below needs the OK
  // button it returns.
  QPushButton* ok = FinishDialog(this, grid, QStringLiteral("印刷開始"), QStringLiteral("ｷｬﾝｾﾙ"),
                                 500, 100);
  new platform::EditChain({start, end, firstNumber_}, ok, this);
  // Defaults print the whole document with page numbers equal to pages.
  ShowInt(start, 1);
  ShowInt(end, count_);
  ShowInt(firstNumber_, -1);
  FocusFirst(start);
}

void PrintRangeDialog::accept() {
  // Each read stops at the first edit that is not an integer; ReadWideInt has already told the
  // user and selected that edit.
  const std::optional<PageIndex> start = ReadWideInt(this, start_);
  if (!start) return;
  const std::optional<PageIndex> end = ReadWideInt(this, end_);
  if (!end) return;
  const std::optional<PageIndex> number = ReadWideInt(this, firstNumber_);
  if (!number) return;
  // Order is checked before range, so start 9 and end 3 are refused as reversed even if both are
  // in range.
  if (*start > *end) {
    platform::MessageBox(this, QStringLiteral("開始頁＞終了頁 になっています。"), kCaptionRefused);
    return;
  }
  if (!PageInRange(this, start_, *start, count_) || !PageInRange(this, end_, *end, count_))
    return;
  // Both ends count: 3..14 gives 12 pages, more than ten, so the user must confirm with OK.
  const PageIndex pages = *end - *start + 1;
  if (pages > 10 &&
      platform::MessageBox(this, QStringLiteral("実行していいですか？"),
                           QStringLiteral("%1 頁分の印刷が指示されました。").arg(pages),
                           platform::Buttons::OkCancel) != platform::Answer::Ok)
    return;
  // -1 is resolved here: starting at page 5 with -1 gives firstNumber 5, while 0 and other values
  // pass through unchanged.
  result_ = PrintRange{*start, *end, *number == -1 ? *start : *number};
  QDialog::accept();
}

// ---------------------------------------------------------------------------------------

GoToPageDialog::GoToPageDialog(PageIndex currentPage, PageIndex pageCount, QWidget* parent)
    : QDialog(parent), count_(pageCount), result_(currentPage) {
  setWindowTitle(QStringLiteral("CRT表示頁指定"));
  auto* grid = new QGridLayout;
  // The page count is the spin's upper bound only; accept() still checks what is typed.
  page_ = AddSpinRow(this, grid, 0, QStringLiteral("表示頁"), QStringLiteral("page"), 1, count_);
  QLineEdit* page = page_;
  auto* max = new QLabel(QString::number(count_), this);
  max->setObjectName(QStringLiteral("pageCount"));
  grid->addWidget(new QLabel(QStringLiteral("max"), this), 0, 3);
  grid->addWidget(max, 0, 4);
  auto* row = new QHBoxLayout;
  QPushButton* first = AddButton(this, QStringLiteral("firstPage"), QStringLiteral("先頭頁"));
  QPushButton* middle = AddButton(this, QStringLiteral("middlePage"), QStringLiteral("中央頁"));
  QPushButton* last = AddButton(this, QStringLiteral("lastPage"), QStringLiteral("最終頁"));
  row->addWidget(first);
  row->addWidget(middle);
  row->addWidget(last);
  grid->addLayout(row, 1, 0, 1, 5);
  connect(first, &QPushButton::clicked, this, [page] { ShowInt(page, 1); });
  // Rounds up: 7 pages give page 4, 8 pages also give page 4.
  connect(middle, &QPushButton::clicked, this, [this, page] { ShowInt(page, (count_ + 1) / 2); });
  connect(last, &QPushButton::clicked, this, [this, page] { ShowInt(page, count_); });

  QPushButton* ok = FinishDialog(this, grid, QStringLiteral("OK"), QStringLiteral("ｷｬﾝｾﾙ"), 400,
                                 100);
  new platform::EditChain({page}, ok, this);
  // result_ already holds currentPage, so Result() before any OK returns the page the caller
  // passed.
  ShowInt(page, currentPage + 1);
  FocusFirst(page);
}

void GoToPageDialog::accept() {
  QLineEdit* edit = page_;
  const std::optional<PageIndex> page = ReadWideInt(this, edit);
  if (!page || !PageInRange(this, edit, *page, count_)) return;
  // Back to 0-based: a typed 3 becomes 2.
  result_ = *page - 1;
  QDialog::accept();
}

// ---------------------------------------------------------------------------------------

void PaintGuideTitle(platform::Canvas& canvas, int left, int top, int right, int bottom,
                     std::string_view sjis) {
  constexpr std::size_t kMaxBytes = 48;
  std::size_t n = 0;
  // Advances one whole character at a time and stops before one would pass 48 bytes, so a
  // double-byte character is never split: a lead byte at index 47 stops the text at 47 bytes. A
  // lead byte that is the last byte counts as a single byte.
  while (n < sjis.size()) {
    const bool pair = platform::codepage::IsLeadByte(static_cast<std::uint8_t>(sjis[n])) &&
                      n + 1 < sjis.size();
    const std::size_t next = n + (pair ? 2 : 1);
    if (next > kMaxBytes) break;
    n = next;
  }
  const std::string_view text = sjis.substr(0, n);

  canvas.Rectangle(left, top, right, bottom, platform::Pen{platform::PenStyle::None, 0},
                   platform::Brush{platform::BrushStyle::Solid, 0x00404000});
  platform::FontDescription font;
  // 10 points converted to device pixels at the canvas's vertical dpi.
  font.height = -platform::MultiplyDivide(10, canvas.Device().dpiY, 72);
  font.charSet = platform::kShiftJisCharSet;
  font.pitchAndFamily = platform::kFixedPitchModern;
  font.SetFace(platform::kDefaultFaceSjis);
  canvas.SelectFont(font);
  const platform::FontMetrics m = canvas.Metrics();
  // Centres by counting each byte as one cell of the fixed-pitch font: 12 bytes with a cell width
  // of 7 in a field centred at 75 start at x = 33.
  const int x = (left + right) / 2 - static_cast<int>(text.size()) * m.cellWidth / 2;
  const int y = (top + bottom) / 2 - m.height / 2;
  canvas.SetTextColor(0x00FFFFFF);
  canvas.PutText(x, y, text);
}

namespace {
// A guide title field: the text is converted to Shift JIS once at construction, and each paint
// wraps a QPainter in a QtCanvas sized to the widget for PaintGuideTitle.
class GuideTitle : public QWidget {
 public:
  GuideTitle(const QString& text, QWidget* parent)
      : QWidget(parent), sjis_(platform::codepage::FromUtf16(text.toStdU16String())) {
    setFixedSize(150, 26);
  }

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    platform::QtCanvas canvas(painter,
                              platform::DeviceMetrics{width(), height(), logicalDpiX(), logicalDpiY()});
    PaintGuideTitle(canvas, 0, 0, width(), height(), sjis_);
  }

 private:
  std::string sjis_;
};
}  // namespace

PageTurnGuideDialog::PageTurnGuideDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("頁めくりガイド（アスキー、バイナリ画面）"));
  auto* grid = new QGridLayout;
  const struct {
    const char* title;
    const char* text;
  } rows[] = {
      {"マウスドラッグ", "マウス左ボタンで上下にずるっとドラッグすると前／次頁へめくれます。"},
      {"頁変更ボタン", "上部のリボンに並べたボタンクリックで頁を変更できます。"},
      {"縦スクロール", "縦スクロールを続けると前／次頁が自動的に出てきます。"},
  };
  int r = 0;
  for (const auto& row : rows) {
    grid->addWidget(new GuideTitle(QString::fromUtf8(row.title), this), r, 0);
    grid->addWidget(new QLabel(QString::fromUtf8(row.text), this), r, 1);
    ++r;
  }
  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  auto* close = new QPushButton(QStringLiteral("クローズ"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  top->addLayout(buttons);
  // The dialog keeps the size its rows need and cannot be resized.
  top->setSizeConstraint(QLayout::SetFixedSize);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// ---------------------------------------------------------------------------------------

PrintingNoticeWindow::PrintingNoticeWindow(PrintingNotice& owner, QWidget* parent)
    : QDialog(parent), owner_(owner), timer_(new QTimer(this)) {
  const QString caption = QStringLiteral("Tyld -- 印刷中メッセージ");
  setWindowTitle(caption);
  // Non-modal so it does not take input while the print job runs.
  setModal(false);
  auto* lay = new QVBoxLayout(this);
  auto* text = new QLabel(QStringLiteral("印刷中。しばらくお待ちください。"), this);
  text->setAlignment(Qt::AlignCenter);
  // The window is as small as its text; it must still hold its caption beside the title
  // bar's icon and buttons, in the bold face window managers draw captions in.
  QFont captionFont = font();
  captionFont.setBold(true);
  // Scaled by 5/4, plus 120 pixels for the title bar's icon and buttons: a caption 200 pixels wide
  // gives a minimum of 370.
  text->setMinimumWidth(QFontMetrics(captionFont).horizontalAdvance(caption) * 5 / 4 + 120);
  lay->addWidget(text);
  lay->setSizeConstraint(QLayout::SetFixedSize);
  // Single-shot; CloseIfDue re-arms it by hand when time is left.
  timer_->setSingleShot(true);
  timer_->setInterval(PrintingNotice::kShowMs);
  connect(timer_, &QTimer::timeout, this, &PrintingNoticeWindow::CloseIfDue);
  move(300, 200);
}

// window_ is null if the window is already gone (for example with its parent), and deleting null
// does nothing.
PrintingNotice::~PrintingNotice() { delete window_.data(); }

PrintingNoticeWindow* PrintingNotice::Show(QWidget* printingView, Clock clock) {
  QPointer<PrintingNoticeWindow>& current = window_;
  // A window that is still open is reused, so a second job does not open a second notice.
  if (current == nullptr) current = new PrintingNoticeWindow(*this, printingView);
  current->clock_ = std::move(clock);
  current->timer_->stop();  // not while the window is being brought up
  current->show();
  current->raise();
  current->repaint();
  // The print job that follows holds the event loop; let the window reach the screen first.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (current != nullptr) {
    // Timed from after the window has reached the screen, so the full second counts from when it
    // is visible.
    current->shownAt_ = current->clock_();
    current->timer_->start(kShowMs);
  }
  return current;
}

void PrintingNoticeWindow::CloseIfDue() {
  // With shownAt_ 5000 and a clock of 5600, 400 ms remain and the timer is re-armed for 400 ms; a
  // Show in between moves shownAt_ later.
  const std::int64_t left = shownAt_ + PrintingNotice::kShowMs - clock_();
  if (left <= 0) {
    // Only closes through the owner while this is still the owner's window.
    if (owner_.Window() == this) owner_.Close();
    return;
  }
  timer_->start(static_cast<int>(left));
}

void PrintingNotice::Close() {
  QPointer<PrintingNoticeWindow>& current = window_;
  if (current == nullptr) return;
  PrintingNoticeWindow* window = current;
  // Cleared before anything else, so Window() and Show no longer see a window on its way out.
  current = nullptr;
  window->timer_->stop();
  window->hide();
  // Deferred deletion, because Close can run inside CloseIfDue, a slot of this window's own timer.
  window->deleteLater();
}

bool WaitWithProgress(QWidget* parent, const QString& caption, const std::function<bool()>& done,
                      const std::function<WaitProgress()>& progress) {
  // Work already finished shows no dialog at all.
  if (done()) return true;
  QProgressDialog wait(parent);
  wait.setWindowTitle(caption);
  wait.setCancelButtonText(QStringLiteral("キャンセル"));
  wait.setMinimumDuration(0);
  // A bar at its end must not close the dialog: the work may still be finishing, and only
  // done() or キャンセル end the wait.
  wait.setAutoReset(false);
  wait.setAutoClose(false);
  // progress() is asked once here to choose the bar: a range of 0..0 gives Qt's busy bar,
  // otherwise thousandths from 0 to 1000.
  const bool measured = progress().permille >= 0;
  wait.setRange(0, measured ? 1000 : 0);
  auto show = [&wait, &progress, measured] {
    const WaitProgress now = progress();
    wait.setLabelText(now.label);
    // Out-of-range values are clamped: 1200 shows as 1000, -5 as 0.
    if (measured) wait.setValue(std::clamp(now.permille, 0, 1000));
  };
  show();
  QTimer tick;
  // The timer lives with the dialog on the stack; done() closes the dialog through accept(),
  // anything else refreshes it.
  QObject::connect(&tick, &QTimer::timeout, &wait, [&wait, &done, &show] {
    if (done()) wait.accept();
    else show();
  });
  tick.start(50);
  wait.exec();
  // Asked again after exec, so work that finished just as the user cancelled still counts as done.
  return done();
}

}  // namespace tyld::pages
