/*
 * A modeless dialog that converts a byte position between a decimal edit and a hexadecimal edit,
 * and can ask for the page at that position. Each conversion reads one edit through the search
 * helpers, writes the formatted result into the other edit and returns the value. Each jump button
 * runs its conversion first, then emits JumpRequested with that value. An event filter on both
 * edits drops keys that KeyPasses rejects, and closing emits Closed before WA_DeleteOnClose
 * deletes the window.
 */
#include "tools/position_calculator_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/dialog_keys.h"
#include "tools/dialog_support.h"
#include "search/position_calculator.h"

namespace tyld::tools {
namespace {

// Longer texts are not typed at all; the readings stop at the largest position anyway.
constexpr int kMaxChars = 31;

// Not auto-default, so a focused button never becomes the dialog's default and Enter in an edit
// does not click it.
QPushButton* Button(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setAutoDefault(false);
  return b;
}

// Keys that type nothing useful into a position are consumed: only digits (and A-F for
// the hexadecimal edit), the editing and caret keys and Up/Down get through.
bool KeyPasses(const QKeyEvent& key) {
  // Tests key codes, not typed text, so A to F also pass for the decimal edit, where its
  // digits-only validator turns them away; a key such as Space or G falls to the default case and
  // returns false.
  const int k = key.key();
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return true;
  if (k >= Qt::Key_A && k <= Qt::Key_F) return true;
  switch (k) {
    case Qt::Key_Backspace: case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Return:
    case Qt::Key_Enter: case Qt::Key_Escape: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Delete:
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
      return true;
    default:
      return false;
  }
}

}  // namespace

PositionCalculatorWindow::PositionCalculatorWindow(QWidget* parent) : QDialog(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("16進<->10進数字位置計算"));
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  auto* decimal = new QLineEdit(this);
  decimal->setMaxLength(kMaxChars);
  // The pattern also accepts empty text, so a conversion can read an empty decimal edit.
  decimal->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), decimal));
  auto* hex = new QLineEdit(this);
  tools::MakeHexEdit(hex, kMaxChars, false);
  QPushButton* toHex = Button(QStringLiteral("16進数計算"), this);
  QPushButton* toDecimal = Button(QStringLiteral("10進数計算"), this);
  QPushButton* jumpDecimal = Button(QStringLiteral("頁Jump"), this);
  QPushButton* jumpHex = Button(QStringLiteral("頁Jump"), this);
  decimal->setObjectName(QStringLiteral("decimalPosition"));
  hex->setObjectName(QStringLiteral("hexPosition"));
  toHex->setObjectName(QStringLiteral("toHex"));
  toDecimal->setObjectName(QStringLiteral("toDecimal"));
  jumpDecimal->setObjectName(QStringLiteral("jumpDecimal"));
  jumpHex->setObjectName(QStringLiteral("jumpHex"));
  // Kept for the conversions and for eventFilter, which compares the watched object against both.
  decimal_ = decimal;
  hex_ = hex;
  grid->addWidget(new QLabel(QStringLiteral("10進数値"), this), 0, 0);
  grid->addWidget(decimal, 0, 1);
  grid->addWidget(toHex, 0, 2);
  grid->addWidget(jumpDecimal, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("16進数値"), this), 1, 0);
  grid->addWidget(hex, 1, 1);
  grid->addWidget(toDecimal, 1, 2);
  grid->addWidget(jumpHex, 1, 3);
  top->addLayout(grid);
  for (const char* t : {"　16進数値か１０進数値を入力して変換します。", "　頁Jumpボタンクリックで指定位置の頁へ移動します。",
                        "　自動クローズしません。Ｘボタンでクローズしてください。"})
    top->addWidget(new QLabel(QString::fromUtf8(t), this));
  top->setSizeConstraint(QLayout::SetFixedSize);

  // No OK button: Tab or Enter in the hexadecimal edit goes back to the decimal one.
  new platform::EditChain({decimal, hex}, nullptr, this);
  decimal->installEventFilter(this);
  hex->installEventFilter(this);

  // Each jump button converts first, so the other edit already shows the position that
  // JumpRequested carries.
  auto jump = [this](qint64 v) { emit JumpRequested(v); };
  connect(toHex, &QPushButton::clicked, this, [this] { DecimalToHex(); });
  connect(toDecimal, &QPushButton::clicked, this, [this] { HexToDecimal(); });
  connect(jumpDecimal, &QPushButton::clicked, this, [this, jump] { jump(DecimalToHex()); });
  connect(jumpHex, &QPushButton::clicked, this, [this, jump] { jump(HexToDecimal()); });
  move(600, 150);
  decimal->setFocus(Qt::OtherFocusReason);
}

qint64 PositionCalculatorWindow::DecimalToHex() {
  // The value written into the hexadecimal edit is the one returned, so a jump uses exactly what
  // is shown.
  const qint64 v = search::ReadDecimalPosition(decimal_->text().toStdString());
  hex_->setText(tools::Q(search::HexPositionText(v)));
  return v;
}

qint64 PositionCalculatorWindow::HexToDecimal() {
  const qint64 v = search::ReadHexPosition(hex_->text().toStdString());
  decimal_->setText(tools::Q(search::DecimalPositionText(v)));
  return v;
}

bool PositionCalculatorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  if (watched != decimal_ && watched != hex_)
    return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // Control combinations pass before KeyPasses is asked, so Ctrl+V works even though a plain V is
  // consumed.
  if (key->modifiers() & Qt::ControlModifier) return false;  // copy, paste, undo
  // True consumes the key, so the edit never sees it.
  return !KeyPasses(*key);
}

void PositionCalculatorWindow::closeEvent(QCloseEvent* event) {
  // Closed is emitted before the close is accepted; WA_DeleteOnClose then deletes the window, so
  // receivers must drop any pointer to it.
  emit Closed();
  event->accept();
}

}  // namespace tyld::tools
