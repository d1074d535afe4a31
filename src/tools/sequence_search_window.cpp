/*
 * A modeless dialog that edits the byte pattern and length held in a search::SequenceSearchState,
 * which it holds by reference, and shows that state's results. Search reads every pattern edit and
 * the length, and lets ConfirmSequenceSearch either refuse with a notice or accept; only after
 * acceptance does it emit SearchRequested. The caller reports progress through ShowSearching and
 * ShowSearchEnded and fills the list through RefreshList. Picking a list entry emits JumpRequested
 * with that result's address and the pattern length, and WriteResults saves the result text
 * through SaveBytes. While a search runs, Escape emits StopRequested instead of closing.
 */
#include "tools/sequence_search_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialog_keys.h"
#include "tools/dialog_support.h"
#include "tools/save_data.h"
#include "search/hex_text.h"

namespace tyld::tools {
namespace {
// The base title, which ShowSearching and ShowSearchEnded extend or restore.
QString WindowTitle() { return QStringLiteral("バイト列サーチ"); }
}  // namespace

SequenceSearchWindow::SequenceSearchWindow(search::SequenceSearchState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(WindowTitle());
  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel(QStringLiteral("サーチバイト列データ（16進表記）\n大小文字区別なし"), this));
  auto* bytes = new QGridLayout;
  QVector<QLineEdit*> order;
  // One two-character hex edit per pattern byte, prefilled from the state; byte i takes grid
  // column i*2 and its H label takes i*2+1, so byte 3 sits at columns 6 and 7.
  for (int i = 0; i < search::kPatternBytes; ++i) {
    auto* edit = new QLineEdit(Q(search::HexByteText(state_.PatternByte[static_cast<std::size_t>(i)])), this);
    MakeHexEdit(edit, 2, false);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFixedWidth(36);
    edit->setObjectName(QStringLiteral("patternByte%1").arg(i));
    pattern_[static_cast<std::size_t>(i)] = edit;
    // The order vector is the Tab and Enter chain: the pattern bytes first, then the count.
    order << edit;
    bytes->addWidget(edit, 0, i * 2);
    bytes->addWidget(new QLabel(QStringLiteral("H"), this), 0, i * 2 + 1);
  }
  top->addLayout(bytes);

  auto* countRow = new QHBoxLayout;
  countRow->addWidget(new QLabel(QStringLiteral("サーチバイト数"), this));
  QLineEdit* count = pages::MakeIntEdit(this);
  count->setFixedWidth(40);
  pages::ShowInt(count, state_.PatternLength);
  // The arrows bound the count from 1 to kPatternBytes, but a typed value is still checked in
  // Search by ConfirmSequenceSearch.
  auto* spin = new platform::SpinArrows(count, 1, search::kPatternBytes, this);
  count->setObjectName(QStringLiteral("patternLength"));
  spin->setObjectName(QStringLiteral("patternLengthSpin"));
  length_ = count;
  order << count;
  countRow->addWidget(count);
  countRow->addWidget(spin);
  auto* search = new QPushButton(QStringLiteral("サーチ"), this);
  search->setAutoDefault(false);
  search->setObjectName(QStringLiteral("search"));
  countRow->addWidget(search);
  countRow->addStretch();
  top->addLayout(countRow);

  auto* resultRow = new QHBoxLayout;
  auto* resultCount = new QLabel(this);
  resultCount->setMinimumWidth(30);
  resultCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* list = new QComboBox(this);
  list->setMinimumContentsLength(22);
  auto* output = new QPushButton(QStringLiteral("DF\n出力"), this);
  output->setAutoDefault(false);
  resultCount->setObjectName(QStringLiteral("resultCount"));
  list->setObjectName(QStringLiteral("results"));
  output->setObjectName(QStringLiteral("writeResults"));
  // Kept so RefreshList can rebuild the count and the list without searching the layout.
  resultCount_ = resultCount;
  results_ = list;
  resultRow->addWidget(new QLabel(QStringLiteral("サーチ結果"), this));
  resultRow->addWidget(resultCount);
  resultRow->addWidget(new QLabel(QStringLiteral("組"), this));
  resultRow->addWidget(list);
  resultRow->addWidget(output);
  top->addLayout(resultRow);
  auto* note = new QLabel(QStringLiteral("前づめでサーチバイト列を指定バイト数だけ定義ください。指定バイト列をサーチします。"
                                         "サーチされたバイト列は紫色表示されます。"),
                          this);
  note->setWordWrap(true);
  note->setFixedWidth(420);
  top->addWidget(note);
  top->setSizeConstraint(QLayout::SetFixedSize);

