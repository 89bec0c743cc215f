/*
 * Loads the station bitmap with checks and draws the monitor's signal marks on it. ParseBmpHeader
 * reads the size and depth from the first 30 bytes. LoadStationPicture checks these values and
 * Qt's own size reading before it decodes the file. It takes the three mark colours from the first
 * three pixels of the pixel data. Any failed check gives a grey canvas with fixed colours.
 * DrawMonitorPicture paints one circle per set signal onto a copy of the image.
 */
#include "handheld/feeding/screens/station_picture.h"

#include <QImageReader>
#include <QPainter>
#include <fstream>

#include "handheld/feeding/stations/station_monitor.h"

namespace veltrano::trugo {

namespace {

// 30 bytes are the 14-byte file header plus the first 16 bytes of the info header, which is enough
// to reach the depth field at offset 28.
constexpr size_t kHeaderBytes = 30;
// A 12-byte info header is the old core form, with 16-bit width and height at offsets 18 and 20
// and the depth at 24.
constexpr uint32_t kCoreHeaderSize = 12;

// Little-endian reads: the bytes 0x36 0x00 0x00 0x00 give 54.
uint32_t U32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Colours of the marks when the picture gives none.
const std::array<QColor, 3> kFallbackColours = {QColor(0, 160, 0), QColor(230, 190, 30), QColor(210, 30, 30)};

// The fallback has a light grey fill, a one-pixel grey border, the fallback colours and
// bits_per_pixel 0.
StationPicture Canvas() {
  StationPicture p;
  p.image = QImage(kMonitorPictureWidth, kMonitorPictureHeight, QImage::Format_RGB32);
  p.image.fill(QColor(224, 224, 224));
  QPainter painter(&p.image);
  painter.setPen(QColor(128, 128, 128));
  painter.drawRect(0, 0, kMonitorPictureWidth - 1, kMonitorPictureHeight - 1);
  painter.end();
  p.colours = kFallbackColours;
  return p;
}

}  // namespace

std::optional<BmpHeader> ParseBmpHeader(const uint8_t* bytes, size_t size) {
  // A short read (fewer than 30 bytes) or a missing "BM" signature gives no header.
  if (size < kHeaderBytes || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  BmpHeader h;
  if (U32(bytes + 14) == kCoreHeaderSize) {
    h.width = U16(bytes + 18);
    h.height = U16(bytes + 20);
    h.bits_per_pixel = U16(bytes + 24);
  } else {
    // Signed 32-bit sizes, widened: a stored INT32_MIN has no 32-bit negative.
    h.width = static_cast<int32_t>(U32(bytes + 18));
    // In the long header form the height follows the width at offset 22, and the depth is at 28.
    h.height = static_cast<int32_t>(U32(bytes + 22));
    h.bits_per_pixel = U16(bytes + 28);
  }
  return h;
}

StationPicture LoadStationPicture(const std::filesystem::path& file) {
  std::array<uint8_t, kHeaderBytes> head{};
  std::ifstream in(file, std::ios::binary);
  if (!in) return Canvas();
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  const std::optional<BmpHeader> header = ParseBmpHeader(head.data(), static_cast<size_t>(in.gcount()));
  if (!header) return Canvas();
  // The height is int64_t, so negating it cannot overflow even for a stored INT32_MIN.
  const int64_t rows = header->height < 0 ? -header->height : header->height;
  // At least 3 columns are needed because the three mark colours are read from the first three
  // pixels of a row.
  if (header->width < 3 || rows < 1 || header->width > kStationPictureLimit || rows > kStationPictureLimit) {
    return Canvas();
  }
  QImageReader reader(QString::fromStdString(file.string()), "bmp");
  const QSize size = reader.size();
  // Qt's reader reports the size without decoding. It must agree with the header, so the image
  // that gets decoded has the dimensions that passed the limits above.
  if (!size.isValid() || size.width() != header->width || size.height() != rows) return Canvas();
  StationPicture p;
  p.image = reader.read().convertToFormat(QImage::Format_RGB32);
  // A failed decode gives a null image and therefore the canvas.
  if (p.image.isNull()) return Canvas();
  p.bits_per_pixel = header->bits_per_pixel;
  // The first three pixels of the pixel data: the bottom row's left end, or
  // the top row's for a picture stored from the top.
  const int data_row = header->height < 0 ? 0 : p.image.height() - 1;
  for (int k = 0; k < 3; ++k) p.colours[static_cast<size_t>(k)] = p.image.pixelColor(k, data_row);
  return p;
}

QImage DrawMonitorPicture(const StationPicture& picture, uint32_t signal_bits) {
  QImage image = picture.image;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  for (const MonitorMark& mark : MarksOf(signal_bits)) {
    // Each mark is a kMarkSize square whose top lies 3 pixels above mark.y; a mark that is not
    // wholly inside the image is skipped.
    const QRect place(mark.x, mark.y - 3, kMarkSize, kMarkSize);
    if (!image.rect().contains(place)) continue;
    // Mark colours 1 to 3 select colours[0] to colours[2].
    painter.setBrush(picture.colours[static_cast<size_t>(mark.colour - 1)]);
    painter.drawEllipse(place);
  }
  painter.end();
  return image;
}

}  // namespace veltrano::trugo
