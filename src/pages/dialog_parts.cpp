/*
 * Builds the number fields and button rows that dialogs share, and reads their numbers back.
 * MakeIntEdit makes a right-aligned edit, and AddSpinRow sets it in a grid row between a label and
 * spin arrows. ReadInt and ReadWideInt parse its trimmed text; on failure they tell the user and
 * put the focus back on the field so it can be retyped. AddOkCancelRow ends a dialog with buttons
 * wired to accept and reject.
 */
#include "pages/dialog_parts.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

#include "platform/dialog_keys.h"
#include "platform/message_box.h"

namespace tyld::pages {

QLineEdit* MakeIntEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setAlignment(Qt::AlignRight);
  edit->setValidator(new QIntValidator(std::numeric_limits<int>::min(),
                                       std::numeric_limits<int>::max(), edit));
  // Wide enough for a minus sign and five digits, plus 12 pixels of margin.
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-00000")) + 12);
  return edit;
}

namespace {
// Returns nullopt so that ReadInt and ReadWideInt can both hand it back as their own failure,
// whatever their value type.
std::nullopt_t RefuseNumber(QWidget* owner, QLineEdit* edit) {
  platform::MessageBox(owner, QString::fromUtf8(kNotAnInteger), QStringLiteral("確認要求"));
  edit->setFocus(Qt::OtherFocusReason);
  edit->selectAll();
  return std::nullopt;
}
}  // namespace

std::optional<int> ReadInt(QWidget* owner, QLineEdit* edit) {
  bool ok = false;
  // Fails on empty text, on non-digits and on values outside int. Spaces around the number are
  // accepted.
  const int v = edit->text().trimmed().toInt(&ok);
  if (ok) return v;
  return RefuseNumber(owner, edit);
}

std::optional<qint64> ReadWideInt(QWidget* owner, QLineEdit* edit) {
  bool ok = false;
  const qint64 v = edit->text().trimmed().toLongLong(&ok);
  if (ok) return v;
  return RefuseNumber(owner, edit);
}

QLineEdit* AddSpinRow(QWidget* owner, QGridLayout* grid, int row, const QString& label,
                      const QString& name, qint64 min, qint64 max) {
  QLineEdit* edit = MakeIntEdit(owner);
  auto* spin = new platform::SpinArrows(edit, min, max, owner);
  spin->setFixedHeight(edit->sizeHint().height());
  grid->addWidget(new QLabel(label, owner), row, 0);
  grid->addWidget(edit, row, 1);
  grid->addWidget(spin, row, 2);
  edit->setObjectName(name);
  spin->setObjectName(name + QStringLiteral("Spin"));
  return edit;
}

void ShowInt(QLineEdit* edit, qint64 value) { edit->setText(QString::number(value)); }

OkCancel AddOkCancelRow(QDialog* dialog, QVBoxLayout* top, const QString& okText, const QString& cancelText) {
  auto* row = new QHBoxLayout;
  auto* ok = new QPushButton(okText, dialog);
  auto* cancel = new QPushButton(cancelText, dialog);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  top->addLayout(row);
  // Fixes the dialog at the size its layout asks for, so the user cannot resize it.
  top->setSizeConstraint(QLayout::SetFixedSize);
  ok->setObjectName(QStringLiteral("ok"));
  cancel->setObjectName(QStringLiteral("cancel"));
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return {ok, cancel};
}

}  // namespace tyld::pages
