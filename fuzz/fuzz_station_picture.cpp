// The station monitor's picture: "station.bmp" as the desktop or the user
// left it, its header checked before Qt's reader decodes it, and the signal
// marks drawn on it. Beyond memory safety the screen promises that
//   - a picture comes out in any case: the file's own, or the plain canvas
//     of the marks' area when the file is missing, no BMP, or larger than
//     2,048 pixels either way;
//   - the file's own picture has exactly the size its header gives, and
//     carries the header's depth;
//   - the header is read only from a BMP's first 30 bytes;
//   - drawing the marks keeps the picture's size, and with no signal set
//     changes no pixel.
//
// Input: the signal bits (four bytes, little-endian), then the file.
#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "fuzz/fuzz_support.h"
#include "handheld/feeding/screens/station_picture.h"
#include "handheld/feeding/stations/station_monitor.h"

namespace veltrano::trugo {
namespace {

void SetUpOnce() {
  static const bool done = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz_station_picture";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    return true;
  }();
  (void)done;
}

bool IsCanvas(const StationPicture& picture) {
  return picture.image.size() == QSize(kMonitorPictureWidth, kMonitorPictureHeight) && picture.bits_per_pixel == 0;
}

}  // namespace
}  // namespace veltrano::trugo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  using namespace veltrano::trugo;
  SetUpOnce();
  fuzz::FuzzInput input(data, size);
  uint32_t signal_bits = input.Uint16();
  signal_bits |= uint32_t{input.Uint16()} << 16;
  const std::span<const uint8_t> file = input.Rest();

  const std::optional<BmpHeader> header = ParseBmpHeader(file.data(), file.size());
  fuzz::Check(header.has_value() == (file.size() >= 30 && file[0] == 'B' && file[1] == 'M'),
              "a header read from what is no BMP header");

  const auto path = fuzz::FreshScratchFolder() / kStationPictureName;
  fuzz::WriteFile(path, file);
  const StationPicture picture = LoadStationPicture(path);
  fuzz::Check(!picture.image.isNull(), "no picture at all");
  const bool usable = header && header->width >= 3 && header->width <= kStationPictureLimit &&
                      header->height != 0 && header->height >= -kStationPictureLimit &&
                      header->height <= kStationPictureLimit;
  if (!usable) fuzz::Check(IsCanvas(picture), "a picture read from a header that does not allow one");
  if (!IsCanvas(picture)) {
    const int64_t rows = header->height < 0 ? -header->height : header->height;
    fuzz::Check(picture.image.width() == header->width && picture.image.height() == rows,
                "a picture of another size than its header gives");
    fuzz::Check(picture.bits_per_pixel == header->bits_per_pixel, "a picture of another depth than its header");
  }

  const QImage plain = DrawMonitorPicture(picture, 0);
  fuzz::Check(plain == picture.image, "marks drawn with no signal set");
  const QImage marked = DrawMonitorPicture(picture, signal_bits);
  fuzz::Check(marked.size() == picture.image.size(), "the marks changed the picture's size");
  return 0;
}
