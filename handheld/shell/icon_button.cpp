/*
 * Draws the icon's bitmap centred inside a one-pixel frame and turns input into two kinds of
 * report. A left press released inside the button without a recognised hold posts STN_CLICKED. A
 * recognised hold posts WM_READER_TAG to the button itself, whose handler then sends
 * kHoldActivateCode to the owner.
 */
#include "handheld/shell/icon_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "handheld/shell/hold_notify_wnd.h"

namespace veltrano::trugo {

namespace ui = veltrano::ui;

IconButton::IconButton(QWidget* parent) : Control(parent) {
  EnableHoldGesture(true);
  setFocusPolicy(Qt::NoFocus);
}

void IconButton::SetBitmap(const QPixmap& bitmap) {
  bitmap_ = bitmap;
  update();
}

void IconButton::OnHoldGesture(QPoint) { PostMessage(ui::WM_READER_TAG, 0, 0); }

ui::LRESULT IconButton::OnMessage(std::uint32_t message, ui::WPARAM, ui::LPARAM) {
  if (message == ui::WM_READER_TAG) SendNotify(kHoldActivateCode);
  return 0;
}

void IconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  if (!bitmap_.isNull()) {
    painter.drawPixmap((width() - bitmap_.width()) / 2, (height() - bitmap_.height()) / 2, bitmap_);
  }
}

void IconButton::mousePressEvent(QMouseEvent* event) {
  tap_x_ = event->position().toPoint().x();
  tap_y_ = event->position().toPoint().y();
  pressed_ = event->button() == Qt::LeftButton;
}

void IconButton::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the rect, after a hold, or without a left press is no tap.
  const bool tap = pressed_ && !HoldRecognized() && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (tap) PostCommand(ui::STN_CLICKED);
}

}  // namespace veltrano::trugo
