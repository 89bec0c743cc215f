/*
 * Draws the spin control as two stacked bevelled halves with arrows, and turns a left press into a
 * step: the upper half steps +1 and the lower half -1. Each step is first offered to the dialog as
 * UDN_DELTAPOS. A step that is accepted is clamped into the range and, when the buddy-int flag is
 * set, written into the buddy edit.
 */
#include "platform/ui/up_down_control.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace veltrano::ui {

// No focus, so tapping the arrows leaves the focus in the edit.
UpDownControl::UpDownControl(QWidget* parent) : Control(parent) { setFocusPolicy(Qt::NoFocus); }

// Stored as given, even when minimum exceeds maximum; Step puts them in order.
void UpDownControl::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
}

void UpDownControl::SetPos(int pos) {
  pos_ = pos;
  if (set_buddy_int_) {
    // Only a QLineEdit buddy gets the number; any other buddy is left as it is.
    if (auto* edit = dynamic_cast<QLineEdit*>(buddy_)) edit->setText(QString::number(pos_));
  }
}

void UpDownControl::Step(int delta) {
  UpDownNotify notify;
  notify.code = UDN_DELTAPOS;
  notify.iPos = pos_;
  notify.iDelta = delta;
  if (SendNotify(notify) != 0) return;  // the dialog refused the step
  // A reversed range still clamps: SetRange(10, 0) with pos 0 and delta -1 gives low 0 and high
  // 10, and the position stays 0.
  const int low = std::min(minimum_, maximum_);
  const int high = std::max(minimum_, maximum_);
  SetPos(std::clamp(pos_ + delta, low, high));
}

void UpDownControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // With an odd height the lower half gets the extra row: at height 21 the upper half is 10 rows
  // and the lower half 11.
  const int half = height() / 2;
  const QRect up(0, 0, width(), half);
  const QRect down(0, half, width(), height() - half);
  for (const QRect& r : {up, down}) {
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = r;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
  }
  QStyleOption arrow;
  arrow.initFrom(this);
  arrow.rect = up.adjusted(2, 2, -2, -2);
  style()->drawPrimitive(QStyle::PE_IndicatorArrowUp, &arrow, &painter, this);
  arrow.rect = down.adjusted(2, 2, -2, -2);
  style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

void UpDownControl::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled() || event->button() != Qt::LeftButton) return;
  // A press exactly on the middle row (y == height / 2) counts as the lower half and steps -1.
  Step(event->position().y() < height() / 2 ? 1 : -1);
}

}  // namespace veltrano::ui
