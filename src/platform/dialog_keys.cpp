/*
 * Implements the dialog keyboard rule and the spin arrows. EditChain installs itself as the event
 * filter of each listed edit when it is built, and it then moves focus along that list and selects
 * the text of whichever edit gains focus. SpinArrows keeps no number of its own: each arrow click
 * reads the integer in its edit, steps it within the bounds, writes it back and reports the result
 * through Stepped.
 */
#include "platform/dialog_keys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>

namespace tyld::platform {

EditChain::EditChain(QVector<QLineEdit*> edits, QAbstractButton* okButton, QObject* parent)
    : QObject(parent), edits_(std::move(edits)), ok_(okButton) {
  for (QLineEdit* e : edits_) e->installEventFilter(this);
}

void EditChain::FocusIndex(int index) {
  if (index < 0 || index >= edits_.size()) return;
  edits_[index]->setFocus(Qt::TabFocusReason);
  edits_[index]->selectAll();
}

bool EditChain::eventFilter(QObject* watched, QEvent* event) {
  // Compared as objects: the watched one may be any object (even one being destroyed).
  const auto it = std::find_if(edits_.cbegin(), edits_.cend(),
                               [watched](const QLineEdit* e) { return static_cast<const QObject*>(e) == watched; });
  // An event from an object that is not in the list gets index -1 and passes through untouched.
  const int index = it == edits_.cend() ? -1 : static_cast<int>(it - edits_.cbegin());
  if (index < 0) return false;
  if (event->type() == QEvent::FocusIn) {
    QPointer<QLineEdit> edit = edits_[index];
    // Select after the focus change settles, or a mouse click would undo the selection.
    QTimer::singleShot(0, edit, [edit] {
      if (edit) edit->selectAll();
    });
    return false;
  }
  // A navigation key arrives twice, first as ShortcutOverride and then as KeyPress. Accepting the
  // override keeps shortcuts from taking the key, and the focus moves only on the KeyPress.
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const int k = key->key();
  const bool next = k == Qt::Key_Tab || k == Qt::Key_Return || k == Qt::Key_Enter;
  if (!next && k != Qt::Key_Up && k != Qt::Key_Down) return false;
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();  // keep Enter from reaching the default button
    return true;
  }
  // Example with three edits: Tab in edit 2 goes to the OK button, or back to edit 0 when there is
  // no button. Up in edit 0 stays at edit 0, and Down in edit 2 stays at edit 2.
  if (next) {
    if (index + 1 < edits_.size()) {
      FocusIndex(index + 1);
    } else if (ok_) {
      ok_->setFocus(Qt::TabFocusReason);
    } else {
      FocusIndex(0);
    }
  } else if (k == Qt::Key_Up) {
    FocusIndex(std::max(0, index - 1));
  } else {
    FocusIndex(std::min(static_cast<int>(edits_.size()) - 1, index + 1));
  }
  return true;
}

SpinArrows::SpinArrows(QLineEdit* edit, qint64 min, qint64 max, QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), edit_(edit), min_(min), max_(max) {
  // The range -1..1 around 0 leaves room for one step either way. Resetting the value to 0 after
  // every action means the edit's text, not the bar, holds the number.
  setRange(-1, 1);
  setValue(0);
  setPageStep(1);
  setFixedWidth(16);
  connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
    if (action == QAbstractSlider::SliderSingleStepSub) Step(+1);       // up arrow
    else if (action == QAbstractSlider::SliderSingleStepAdd) Step(-1);  // down arrow
    // The reset is deferred because the slider applies the action's value change only after
    // actionTriggered has returned.
    QTimer::singleShot(0, this, [this] { setValue(0); });
  });
}

void SpinArrows::SetBounds(qint64 min, qint64 max) {
  min_ = min;
  max_ = max;
}

void SpinArrows::Step(int delta) {
  bool ok = false;
  // Text that does not parse counts as 0. The upper bound max(min_, max_) pins an inverted pair to
  // min_. Example: min 1, max 0, text "5", up arrow gives clamp(6, 1, 1) = 1.
  qint64 v = edit_->text().trimmed().toLongLong(&ok);
  if (!ok) v = 0;
  v = std::clamp(v + delta, min_, std::max(min_, max_));
  edit_->setText(QString::number(v));
  emit Stepped(v);
}

}  // namespace tyld::platform
