/*
 * Decodes fixed 8-byte visit cells from one animal's record and formats their date, time, station
 * and feed for display.
 */
#include "handheld/feeding/stations/visit_cell.h"

#include <cstdio>

#include "platform/base/byte_order.h"

namespace veltrano::trugo {

VisitCell VisitCell::Decode(std::span<const uint8_t, 8> b) {
  VisitCell c;
  c.day = b[kVisitDay];
  c.month = b[kVisitMonth];
  c.hour = b[kVisitHour];
  c.minute = b[kVisitMinute];
  // The station byte is signed, so 0xFE is station -2; byte 5 is not read.
  c.station = static_cast<int8_t>(b[kVisitStation]);
  c.feed = LoadLe16(b.data() + kVisitFeed);
  return c;
}

std::string VisitCell::DateText() const { return std::to_string(day) + "/" + std::to_string(month); }

std::string VisitCell::TimeText() const {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d:%02d", hour, minute);
  return buffer;
}

std::string VisitCell::StationText() const { return std::to_string(station); }

std::string VisitCell::FeedText() const {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", feed / 100.0);
  return buffer;
}

Result<std::vector<VisitCell>> ReadVisitCells(RecordFiles& files, DataFileId file, int64_t animal_index) {
  const int64_t size = files.RecordSize(file);
  std::vector<VisitCell> cells;
  // A file with no record size yields no cells rather than an error.
  if (size <= 0) return cells;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  Result<size_t> read = files.ReadRecord(file, animal_index, bytes);
  if (!read.ok()) return read.status();
  // Only whole cells within the bytes actually read are decoded: 20 bytes read give cells at 0 and
  // 8, and the last 4 bytes are dropped.
  for (size_t at = 0; at + 8 <= *read; at += 8) {
    cells.push_back(VisitCell::Decode(std::span<const uint8_t, 8>(bytes.data() + at, 8)));
  }
  return cells;
}

}  // namespace veltrano::trugo
