/*
 * Detects a press-and-hold on a widget through an event filter. A left press starts a single-shot
 * timer; moving beyond the tolerance, releasing, hiding or a change of enabled state cancels it.
 * The timeout calls the callback with the press point.
 */
#include "platform/ui/tap_hold.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

namespace veltrano::ui {

// Parented to the widget, so it is deleted with it; the timer is the recognizer's own child.
TapHoldRecognizer::TapHoldRecognizer(QWidget* widget, std::function<void(QPoint)> on_hold)
    : QObject(widget), widget_(widget), on_hold_(std::move(on_hold)), timer_(new QTimer(this)) {
  timer_->setSingleShot(true);
  QObject::connect(timer_, &QTimer::timeout, this, [this] { Fire(); });
  widget_->installEventFilter(this);
}

bool TapHoldRecognizer::eventFilter(QObject* watched, QEvent* event) {
  if (watched != widget_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      press_point_ = mouse->position().toPoint();
      pending_ = true;
      recognized_ = false;
      timer_->start(hold_time_ms_);
      break;
    }
    case QEvent::MouseMove: {
      if (!pending_) break;
      const QPoint moved = static_cast<QMouseEvent*>(event)->position().toPoint() - press_point_;
      // Strictly greater: a move of exactly the tolerance keeps the hold pending.
      if (qAbs(moved.x()) > kHoldMoveTolerance || qAbs(moved.y()) > kHoldMoveTolerance) {
        pending_ = false;
        timer_->stop();
      }
      break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::Hide:
    case QEvent::EnabledChange:
      pending_ = false;
      timer_->stop();
      break;
    default:
      break;
  }
  // Events are only watched, never consumed, so the widget still sees every press and move.
  return false;
}

void TapHoldRecognizer::Fire() {
  if (!pending_) return;
  pending_ = false;
  recognized_ = true;
  on_hold_(press_point_);
}

}  // namespace veltrano::ui
