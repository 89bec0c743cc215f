// What the picture converter (veltftp-metafile) hands the report server: a
// plain raster, never anything the server would still have to decode. The
// converter decodes every letterhead kind under its own limits and writes
//
//   bytes 0-3   "VRAS"
//   bytes 4-7   width in pixels, uint32 little-endian
//   bytes 8-11  height in pixels, uint32 little-endian
//   then        height rows of width pixels, each 4 bytes: red, green,
//               blue, alpha, the colours premultiplied by alpha
//
// The server only checks the sizes and draws the pixels.
#pragma once

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/status.h"

namespace veltrano::transfer {

// The most pixel bytes one letterhead may take.
inline constexpr uint64_t kMaxPictureBytes = uint64_t{64} << 20;
inline constexpr size_t kRasterHeaderBytes = 12;
// The longest raster the converter may write.
inline constexpr size_t kMaxRasterBytes = kRasterHeaderBytes + static_cast<size_t>(kMaxPictureBytes);
// A drawing (a metafile) is rasterised to a square of this many pixels: the
// 3 cm square a letterhead draws it in, at 600 dots per inch.
inline constexpr int kDrawingRasterSide = 709;

// The raster of `image`, in the layout above.
QByteArray EncodeRaster(const QImage& image);

// The declared pixel size of a raster's first kRasterHeaderBytes bytes:
// the whole raster's length, or 0 when the header is not a raster's or
// declares more than kMaxPictureBytes of pixels.
size_t RasterLength(const char* header);

// The picture of `raster` (which it takes over, without copying the
// pixels); kCorruption unless it is exactly one raster in the layout above
// of at most kMaxPictureBytes of pixels.
Result<QImage> DecodeRaster(std::string raster);

}  // namespace veltrano::transfer
