/*
 * Converts between a QImage and the raster layout described in the header. EncodeRaster turns the
 * image into premultiplied RGBA8888 and appends the 12-byte header, then copies the pixels row by
 * row. RasterLength checks only the header, so a reader can learn how many bytes to expect before
 * the rest arrives. DecodeRaster reuses that check and then demands the exact length. It wraps the
 * bytes in a QImage without copying and hands ownership to the image through a cleanup callback.
 */
#include "transfer/picture_raster.h"

#include <cstring>
#include <memory>

namespace veltrano::transfer {
namespace {

constexpr char kRasterMagic[4] = {'V', 'R', 'A', 'S'};
// Premultiplied RGBA8888 keeps each pixel's bytes in memory as red, green, blue, alpha whatever
// the machine's byte order, which matches the layout.
constexpr QImage::Format kWireFormat = QImage::Format_RGBA8888_Premultiplied;

void PutU32(QByteArray& out, uint32_t value) {
  // The lowest byte is written first: 709 (0x2C5) becomes C5 02 00 00.
  for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((value >> shift) & 0xFF));
}

uint32_t GetU32(const char* at) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(at);
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// QImage calls this cleanup function when the last image sharing the buffer is released; it
// deletes the string that DecodeRaster allocated.
void FreeRaster(void* raster) { delete static_cast<std::string*>(raster); }

}  // namespace

QByteArray EncodeRaster(const QImage& image) {
  const QImage pixels = image.convertToFormat(kWireFormat);
  const auto row = static_cast<qsizetype>(pixels.width()) * 4;
  QByteArray out;
  out.reserve(static_cast<qsizetype>(kRasterHeaderBytes) + row * pixels.height());
  out.append(kRasterMagic, sizeof kRasterMagic);
  PutU32(out, static_cast<uint32_t>(pixels.width()));
  PutU32(out, static_cast<uint32_t>(pixels.height()));
  // Each row is copied as exactly width × 4 bytes, so the output holds no row padding whatever the
  // image's bytesPerLine is.
  for (int y = 0; y < pixels.height(); ++y) out.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), row);
  return out;
}

size_t RasterLength(const char* header) {
  if (std::memcmp(header, kRasterMagic, sizeof kRasterMagic) != 0) return 0;
  const uint64_t width = GetU32(header + 4);
  const uint64_t height = GetU32(header + 8);
  // Dividing rather than multiplying keeps the test free of overflow. For a height of 1024, the
  // width may be at most 64 MiB / 4 / 1024 = 16384. Zero sizes are refused first, which also rules
  // out dividing by zero.
  if (width == 0 || height == 0 || width > kMaxPictureBytes / 4 / height) return 0;
  return kRasterHeaderBytes + static_cast<size_t>(width * height * 4);
}

Result<QImage> DecodeRaster(std::string raster) {
  // RasterLength reads 12 bytes, so a shorter input is refused before it is called.
  if (raster.size() < kRasterHeaderBytes) return Status::Corruption("its conversion gave no picture");
  const size_t length = RasterLength(raster.data());
  if (length == 0) return Status::Corruption("its conversion gave no picture of at most 64 MB");
  if (raster.size() != length) return Status::Corruption("its conversion gave a picture of the wrong length");
  // These casts stay within int because RasterLength limited width × height × 4 to 64 MiB.
  const int width = static_cast<int>(GetU32(raster.data() + 4));
  const int height = static_cast<int>(GetU32(raster.data() + 8));
  // The pixels stay where they were read (4-byte aligned after the
  // 12-byte header) and go with the image.
  auto* held = new std::string(std::move(raster));
  auto* pixels = reinterpret_cast<uchar*>(held->data() + kRasterHeaderBytes);
  // The image borrows the string's bytes, and FreeRaster with `held` frees them when the image
  // goes. On the error paths above, `raster` is simply destroyed.
  return QImage(pixels, width, height, static_cast<qsizetype>(width) * 4, kWireFormat, FreeRaster, held);
}

}  // namespace veltrano::transfer
