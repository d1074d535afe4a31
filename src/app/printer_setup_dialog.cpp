/*
 * Builds the set-up form from the given values and hands the chosen ones back through Values().
 * The printer box starts with the PDF entry, whose item data is empty, followed by each system
 * printer with its name as data. The paper box is refilled through paperOf_ for whichever printer
 * is current, and sizes_ holds the list it shows, so a box index maps back to a QPageSize. The
 * orientation radios concern only the screen named in the title.
 */
#include "app/printer_setup_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tyld::app {

PrinterSetupDialog::PrinterSetupDialog(const QString& screenName, const PrinterSetupValues& values,
                                       const QStringList& printers, PaperSizes paperOf, QWidget* parent)
    : QDialog(parent), paperOf_(std::move(paperOf)) {
  setWindowTitle(QStringLiteral("プリンタの設定 - %1").arg(screenName));
  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  top->addLayout(form);

  printer_ = new QComboBox(this);
  printer_->setObjectName(QStringLiteral("printer"));
  printer_->addItem(QString::fromUtf8(kPdfPrinterEntry), QString());
  for (const QString& name : printers) printer_->addItem(name, name);
  // A printer that is not in the list falls back to index 0, the PDF entry.
  const int at = printer_->findData(values.printer);
  printer_->setCurrentIndex(at >= 0 ? at : 0);
  form->addRow(QStringLiteral("プリンタ名(&N):"), printer_);

  paper_ = new QComboBox(this);
  paper_->setObjectName(QStringLiteral("paper"));
  form->addRow(QStringLiteral("用紙サイズ(&Z):"), paper_);
  FillPaper(values.paper);
  // Connected only after paper_ exists and has its first fill, so the setCurrentIndex above cannot
  // reach a null paper box. The lambda reads the current paper from the old sizes_ before
  // FillPaper replaces the list, so switching printers keeps that paper when the new printer has
  // an equivalent size.
  connect(printer_, &QComboBox::currentIndexChanged, this,
          [this] { FillPaper(paper_->currentIndex() >= 0 ? sizes_.value(paper_->currentIndex()) : QPageSize()); });

  // The orientation belongs to the screen the dialog was opened for; the other keeps its own.
  auto* direction = new QGroupBox(QStringLiteral("%1の印刷の向き").arg(screenName), this);
  auto* row = new QHBoxLayout(direction);
  portrait_ = new QRadioButton(QStringLiteral("縦(&P)"), direction);
  portrait_->setObjectName(QStringLiteral("portrait"));
  landscape_ = new QRadioButton(QStringLiteral("横(&L)"), direction);
  landscape_->setObjectName(QStringLiteral("landscape"));
  row->addWidget(portrait_);
  row->addWidget(landscape_);
  row->addStretch();
  (values.orientation == settings::Orientation::Landscape ? landscape_ : portrait_)->setChecked(true);
  top->addWidget(direction);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("ok"));
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(buttons);
  setMinimumWidth(360);
}

void PrinterSetupDialog::FillPaper(const QPageSize& keep) {
  sizes_ = paperOf_(printer_->currentData().toString());
  paper_->clear();
  int chosen = -1;
  for (int i = 0; i < sizes_.size(); ++i) {
    paper_->addItem(sizes_[i].name());
    if (chosen < 0 && keep.isValid() && sizes_[i].isEquivalentTo(keep)) chosen = i;
  }
  // A paper the printer does not have: its A4, else its first.
  if (chosen < 0)
    for (int i = 0; i < sizes_.size() && chosen < 0; ++i)
      if (sizes_[i].id() == QPageSize::A4) chosen = i;
  // Example: keep is Letter and the new printer lists A5, A4, B5; nothing matches, so A4 at index
  // 1 is chosen. An empty list leaves the box with no selection.
  paper_->setCurrentIndex(chosen >= 0 ? chosen : (sizes_.isEmpty() ? -1 : 0));
}

PrinterSetupValues PrinterSetupDialog::Values() const {
  PrinterSetupValues v;
  v.printer = printer_->currentData().toString();
  // With no selection the index is -1, and value() then gives a default, invalid QPageSize.
  v.paper = sizes_.value(paper_->currentIndex());
  v.orientation = landscape_->isChecked() ? settings::Orientation::Landscape : settings::Orientation::Portrait;
  return v;
}

}  // namespace tyld::app
