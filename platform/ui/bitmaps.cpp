/*
 * Maps a bitmap number to its resource path, e.g. 7 to ":/veltrano/bitmaps/7.png", and loads it.
 */
#include "platform/ui/bitmaps.h"

namespace veltrano::ui {

QString BitmapResourcePath(int id) { return QStringLiteral(":/veltrano/bitmaps/%1.png").arg(id); }

QPixmap LoadBitmap(int id) { return QPixmap(BitmapResourcePath(id)); }

}  // namespace veltrano::ui
