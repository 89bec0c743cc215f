// Bitmap resources by number. The handheld's bitmaps are PNG files in a Qt
// resource, at ":/veltrano/bitmaps/<id>.png".
#pragma once

#include <QPixmap>
#include <QString>

namespace veltrano::ui {

QString BitmapResourcePath(int id);
// The bitmap, or a null pixmap when the program has none of that number.
QPixmap LoadBitmap(int id);

}  // namespace veltrano::ui
