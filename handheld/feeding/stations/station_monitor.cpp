/*
 * Turns the raw monitor record and picture taps into marks and command codes. StationMonitor::Read
 * fetches the station's slot and ParseMonitorRecord takes the mode and signal bits from it.
 * SendCommand writes any code, together with the station, as one int16.
 */
#include "handheld/feeding/stations/station_monitor.h"

#include <cstdio>
#include <string>
#include <vector>

namespace veltrano::trugo {

namespace {

struct TapArea {
  int y0, y1, x0, x1, code;
};
// Bounds are inclusive, and the first area that matches in table order wins.
constexpr TapArea kTapAreas[] = {
    {17, 34, 101, 127, 3},  {17, 34, 169, 195, 4},   {41, 66, 47, 70, 6},   {41, 66, 111, 134, 7},
    {103, 117, 86, 100, 14}, {103, 117, 208, 222, 15}, {135, 149, 38, 51, 18},
};
// The feeder row: three places 24 pixels apart from code 25 on, then 28.
constexpr TapArea kFeederRow = {172, 193, 94, 166, 25};
constexpr TapArea kLastFeeder = {172, 193, 174, 188, 28};

bool Inside(const TapArea& a, int x, int y) { return y >= a.y0 && y <= a.y1 && x >= a.x0 && x <= a.x1; }

}  // namespace

MonitorStatus ParseMonitorRecord(std::span<const uint8_t> record) {
  MonitorStatus s;
  // A record shorter than 25 bytes yields mode 0 and no signal bits, so no marks are drawn.
  if (record.size() < 25) return s;
  s.mode = record[24];
  s.signal_bits = uint32_t{record[20]} | uint32_t{record[21]} << 8 | uint32_t{record[22]} << 16 |
              uint32_t{record[23]} << 24;
  return s;
}

std::vector<MonitorMark> MarksOf(uint32_t signal_bits) {
  std::vector<MonitorMark> marks;
  for (const MonitorMark& mark : kMonitorMarks) {
    if (signal_bits & (uint32_t{1} << mark.bit)) marks.push_back(mark);
  }
  return marks;
}

MonitorTap TapOnPicture(int x, int y) {
  // The corner where both x and y are at most 10 is tested before every command area.
  if (x <= 10 && y <= 10) return {MonitorTap::kPictureInfo, 0};
  for (const TapArea& a : kTapAreas) {
    if (Inside(a, x, y)) return {MonitorTap::kCommand, a.code};
  }
  // x = 150 gives 25 + 56 / 24 = 27.
  if (Inside(kFeederRow, x, y)) return {MonitorTap::kCommand, kFeederRow.code + (x - kFeederRow.x0) / 24};
  if (Inside(kLastFeeder, x, y)) return {MonitorTap::kCommand, kLastFeeder.code};
  return {};
}

std::optional<int> ModeChoiceCode(int chosen, int current) {
  if (chosen == current || chosen < 0 || chosen >= kMonitorModes) return std::nullopt;
  // Choosing mode 2 while the station reports 0 gives 2 * 4 + 1 = 9.
  return chosen * 4 + 1;
}

// The station goes in the high byte and the code in the low one: station 3 with code 22 gives 790
// (0x0316).
int16_t MonitorCommandWord(int station, int code) { return static_cast<int16_t>(station * 256 + code); }

std::string PictureInfoText(int bits_per_pixel) {
  char text[64];
  std::snprintf(text, sizeof text, "BitsPixel=%d, pixels=%d", bits_per_pixel, bits_per_pixel <= 10 ? 1 : 2);
  return text;
}

Result<MonitorStatus> StationMonitor::Read() const {
  std::array<uint8_t, kMonitorRecordSize> record{};
  // Slots lie 40 bytes apart from station 1, so station 3 reads from offset 80.
  Status read = node_.Read(kMonitorRegister, int64_t{station_ - 1} * kMonitorRecordSize, record);
  if (!read.ok()) return read;
  return ParseMonitorRecord(record);
}

Status StationMonitor::SendCommand(int code) const {
  return node_.WriteInt16(kMonitorCommandRegister, 0, MonitorCommandWord(station_, code));
}

}  // namespace veltrano::trugo
