/*
 * Cuts a horizontal bitmap strip into equal-width images, makes the mask colour transparent in
 * each, and returns them by index.
 */
#include "platform/ui/image_list.h"

#include <QBitmap>

namespace veltrano::ui {

ImageList ImageList::FromStrip(const QPixmap& strip, int image_width, QColor mask) {
  ImageList list;
  list.image_width_ = image_width;
  if (strip.isNull() || image_width <= 0) return list;
  // Integer division drops a partial image at the right end: a 100-pixel strip cut at width 16
  // gives 6 images.
  const int count = strip.width() / image_width;
  for (int i = 0; i < count; ++i) {
    QPixmap image = strip.copy(i * image_width, 0, image_width, strip.height());
    image.setMask(image.createMaskFromColor(mask, Qt::MaskInColor));
    list.images_.push_back(image);
  }
  return list;
}

QPixmap ImageList::image(int index) const {
  if (index < 0 || index >= count()) return QPixmap();
  return images_[static_cast<size_t>(index)];
}

}  // namespace veltrano::ui
