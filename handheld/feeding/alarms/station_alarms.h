// The alarm list of a transponder-station controller: its 10-byte entries
// decoded into the list's five columns, read when the list opens and kept
// current for the rows in view.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "handheld/feeding/controllers/controller_node.h"
#include "handheld/feeding/stations/station_controller.h"

namespace veltrano::trugo {

inline constexpr size_t kStationAlarmSize = 10;
using StationAlarmBytes = std::array<uint8_t, kStationAlarmSize>;

// The time stamp, stored negated; above 1032192000 the alarm is current.
struct AlarmTime {
  bool current = false;
  int minute = 0, hour = 0, day = 0, month = 0, year = 0;  // two-digit year
};
AlarmTime DecodeAlarmTime(int32_t stored);

struct StationAlarmRow {
  bool current = false;
  std::array<std::string, 5> cells;  // #, date, time, extra number, code and text
};
StationAlarmRow FormatStationAlarm(int index, const StationAlarmBytes& entry, const StationTextCache& texts);
// Column 4: the code, its value with its text for codes 10..35, then the
// code's fault text.
std::string StationAlarmText(int code, int32_t value, const StationTextCache& texts);

class StationAlarmList {
 public:
  StationAlarmList(const ControllerNode& node, StationTextCache& cache) : node_(node), cache_(cache) {}

  // Type, count, texts (all 20 status texts), every entry.
  Status Open();
  const StationControllerLayout& layout() const { return layout_; }
  int count() const { return count_; }
  const StationAlarmBytes& entry(int i) const { return entries_.at(static_cast<size_t>(i)); }

  // Rereads the count (while below the most the list follows) and up to ten
  // entries from `first`; returns the indexes of the entries that changed.
  // `count_changed` tells whether the count did.
  Result<std::vector<int>> Refresh(int first, bool* count_changed);

  // Acknowledges the alarm of list row `row` (1-based).
  Status Acknowledge(int row) const;

 private:
  Result<int> ReadCount() const;
  Status ReadEntries(int first, int count);

  ControllerNode node_;
  StationTextCache& cache_;
  StationControllerLayout layout_;
  int count_ = 0;
  std::vector<StationAlarmBytes> entries_;
  std::vector<int> changed_;
};

}  // namespace veltrano::trugo
