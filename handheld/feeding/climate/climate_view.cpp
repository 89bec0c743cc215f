/*
 * Holds the climate view's column tables and converts between controller bytes and screen texts.
 * ClimateColumns picks one of three fixed tables. FormatClimateValue turns a cell's bytes into
 * text by the column's display type, and ClimateEditWrites turns a typed text back into the writes
 * ClimateBarn makes. The wind helpers map a direction in degrees to one of eight sectors, the
 * sector's name and where its label goes. ClimateNodeOfRow turns a grid row into a node number
 * counted from the barn's node.
 */
#include "handheld/feeding/climate/climate_view.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "handheld/datastore/big_endian.h"
#include "handheld/datastore/text_helpers.h"
#include "handheld/feeding/stations/station_text.h"

namespace veltrano::trugo {

namespace {

// Headers are 8-bit texts (code page 1252): "\xB0" is the degree sign °.
constexpr ClimateColumn kView0[] = {
    {304, 21, 0, 1, "Stald", 60},
    {32, 4, 4, 1, "Temp\n\xB0" "C", 34},
    {33, 4, 5, 0, "Set\n\xB0" "C", 28},
    {48, 2, 2, 1, "Vent.\n%", 30},
    {64, 2, 2, 1, "Varme\n%", 38},
    {119, 2, 2, 0, "Sprink-\nler type", 44},
    {263, 2, 1, 1, "Drifts\nmode", 40},
    {257, 2, 2, 0, "Aktuel\ndagnr.", 38},
    {34, 2, 2, 1, "Fugt\n%", 30},
    {35, 2, 2, 0, "Set\n%", 24},
};
// As in view 0, each entry is register, byte length, display type, read-only flag, header and
// width. Every column but the first is writable.
constexpr ClimateColumn kView1[] = {
    {304, 21, 0, 1, "Stald", 60},
    {117, 2, 3, 0, "Start\ntt:mm", 36},
    {118, 2, 3, 0, "Stop\ntt:mm", 36},
    {112, 4, 4, 0, "Start\n\xB0" "C", 30},
    {113, 4, 4, 0, "Stop\n\xB0" "C", 28},
    {114, 2, 3, 0, "Pause\nmm:ss", 38},
    {115, 2, 3, 0, "Koldt\nmm:ss", 38},
    {116, 2, 3, 0, "Varmt\nmm:ss", 38},
    {126, 2, 2, 0, "Fugt\n%", 30},
};
constexpr ClimateColumn kView2[] = {
    {304, 21, 0, 1, "Stald", 60},
    {122, 2, 3, 0, "Pause\ntt:mm", 38},
    {123, 2, 3, 0, "Funktion\nmm:ss", 50},
};

constexpr const char* kWindNames[8] = {"N", "N\xD8", "\xD8", "S\xD8", "S", "SV", "V", "NV"};
constexpr double kConfirmStep = 3.0;

std::string FormatValue(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The whole number typed at `text`, when it fits [low, high].
std::optional<int32_t> TypedWhole(std::string_view text, int32_t low, int32_t high) {
  const int32_t value = ParseTypedNumber(text);
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

// Any view other than 1 or 2, out-of-range ones included, gets view 0's columns.
std::span<const ClimateColumn> ClimateColumns(int view) {
  switch (view) {
    case 1: return kView1;
    case 2: return kView2;
    default: return kView0;
  }
}

const char* ClimateFixedViewName(int view) {
  switch (view) {
    case 1: return "Overbrusning";
    case 2: return "Ibl\xF8" "ds\xE6" "tning";
    default: return "";
  }
}

std::string FormatClimateValue(int type, std::span<uint8_t> bytes) {
  switch (type) {
    case 0: {
      std::array<char, 64> text{};
      CopyOemText(text, bytes);
      return text.data();
    }
    case 1:
      // Fewer than two bytes count as 0 and show Normal, where the other types show an empty text.
      return bytes.size() >= 2 && GetBigEndian16(bytes.data()) != 0 ? "Kurve" : "Normal";
    case 2:
      return bytes.size() >= 2 ? std::to_string(GetBigEndian16(bytes.data())) : std::string();
    case 3: {
      if (bytes.size() < 2) return std::string();
      char text[16];
      // The second byte is the hour and the first the minute, so bytes {30, 6} show as 06:30.
      std::snprintf(text, sizeof text, "%02d:%02d", bytes[1], bytes[0]);
      return text;
    }
    case 4:
    case 5:
      return bytes.size() >= 4 ? FormatValue("%.1f", GetBigEndianFloat(bytes.data())) : std::string();
    default:
      return std::string();
  }
}

double ClimateTypedValue(std::string_view typed) { return ParseDecimal(typed); }

std::optional<std::vector<ClimateWrite>> ClimateEditWrites(const ClimateColumn& column, std::string_view typed) {
  // At most 40 characters are looked at, and only the first comma becomes a decimal point, so
  // "21,5" is read as "21.5".
  std::string text(typed.substr(0, 40));
  if (const size_t comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  switch (column.type) {
    // Whole numbers outside -32768..32767 are refused rather than wrapped. For example, -12 writes
    // 0xFF 0xF4.
    case 2: {
      const std::optional<int32_t> value = TypedWhole(text, std::numeric_limits<int16_t>::min(),
                                                      std::numeric_limits<int16_t>::max());
      if (!value) return std::nullopt;
      std::vector<uint8_t> bytes(2);
      PutBigEndian16(bytes.data(), static_cast<int16_t>(*value));
      return std::vector<ClimateWrite>{{0, bytes, 0}};
    }
    case 3: {
      // "6:30": 6 to byte 1 now, 30 to byte 0 half a second later; without
      // ":" the part after "." counts, without either 0.
      const std::optional<int32_t> first = TypedWhole(text, 0, 255);
      size_t separator = text.find(':');
      if (separator == std::string::npos) separator = text.find('.');
      const std::optional<int32_t> second =
          separator == std::string::npos ? std::optional<int32_t>(0) : TypedWhole(text.substr(separator + 1), 0, 255);
      // Both parts must lie within 0..255, so "300:00" and "6:256" write nothing.
      if (!first || !second) return std::nullopt;
      return std::vector<ClimateWrite>{{1, {static_cast<uint8_t>(*first)}, 0},
                                       {0, {static_cast<uint8_t>(*second)}, 500}};
    }
    case 4:
    case 5: {
      // Float columns have no range check: the parsed decimal is stored as a 4-byte big-endian
      // float.
      std::vector<uint8_t> bytes(4);
      PutBigEndianFloat(bytes.data(), static_cast<float>(ParseDecimal(text)));
      return std::vector<ClimateWrite>{{0, bytes, 0}};
    }
    // Text (type 0) and type-1 columns refuse any typed text.
    default:
      return std::nullopt;
  }
}

bool NeedsConfirmation(std::string_view old_text, std::string_view typed) {
  // Only the size of the change counts, so a drop of more than 3.0 asks for confirmation as well:
  // 20.0 to 16.5 does.
  return std::fabs(ParseDecimal(typed) - ParseDecimal(old_text)) > kConfirmStep;
}

int WindSector(int degrees) {
  // Taken round the circle first, so no direction picks a name outside the
  // eight.
  const int d = ((degrees % 360) + 360) % 360;
  // Each sector covers 45 degrees centred on its direction. Adding 22 pushes 338..359 to 360 or
  // above, so they join 0..22 in sector 0. 23 gives 45/45 = 1.
  return d + 22 < 360 ? (d + 22) / 45 : 0;
}

const char* WindName(int sector) { return kWindNames[sector >= 0 && sector < 8 ? sector : 0]; }

LabelPlace WindLabelPlace(int sector) {
  if (sector == 0) return {199, -2};
  if (sector == 4) return {199, 31};
  // The right-hand sectors stack downward at x 222 (y 1, 14, 27 for sectors 1..3). The left-hand
  // ones stack upward at x 180 (y 27, 14, 1 for sectors 5..7).
  if (sector >= 1 && sector <= 3) return {222, 13 * sector - 12};
  return {180, 92 - 13 * sector};
}

std::optional<uint8_t> ClimateNodeOfRow(int configured, int row) {
  // Row 1 is the barn's own node. A result below 0 or above 255 has no node, so node 250 with row
  // 7 gives none.
  const int node = configured + row - 1;
  if (node < 0 || node > std::numeric_limits<uint8_t>::max()) return std::nullopt;
  return static_cast<uint8_t>(node);
}

}  // namespace veltrano::trugo
