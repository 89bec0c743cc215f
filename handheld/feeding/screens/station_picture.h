// The station monitor's picture: "station.bmp" from the documents folder,
// read through Qt's image reader after its header and size were checked,
// with the signal marks drawn on it. A missing, unreadable or oversized
// file gives a plain canvas of the marks' area instead.
#pragma once

#include <QColor>
#include <QImage>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace veltrano::trugo {

inline constexpr const char* kStationPictureName = "station.bmp";
// Larger pictures are not read: the screen is 240 pixels wide.
inline constexpr int kStationPictureLimit = 2048;

struct BmpHeader {
  int64_t width = 0;
  int64_t height = 0;   // as stored; negative: rows from the top
  int bits_per_pixel = 0;
};
// The header's size and depth; none when the bytes are no BMP header.
std::optional<BmpHeader> ParseBmpHeader(const uint8_t* bytes, size_t size);

struct StationPicture {
  QImage image;                      // null: no usable picture
  int bits_per_pixel = 0;
  std::array<QColor, 3> colours{};   // signal colours 1..3
};
StationPicture LoadStationPicture(const std::filesystem::path& file);

// The picture with a mark for every signal set; marks that would reach
// beyond the picture are left out.
QImage DrawMonitorPicture(const StationPicture& picture, uint32_t signal_bits);

}  // namespace veltrano::trugo
