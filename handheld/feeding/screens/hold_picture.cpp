#include "handheld/feeding/screens/hold_picture.h"

#include <QPainter>

#include "platform/ui/window_messages.h"

namespace veltrano::trugo {

namespace ui = veltrano::ui;

namespace {
// Posted to the picture itself so that the gesture has ended before the
// owner runs a message box or a screen in its handler.
constexpr std::uint32_t kHoldDelivered = ui::WM_USER + 0x300;
}  // namespace

HoldPicture::HoldPicture(QWidget* parent) : Control(parent) {
  EnableHoldGesture(true);
  setFocusPolicy(Qt::NoFocus);
}

void HoldPicture::SetPixmap(const QPixmap& pixmap) {
  pixmap_ = pixmap;
  update();
}

void HoldPicture::Hold(QPoint point) {
  held_ = point;
  SendNotify(kPictureHoldCode);
}

void HoldPicture::OnHoldGesture(QPoint point) {
  held_ = point;
  PostMessage(kHoldDelivered, 0, 0);
}

ui::LRESULT HoldPicture::OnMessage(std::uint32_t message, ui::WPARAM, ui::LPARAM) {
  if (message == kHoldDelivered) SendNotify(kPictureHoldCode);
  return 0;
}

void HoldPicture::paintEvent(QPaintEvent*) {
  if (pixmap_.isNull()) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, pixmap_);
}

}  // namespace veltrano::trugo
