#include "transfer/embedded_images.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QXmlStreamReader>

#include <algorithm>
#include <string>

namespace veltrano::transfer {
namespace {

constexpr QLatin1StringView kDataScheme("data:");
constexpr QLatin1StringView kBase64Marker("base64,");
// The bytes a pixel takes when the reader cannot tell the decoded format:
// the widest that Qt's readers of these kinds give (64-bit colour).
constexpr uint64_t kWidestPixelBytes = 8;
// Sums stop here, far above any limit and far from overflowing.
constexpr uint64_t kTooMany = uint64_t{1} << 62;

std::string Shortened(QStringView text) {
  constexpr qsizetype kShown = 80;
  return text.size() <= kShown ? text.toString().toStdString() : text.left(kShown).toString().toStdString() + "...";
}

// The data Qt SVG decodes for an <image> reference: the base64 text after
// "base64," of a data URI. Only references that every reader takes the same
// way are accepted (one "base64," marker), so what is measured here is what
// Qt SVG decodes.
Result<QByteArray> ImageData(QStringView reference) {
  if (!reference.startsWith(kDataScheme)) {
    return Status::Corruption("its drawing refers to the picture file \"" + Shortened(reference) + "\"");
  }
  const qsizetype marker = reference.indexOf(kBase64Marker);
  if (marker < 0 || reference.lastIndexOf(kBase64Marker) != marker) {
    return Status::Corruption("its drawing carries a picture that is not base64 data (\"" +
                              Shortened(reference) + "\")");
  }
  return QByteArray::fromBase64(reference.mid(marker + kBase64Marker.size()).toLatin1());
}

// What one embedded picture takes decoded, read from its header.
Result<uint64_t> DecodedBytes(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QByteArray format = reader.format();
  if (format.isEmpty()) return uint64_t{0};
  if (format != "png" && format != "jpeg") {
    return Status::Corruption("its drawing carries a picture of the kind \"" + format.toStdString() +
                              "\" (only PNG and JPEG are drawn)");
  }
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) {
    return Status::Corruption("its drawing carries a " + format.toStdString() + " picture without a size");
  }
  const QImage::Format decoded = reader.imageFormat();
  const uint64_t bits = decoded == QImage::Format_Invalid ? kWidestPixelBytes * 8
                                                          : QImage::toPixelFormat(decoded).bitsPerPixel();
  // QImage rows are padded to 32 bits.
  const uint64_t row = (static_cast<uint64_t>(size.width()) * bits + 31) / 32 * 4;
  const auto height = static_cast<uint64_t>(size.height());
  return row > kTooMany / height ? kTooMany : row * height;
}

}  // namespace

Result<uint64_t> EmbeddedImageBytes(const QByteArray& svg) {
  QXmlStreamReader xml(svg);
  uint64_t total = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1StringView("image")) continue;
    // Every reference counts, whatever its prefix: "xlink:href" is what Qt
    // SVG reads, a plain "href" what later SVG uses.
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
      if (attribute.name() != QLatin1StringView("href")) continue;
      const Result<QByteArray> data = ImageData(attribute.value());
      if (!data.ok()) return data.status();
      const Result<uint64_t> bytes = DecodedBytes(*data);
      if (!bytes.ok()) return bytes.status();
      total = std::min(kTooMany, total + *bytes);
    }
  }
  if (xml.hasError()) {
    return Status::Corruption("its drawing is not valid (" + xml.errorString().toStdString() + " at line " +
                              std::to_string(xml.lineNumber()) + ")");
  }
  return total;
}

}  // namespace veltrano::transfer
