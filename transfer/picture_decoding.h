// Decoding a letterhead picture into pixels: the work of the picture
// converter program (veltftp-metafile), done there under its memory and CPU
// limits because what a picture file holds decides what decoding it costs
// (text chunks of a PNG that inflate to gigabytes, a JPEG of thousands of
// scans, a drawing that repeats one shape millions of times). The server
// links none of this; it gets the pixels (picture_raster.h).
#pragma once

#include <QByteArray>
#include <QImage>

#include <string_view>

#include "platform/base/status.h"

namespace veltrano::transfer {

// A bitmap or icon file (`format` "bmp" or "ico") as pixels; kCorruption
// when its reader refuses it or its header declares more than 64 MB of
// pixels (the reason a phrase like "it is larger than ...").
Result<QImage> DecodeBitmap(std::string_view bytes, const char* format);

// The SVG text of a converted metafile drawn into a transparent square of
// kDrawingRasterSide pixels, stretched to fill it. kCorruption (the reason
// a phrase like "its drawing ...") for a drawing that is not valid, that
// names a picture file, or whose text and carried pictures together decode
// to more than 64 MB. Needs a QGuiApplication for the fonts of its texts.
Result<QImage> RasteriseDrawing(const QByteArray& svg);

}  // namespace veltrano::transfer
