/*
 * Builds a modeless window that shows ten bytes of the document from an address and overwrites the
 * bytes typed in. The address lives in a caller-owned Offset that every method reads and updates.
 * It changes when the address edit gets Tab or Enter (through eventFilter) and on each bar event.
 * WriteValues collects the valid in-range values into one WriteBytes call, then emits Written with
 * the span. Changed and Loaded signals from the document refresh the current bytes.
 */
#include "tools/byte_editor_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "document/document_buffer.h"
#include "platform/dialog_keys.h"
#include "tools/dialog_support.h"

namespace tyld::tools {
namespace {

struct BarSpec {
  const char* name;
  search::AddressBar bar;
};
// Each bar's object name, paired with the step it drives.
constexpr BarSpec kBars[] = {{"by1Bar", search::AddressBar::By1},
                             {"by10Bar", search::AddressBar::By10},
                             {"by100Bar", search::AddressBar::By100},
                             {"by1000Bar", search::AddressBar::By1000}};

QLabel* WrappedLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  return l;
}

}  // namespace

ByteEditorWindow::ByteEditorWindow(document::DocumentBuffer& doc, document::Offset& start, QWidget* parent)
    : QDialog(parent), doc_(doc), start_(start) {
  // The window deletes itself after closing, so holders of its pointer must drop it on Closed.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("バイトデータメンテ（モーダレス、親画面操作可）"));
  auto* top = new QHBoxLayout(this);

  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("アドレス,16進"), this));
  auto* addressRow = new QHBoxLayout;
  auto* address = new QLineEdit(this);
  MakeHexEdit(address, 16, false);  // 64-bit addresses
  address->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  address->setFixedWidth(120);  // addresses of files past 64 GiB have ten digits and more
  address->setObjectName(QStringLiteral("address"));
  address_ = address;
  addressRow->addWidget(address);
  for (const BarSpec& b : kBars) {
    auto* bar = new QScrollBar(Qt::Vertical, this);
    // The range -1..1 gives each bar an up arrow and a down arrow around the middle value 0.
    bar->setRange(-1, 1);
    bar->setValue(0);
    bar->setFixedSize(16, 40);
    bar->setObjectName(QString::fromLatin1(b.name));
    addressRow->addWidget(bar);
    const search::AddressBar step = b.bar;
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, step](int action) {
      // Arrow clicks step up or down. Page clicks and drags become Other, which Scroll does not
      // display.
      Scroll(step, action == QAbstractSlider::SliderSingleStepSub   ? search::ScrollStep::LineUp
                   : action == QAbstractSlider::SliderSingleStepAdd ? search::ScrollStep::LineDown
                                                                    : search::ScrollStep::Other);
      // The reset is deferred with a zero timer so it runs after the slider applies the action,
      // leaving the bar centred for the next click.
      QTimer::singleShot(0, bar, [bar] { bar->setValue(0); });
    });
  }
  left->addLayout(addressRow);
  auto* barLabels = new QLabel(QStringLiteral("　　　　　　　　 1　 10　100 1000"), this);
  left->addWidget(barLabels);
  auto* range = new QLabel(this);
  range->setObjectName(QStringLiteral("addressRange"));
  range_ = range;
  left->addWidget(range);
  for (const char* t : {"数値＋リターンでデータ表示", "０～９、Ａ～Ｆ", "大小文字可", "unsigned char"})
    left->addWidget(new QLabel(QString::fromUtf8(t), this));
  left->addStretch();
  top->addLayout(left);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("現データ"), this), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("修正データ"), this), 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("バイト,16進"), this), 1, 2);
  // The order Tab and Enter follow: the address first, then the ten new-value edits.
  QVector<QLineEdit*> order{address};
  for (int i = 0; i < search::kMaintenanceBytes; ++i) {
    grid->addWidget(new QLabel(QStringLiteral("+%1").arg(i), this), i + 2, 0);
    auto* current = new QLabel(this);
    current->setAlignment(Qt::AlignCenter);
    current->setMinimumWidth(30);
    current->setObjectName(QStringLiteral("currentByte%1").arg(i));
    current_[static_cast<std::size_t>(i)] = current;
    grid->addWidget(current, i + 2, 1);
    auto* value = new QLineEdit(this);
    MakeHexEdit(value, 2, true);
    value->setAlignment(Qt::AlignCenter);
    value->setFixedWidth(36);
    value->setObjectName(QStringLiteral("newByte%1").arg(i));
    newValues_[static_cast<std::size_t>(i)] = value;
    order << value;
    grid->addWidget(value, i + 2, 2);
  }
  auto* write = new QPushButton(QStringLiteral("データ書替"), this);
  // Without this, Enter in an edit could press the button as the dialog's default.
  write->setAutoDefault(false);
  write->setObjectName(QStringLiteral("write"));
  grid->addWidget(write, search::kMaintenanceBytes + 2, 1, 1, 2);
  top->addLayout(grid);

  auto* notes = new QVBoxLayout;
  for (const char* t :
       {"修正するところだけ、修正データを指定ください。「データ書替」ボタンをクリックしたときに、表示されている１０バイトのみを更新します。",
        "ＤＦを更新するときは、本ソフトのクローズ前に「上書き保存」メニューを実行ください。",
        "外と表示されているデータはファイルの範囲外で、修正できません。修正データは無視されます。"}) {
    QLabel* l = WrappedLabel(QString::fromUtf8(t), this);
    l->setFixedWidth(220);
    notes->addWidget(l);
  }
  notes->addStretch();
  top->addLayout(notes);
  // The window takes its size from the layout and cannot be resized.
  top->setSizeConstraint(QLayout::SetFixedSize);

  // From the last new value Tab or Enter goes back to the address. The window's own filter
  // is installed after the chain's, so it reads the address before the focus moves on.
  new platform::EditChain(order, nullptr, this);
  address->installEventFilter(this);
  connect(write, &QPushButton::clicked, this, &ByteEditorWindow::WriteValues);
  // Edits, undo and redo from anywhere, and new data, show at once.
  connect(&doc_, &document::DocumentBuffer::Changed, this, &ByteEditorWindow::ShowCurrentBytes);
  connect(&doc_, &document::DocumentBuffer::Loaded, this, &ByteEditorWindow::ShowCurrentBytes);

  move(550, 100);
  // Each opening shows address 0 and stores 0 in the caller's Offset.
  start_ = 0;
  address->setText(QStringLiteral("0"));
  ClearNewValues();
  ShowCurrentBytes();
  address->setFocus(Qt::OtherFocusReason);
  address->selectAll();
}

