// A bitmap cell that reports a tap as its WM_COMMAND (STN_CLICKED) and a
// tap-and-hold as GRIDN_ACTIVATE (-179) to its owner: the icon cells of the
// main menu and of the station screens. The hold notification is posted to
// the icon itself first, so that it leaves the gesture handling before the
// owner opens a modal screen in its handler. It keeps the last press point.
#pragma once

#include <QPixmap>

#include "platform/ui/control.h"

namespace veltrano::trugo {

class IconButton : public veltrano::ui::Control {
 public:
  explicit IconButton(QWidget* parent = nullptr);

  void SetBitmap(const QPixmap& bitmap);
  const QPixmap& bitmap() const { return bitmap_; }

  // The last press point in the icon's own coordinates.
  int tap_x() const { return tap_x_; }
  int tap_y() const { return tap_y_; }

 protected:
  void OnHoldGesture(QPoint point) override;
  veltrano::ui::LRESULT OnMessage(std::uint32_t message, veltrano::ui::WPARAM wParam,
                                  veltrano::ui::LPARAM lParam) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPixmap bitmap_;
  int tap_x_ = 0;
  int tap_y_ = 0;
  bool pressed_ = false;
};

}  // namespace veltrano::trugo