  // No OK button: Tab or Enter in the byte count goes back to the first byte.
  new platform::EditChain(order, nullptr, this);
  connect(search, &QPushButton::clicked, this, &SequenceSearchWindow::Search);
  connect(output, &QPushButton::clicked, this, &SequenceSearchWindow::WriteResults);
  // activated: the user's choice only, not the selection RefreshList makes.
  connect(list, &QComboBox::activated, this, [this](int index) {
    // The list changes only in RefreshList, so the index is checked against the state's current
    // result count before that state is read.
    if (index < 0 || index >= state_.ResultCount()) return;
    emit JumpRequested(static_cast<qint64>(state_.ResultAddress[static_cast<std::size_t>(index)]),
                       state_.PatternLength);
  });
  move(500, 100);
  // Focus goes to the first pattern byte with its text selected, so typing replaces the prefilled
  // value.
  order.front()->setFocus(Qt::OtherFocusReason);
  order.front()->selectAll();
}

void SequenceSearchWindow::Search() {
  search::SequenceSearchRequest request;
  for (int i = 0; i < search::kPatternBytes; ++i)
    request.text[static_cast<std::size_t>(i)] = Sjis(pattern_[static_cast<std::size_t>(i)]->text());
  bool number = false;
  // Surrounding spaces are trimmed, so " 4 " gives 4, while "x" sets number to false.
  const int count = length_->text().trimmed().toInt(&number);
  request.count = number ? count : 0;  // not a number: refused like 0
  // A refusal is shown as a message box and no search is requested.
  if (const std::optional<search::Notice> refused = search::ConfirmSequenceSearch(request, state_)) {
    ShowNotice(this, *refused);
    return;
  }
  emit SearchRequested();
}

void SequenceSearchWindow::RefreshList() {
  resultCount_->setText(QString::number(state_.ResultCount()));
  QComboBox* list = results_;
  list->clear();
  for (int i = 0; i < state_.ResultCount(); ++i)
    list->addItem(Q(search::ResultListLine(i, state_.ResultAddress[static_cast<std::size_t>(i)])));
  // An empty list is left with no selection; selecting the first entry here does not emit
  // activated, so no jump follows a refresh.
  if (list->count() > 0) list->setCurrentIndex(0);
}

void SequenceSearchWindow::WriteResults() {
  const QString path = AskSaveFileName(
      this, {QStringLiteral("名前を付けて保存"), QString(),
             {QStringLiteral("txt (*.txt)"), QStringLiteral("All Files (*)")}, QStringLiteral("txt")});
  // An empty path means the file dialog was cancelled.
  if (path.isEmpty()) return;
  // Planned as the data's save is: links, hard links and new names are handled the same.
  const std::string text = search::ResultFileText(state_);
  const SaveOutcome saved =
      SaveBytes(this, {path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, std::nullopt, true});
  // The user answered No to a question, so nothing was written and nothing more is shown.
  if (saved.asked) return;
  if (saved.result.ok) {
    ShowNotice(this, search::kResultFileWritten);
  } else {
    // The error text from the write is appended to the notice's own text.
    ShowNotice(this, {search::kResultFileOpenFailed.text + "\n" + saved.result.error, search::kResultFileOpenFailed.caption});
  }
}

void SequenceSearchWindow::ShowSearching(int percent) {
  // Read by reject to decide between stopping the search and closing the window.
  searching_ = true;
  setWindowTitle(WindowTitle() + QStringLiteral("　サーチ中 %1%").arg(percent));
}

void SequenceSearchWindow::ShowSearchEnded(bool stopped) {
  searching_ = false;
  setWindowTitle(stopped ? WindowTitle() + QStringLiteral("　中止しました") : WindowTitle());
}

void SequenceSearchWindow::reject() {
  // While searching, Escape asks the caller to stop and leaves the window open; searching_ is
  // cleared only by ShowSearchEnded.
  if (searching_) {
    emit StopRequested();
    return;
  }
  close();
}

void SequenceSearchWindow::closeEvent(QCloseEvent* event) {
  // As in the position calculator, WA_DeleteOnClose deletes the window after this accept.
  emit Closed();
  event->accept();
}

}  // namespace tyld::tools
