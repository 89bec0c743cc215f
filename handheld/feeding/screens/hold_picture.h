// A picture control of the feeding screens: draws its pixmap from the
// top-left corner and reports a tap-and-hold as GRIDN_ACTIVATE (-179) to its
// owner, keeping the point held (the station monitor's taps go by it).
#pragma once

#include <QPixmap>
#include <QPoint>

#include "platform/ui/control.h"

namespace veltrano::trugo {

inline constexpr int kPictureHoldCode = -179;

class HoldPicture : public veltrano::ui::Control {
 public:
  explicit HoldPicture(QWidget* parent = nullptr);

  void SetPixmap(const QPixmap& pixmap);
  const QPixmap& pixmap() const { return pixmap_; }
  // The point of the last tap-and-hold, in the picture's coordinates.
  QPoint held_point() const { return held_; }
  // What a tap-and-hold at `point` does (tests call it directly).
  void Hold(QPoint point);

 protected:
  void OnHoldGesture(QPoint point) override;
  veltrano::ui::LRESULT OnMessage(std::uint32_t message, veltrano::ui::WPARAM wParam,
                                  veltrano::ui::LPARAM lParam) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap pixmap_;
  QPoint held_;
};

}  // namespace veltrano::trugo
