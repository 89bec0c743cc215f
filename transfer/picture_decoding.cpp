/*
 * Decodes picture bytes into a QImage while keeping its pixels at or under kMaxPictureBytes, which
 * is 64 MB at 4 bytes a pixel. A bitmap is checked twice: once against the size its header
 * declares before any pixel is read, and again against the image the reader actually produced. A
 * drawing has the pictures it carries measured before Qt SVG parses it, and is then painted into a
 * fixed transparent square. Each failure is a kCorruption whose reason phrase comes from
 * LargerThanAllowed or a short fixed text.
 */
#include "transfer/picture_decoding.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include "transfer/embedded_images.h"
#include "transfer/picture_raster.h"

namespace veltrano::transfer {
namespace {

// The limit is shown in MB: kMaxPictureBytes >> 20 gives 64, because the limit is 64 << 20.
std::string LargerThanAllowed(const std::string& what) {
  return "it is larger than " + std::to_string(kMaxPictureBytes >> 20) + " MB decoded (" + what + ")";
}

}  // namespace

Result<QImage> DecodeBitmap(std::string_view bytes, const char* format) {
  QBuffer buffer;
  buffer.setData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  const QSize size = reader.size();
  // The product is taken in double so width × height × 4 cannot overflow int. For example, 5000 ×
  // 4000 × 4 = 80,000,000 exceeds 67,108,864 and is refused before decoding. An invalid size,
  // which the reader could not tell, skips this test and is left to the check after reading.
  if (size.isValid() && static_cast<double>(size.width()) * size.height() * 4 > static_cast<double>(kMaxPictureBytes)) {
    return Status::Corruption(LargerThanAllowed(std::to_string(size.width()) + " x " + std::to_string(size.height())));
  }
  QImage image = reader.read();
  // A null image means the reader failed, and its own error text becomes the reason.
  if (image.isNull()) return Status::Corruption(reader.errorString().toStdString());
  // A header may understate what the reader made of the file.
  if (static_cast<uint64_t>(image.width()) * static_cast<uint64_t>(image.height()) * 4 > kMaxPictureBytes) {
    return Status::Corruption(LargerThanAllowed(std::to_string(image.width()) + " x " + std::to_string(image.height())));
  }
  return image;
}

Result<QImage> RasteriseDrawing(const QByteArray& svg) {
  // Measured before Qt SVG parses the drawing, which decodes them.
  const Result<uint64_t> embedded = EmbeddedImageBytes(svg);
  if (!embedded.ok()) return embedded.status();
  // The SVG text and its carried pictures share one limit, and a failure to measure them is passed
  // on unchanged.
  if (*embedded + static_cast<uint64_t>(svg.size()) > kMaxPictureBytes) {
    return Status::Corruption(LargerThanAllowed("its drawing and the pictures inside it"));
  }
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return Status::Corruption("its drawing is not valid");
  // Ignoring the aspect ratio stretches any drawing to fill the whole square.
  renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
  QImage image(kDrawingRasterSide, kDrawingRasterSide, QImage::Format_ARGB32_Premultiplied);
  // A null image here means the 709 × 709 buffer could not be allocated.
  if (image.isNull()) return Status::Corruption("its drawing cannot be drawn");
  // A new QImage's memory is not initialised, so it is filled first, leaving uncovered areas
  // transparent.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  renderer.render(&painter, QRectF(0, 0, kDrawingRasterSide, kDrawingRasterSide));
  // Painting is finished before the image is returned.
  painter.end();
  return image;
}

}  // namespace veltrano::transfer