bool ByteEditorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == address_ && event->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(event)->key();
    if (k == Qt::Key_Tab || k == Qt::Key_Return || k == Qt::Key_Enter) EnterAddress();
  }
  // Returning false lets the key go on to the edit chain, so the focus still moves.
  return false;
}

void ByteEditorWindow::ReadAddress() {
  // ShowAddress writes back the text for the address this produced, so the edit shows the address
  // actually used.
  start_ = search::ReadMaintenanceAddress(Sjis(address_->text()));
}

void ByteEditorWindow::ShowAddress() {
  address_->setText(Q(search::MaintenanceAddressText(start_)));
}

void ByteEditorWindow::ShowCurrentBytes() {
  range_->setText(Q(search::MaintenanceRangeText(doc_.Length())));
  // The ten bytes from the start, as many as the data has there: the rest read 外.
  const std::vector<std::uint8_t> shown = doc_.ReadRange(start_, search::kMaintenanceBytes);
  // Fewer than ten bytes come back near the end of the data, and CurrentByteTexts fills the
  // missing places with 外.
  const auto texts = search::CurrentByteTexts(shown, 0);
  for (int i = 0; i < search::kMaintenanceBytes; ++i)
    current_[static_cast<std::size_t>(i)]->setText(Q(texts[static_cast<std::size_t>(i)]));
}

void ByteEditorWindow::ClearNewValues() {
  for (int i = 0; i < search::kMaintenanceBytes; ++i)
    newValues_[static_cast<std::size_t>(i)]->setText(QStringLiteral("  "));
}

void ByteEditorWindow::EnterAddress() {
  ReadAddress();
  ShowAddress();
  ShowCurrentBytes();
}

void ByteEditorWindow::Scroll(search::AddressBar bar, search::ScrollStep step) {
  // Reading first makes an address typed but not yet entered the base of the step.
  ReadAddress();
  start_ = search::ScrollMaintenanceAddress(start_, doc_.Length(), bar, step);
  // For Other the start still changes, but nothing is redrawn and the typed values are kept.
  if (step == search::ScrollStep::Other) return;
  ShowCurrentBytes();
  ShowAddress();
  // Clearing keeps values typed for the old address from being written at the new one.
  ClearNewValues();
}

void ByteEditorWindow::WriteValues() {
  // The document records each byte's old value, so the write is undone as one step.
  const document::Offset length = doc_.Length();
  std::vector<document::ByteWrite> writes;
  for (int i = 0; i < search::kMaintenanceBytes; ++i) {
    // For example, with length 5 and start 3: i=0 writes 3, i=1 writes 4, and from i=2 (3 >= 3)
    // each byte is skipped. Comparing against length - i avoids forming start + i.
    if (start_ >= length - i) continue;  // 外: never written (and start + i never overflows)
    const document::Offset pos = start_ + i;
    if (const auto v = search::ReadMaintenanceValue(Sjis(newValues_[static_cast<std::size_t>(i)]->text())))
      writes.push_back({pos, *v});
  }
  if (writes.empty()) return;
  // Offsets rise with i: the first and the last write bound what was asked for.
  if (doc_.WriteBytes(writes)) emit Written(writes.front().offset, writes.back().offset + 1);
}

void ByteEditorWindow::closeEvent(QCloseEvent* event) {
  // Closed is emitted before the close is accepted and the window is deleted.
  emit Closed();
  event->accept();
}

}  // namespace tyld::tools
