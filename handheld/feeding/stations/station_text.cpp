/*
 * Converts the text typed or shown for station-record fields to and from stored values: numbers
 * parsed with saturation, the letter and code fields, and the fixed-decimal formats of rations,
 * tenths and hundredths. Each parser maps unusable text to a fixed fallback instead of an error.
 */
#include "handheld/feeding/stations/station_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "handheld/datastore/text_helpers.h"

namespace veltrano::trugo {

namespace {

// Output longer than 63 characters is cut by snprintf.
std::string Printf(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

int32_t ParseTypedNumber(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int64_t value = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    // Capping at INT32_MAX + 1 keeps the int64 from overflowing on long digit runs and still lets
    // -2147483648 through; "99999999999" ends at 2147483647 after the clamp below.
    value = std::min<int64_t>(value * 10 + (text[at] - '0'), int64_t{std::numeric_limits<int32_t>::max()} + 1);
  }
  if (negative) value = -value;
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

uint8_t ParseNedapScore(std::string_view text) {
  if (text.empty()) return 2;
  // Only the first character counts, so "No" gives 1.
  switch (text[0]) {
    case 'f':
    case 'F':
      return 0;
    case 'n':
    case 'N':
      return 1;
    default:
      return 2;
  }
}

// Out-of-range values take the nearest letter: -5 shows 'F' and 7 shows 'T'.
char NedapScoreLetter(int32_t value) { return kNedapScoreLetters[static_cast<size_t>(std::clamp(value, 0, 2))]; }

std::string_view VelosConditionCode(int32_t value) {
  return kVelosConditionCodes[static_cast<size_t>(std::clamp(value, 0, 4))];
}

std::string FormatNedapScore(int32_t value) {
  switch (value) {
    case 0:
      return "F";
    case 1:
      return "N";
    default:
      return "T";
  }
}

int16_t ParseVelosCondition(std::string_view text) {
  // A lone digit is tried first; otherwise the first two characters, upper-cased, are matched, so
  // "uft" gives 4 ("UF") and "Tx" falls through to 2.
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '4') return static_cast<int16_t>(text[0] - '0');
  std::string code(text.substr(0, 2));
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (size_t k = 0; k < kVelosConditionCodes.size(); ++k) {
    if (code == kVelosConditionCodes[k]) return static_cast<int16_t>(k);
  }
  return 2;
}

std::string FormatVelosCondition(int32_t value) {
  if (value >= 0 && value < static_cast<int32_t>(kVelosConditionCodes.size())) {
    return std::string(kVelosConditionCodes[static_cast<size_t>(value)]);
  }
  return std::to_string(value);
}

uint8_t ParseBigDutchmanS(std::string_view text, uint8_t current) {
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '3') return static_cast<uint8_t>(text[0] - '0');
  return current;
}

std::string FormatBigDutchmanS(int32_t value) { return value >= 0 && value <= 3 ? std::to_string(value) : "*"; }

// The choice depends on the value, not on the rounded text, so 9.999 shows "10.00"; negative
// values always take two decimals.
std::string FormatRation(float value) { return Printf(value < 10 ? "%.2f" : "%.1f", value); }

float ParseRation(std::string_view text) {
  const double value = ParseDecimal(text);
  // NaN from unreadable text and negative values both give 0.
  return std::isnan(value) || value < 0 ? 0.0f : static_cast<float>(value);
}

std::string FormatHundredths(int32_t value) { return Printf("%.2f", value / 100.0); }

std::string FormatTwoDecimals(float value) { return Printf("%.2f", value); }

std::string FormatTenths(int32_t value) { return Printf("%.1f", value / 10.0); }

int16_t ParseTenths(std::string_view text) {
  // Truncation is toward zero: "2,37" gives 23 and "-0,55" gives -5; "5000" becomes 50000 and
  // clamps to 32767.
  const double tenths = std::trunc(ParseDecimal(text) * 10.0);
  if (std::isnan(tenths)) return 0;
  return static_cast<int16_t>(
      std::clamp<double>(tenths, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

std::optional<std::string> FormatRestAtDayChange(float rest, float ration, float threshold) {
  // The negated form makes a NaN rest show nothing as well.
  if (!(rest >= threshold)) return std::nullopt;
  return Printf(ration < 10 ? "%.2f" : "%.1f", rest);
}

}  // namespace veltrano::trugo
