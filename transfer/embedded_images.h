// The raster pictures inside a letterhead drawing (the SVG text of a
// converted metafile). Qt SVG decodes every <image> of a drawing while it
// parses it, and an enhanced metafile of a few kilobytes can carry PNG
// pictures thousands of pixels square (the metafile library passes PNG and
// JPEG data through undecoded), so the converter program measures them from
// their headers before it lets Qt SVG parse the drawing. What a header does
// not tell (text chunks, scans, data after the pixels) is bounded by the
// converter's own memory and CPU limits.
#pragma once

#include <QByteArray>

#include <cstdint>

#include "platform/base/status.h"

namespace veltrano::transfer {

// The bytes that the pictures of `svg` take once decoded, each counted on
// its own as Qt SVG decodes it. kCorruption (the reason a phrase like "its
// drawing ...") for a drawing that is not well-formed XML and for an
// <image> the server cannot measure without decoding it: one that names a
// file instead of carrying its data, or carries base64 data that is no PNG
// or JPEG picture with a size in its header. Data that no image reader
// recognises is not decoded by Qt SVG either and counts nothing.
Result<uint64_t> EmbeddedImageBytes(const QByteArray& svg);

}  // namespace veltrano::transfer
