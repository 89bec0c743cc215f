// The climate view's rules: the three views' column descriptors, how each
// display type shows a controller value and turns a typed text into the
// bytes written back, the wind direction's sector and label place, and the
// controllers found from the barn's node on, one grid row each.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/feeding/controllers/controller_node.h"

namespace veltrano::trugo {

struct ClimateColumn {
  int16_t reg;
  int8_t length;
  int8_t type;
  int8_t read_only;
  const char* header;  // 8-bit text (code page 1252)
  int width;
};

inline constexpr int kClimateViews = 3;
inline constexpr int kClimateMaxColumns = 10;
inline constexpr int kClimateMaxControllers = 20;

// The columns of `view` (0..2).
std::span<const ClimateColumn> ClimateColumns(int view);
// The view's name: view 0 from the text tables (the caller's), 1 and 2 fixed.
const char* ClimateFixedViewName(int view);

inline constexpr uint16_t kClimateOutdoorRegister = 16;
inline constexpr uint16_t kClimateWindRegister = 18;
inline constexpr uint16_t kClimateAlarmRegister = 328;
inline constexpr uint16_t kClimateMessageRegister = 320;
inline constexpr uint16_t kClimateMessageAckRegister = 329;
inline constexpr uint16_t kClimateModeRegister = 263;
inline constexpr uint16_t kClimateTypeRegister = 1;
inline constexpr int16_t kClimateControllerType = 1;

// A value shown by its display type (0..5); the bytes as read.
std::string FormatClimateValue(int type, std::span<uint8_t> bytes);

// One write of a cell edit: `bytes` at `offset`, after `delay_ms`.
struct ClimateWrite {
  int offset = 0;
  std::vector<uint8_t> bytes;
  int delay_ms = 0;
};
// What a typed text of a column writes; none when the text cannot be stored
// without wrapping (an hour or minute outside 0..255, an int16 outside its
// range), and the edit is then refused.
std::optional<std::vector<ClimateWrite>> ClimateEditWrites(const ClimateColumn& column, std::string_view typed);
// The typed value of a float column, with its first comma as the point.
double ClimateTypedValue(std::string_view typed);
// True when the set temperature moves by more than 3.0 from `old_text`.
bool NeedsConfirmation(std::string_view old_text, std::string_view typed);

// Wind direction: sector 0..7 and where its label goes.
int WindSector(int degrees);
const char* WindName(int sector);  // 8-bit text
struct LabelPlace {
  int x, y;
};
LabelPlace WindLabelPlace(int sector);
inline constexpr int kCompassBitmapBase = 172;

// The node of grid row `row` (1-based) from the barn's node; none beyond
// the last node number.
std::optional<uint8_t> ClimateNodeOfRow(int configured, int row);

}  // namespace veltrano::trugo
