// An image list: a bitmap strip cut into images of one width, with a mask
// colour that becomes transparent (white for the command bars).
#pragma once

#include <QColor>
#include <QPixmap>
#include <vector>

namespace veltrano::ui {

class ImageList {
 public:
  ImageList() = default;
  // Cuts `strip` into floor(width / image_width) images, left to right.
  static ImageList FromStrip(const QPixmap& strip, int image_width, QColor mask = QColor(255, 255, 255));

  int count() const { return static_cast<int>(images_.size()); }
  int image_width() const { return image_width_; }
  // The image at `index`, or a null pixmap outside the list.
  QPixmap image(int index) const;

 private:
  std::vector<QPixmap> images_;
  int image_width_ = 0;
};

}  // namespace veltrano::ui
