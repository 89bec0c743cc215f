// The station monitor's rules: the station's mode and 16 signal_bits read from
// the controller, where each signal's mark goes on the station picture, and
// the command codes that taps and the mode choice send.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "handheld/feeding/controllers/controller_node.h"

namespace veltrano::trugo {

struct MonitorMark {
  int bit;
  int x;       // left column
  int y;       // the lower of the two middle rows, from the picture's top
  int colour;  // 1..3: the picture's signal colour
};
inline constexpr std::array<MonitorMark, 16> kMonitorMarks = {{
    {16, 104, 25, 1}, {22, 172, 25, 1}, {12, 71, 49, 1},  {17, 104, 49, 1},
    {6, 37, 99, 2},   {24, 185, 99, 2}, {14, 76, 104, 2}, {7, 57, 110, 3},
    {25, 199, 110, 1}, {15, 76, 116, 1}, {10, 67, 131, 2}, {8, 58, 142, 1},
    {19, 104, 169, 1}, {20, 129, 169, 1}, {21, 153, 169, 1}, {23, 177, 169, 1},
}};
inline constexpr int kMarkSize = 6;
// The area the marks cover.
inline constexpr int kMonitorPictureWidth = 205;
inline constexpr int kMonitorPictureHeight = 172;
inline constexpr int kMonitorModes = 6;

inline constexpr uint16_t kMonitorRegister = 410;
inline constexpr size_t kMonitorRecordSize = 40;
inline constexpr uint16_t kMonitorCommandRegister = 555;
inline constexpr int kStopCode = 22;

struct MonitorStatus {
  int mode = 0;          // byte 24
  uint32_t signal_bits = 0;  // bytes 20-23, little-endian
};
MonitorStatus ParseMonitorRecord(std::span<const uint8_t> record);

// The marks of the signal_bits that are set.
std::vector<MonitorMark> MarksOf(uint32_t signal_bits);

// What a tap-and-hold on the picture at (x, y) does.
struct MonitorTap {
  enum Kind { kNothing, kCommand, kPictureInfo } kind = kNothing;
  int code = 0;
};
MonitorTap TapOnPicture(int x, int y);

// The code of choosing mode `chosen` while the station reports `current`;
// none when they are the same or the mode is not one of the six.
std::optional<int> ModeChoiceCode(int chosen, int current);

// The int16 a command is written as.
int16_t MonitorCommandWord(int station, int code);

// "BitsPixel=%d, pixels=%d": the bytes per pixel used are 1 up to 10 bits
// per pixel, else 2.
std::string PictureInfoText(int bits_per_pixel);

class StationMonitor {
 public:
  StationMonitor(const ControllerNode& node, int station) : node_(node), station_(station) {}

  int station() const { return station_; }
  Result<MonitorStatus> Read() const;
  Status SendCommand(int code) const;

 private:
  ControllerNode node_;
  int station_;
};

}  // namespace veltrano::trugo
