// The alarm table of a DM5020 feeding computer: 20 entries of 132 bytes,
// their rows in the list, and the acknowledgement the controller expects.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "handheld/feeding/controllers/controller_node.h"

namespace veltrano::trugo {

inline constexpr int kControllerAlarmCount = 20;
inline constexpr size_t kControllerAlarmSize = 132;
inline constexpr uint16_t kControllerAlarmTable = 739;
inline constexpr uint16_t kControllerAlarmChange = 751;
inline constexpr uint16_t kControllerAlarmAcknowledge = 1104;
inline constexpr uint16_t kControllerAlarmReset = 3089;
inline constexpr size_t kControllerAlarmPiece = 56;

using ControllerAlarmBytes = std::array<uint8_t, kControllerAlarmSize>;

struct ControllerAlarmRow {
  bool alarm = false;
  bool tall = false;  // 30 pixels high, word wrap in column 3
  std::array<std::string, 4> cells;
};
ControllerAlarmRow FormatControllerAlarm(int index, const ControllerAlarmBytes& entry);
// The alarm text with its line break: a text longer than 29 characters gets
// one before its 30th.
std::string WrapAlarmText(const std::string& text);

std::array<uint8_t, kControllerAlarmSize> BuildAcknowledgement(const ControllerAlarmBytes& entry);

class ControllerAlarmList {
 public:
  explicit ControllerAlarmList(const ControllerNode& node) : node_(node) {}

  // Reads the change register and the whole table.
  Status Open();
  // Reads the change register; only when it changed the table is read
  // again. `reread` tells whether it was.
  Status Refresh(bool* reread);
  const ControllerAlarmBytes& entry(int i) const { return entries_.at(static_cast<size_t>(i)); }

  // Acknowledges the entry of row `row` (0-based; negative does nothing).
  Status Acknowledge(int row) const;
  // The reset command of the alarm table.
  Status Reset() const;

 private:
  Status ReadTable();

  ControllerNode node_;
  uint8_t change_ = 0;
  std::array<ControllerAlarmBytes, kControllerAlarmCount> entries_{};
};

}  // namespace veltrano::trugo
