/*
 * Rounds, converts and parses the numbers of the report script. HalfEven rounds half to even from
 * the floor and the fraction left over, so the result does not depend on the floating-point
 * rounding mode in force. RoundHalfEven clamps that result to 32 bits. ToFixed4 scales by 10,000
 * before rounding. CentringIndent does each of its steps in that fixed point and converts back
 * only at the end. ParseScriptInt wraps std::from_chars, which on its own rejects a leading '+'.
 */
#include "transfer/report_numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace veltrano::transfer {
namespace {

// Half to even without relying on the floating-point rounding mode in force.
double HalfEven(double value) {
  const double floor = std::floor(value);
  const double fraction = value - floor;
  // Only an exact .5 reaches the even test. For 2551.5 the floor is 2551, which is odd, so it
  // gives 2552. For -2.5 the floor is -3, and fmod gives -1, so it gives -2.
  if (fraction > 0.5) return floor + 1;
  if (fraction < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

}  // namespace

int32_t RoundHalfEven(double value) {
  // NaN has no nearest integer and reads as 0, here and in ToFixed4.
  if (std::isnan(value)) return 0;
  const double rounded = HalfEven(value);
  // Comparing in double before the cast keeps the cast defined. Infinities and values past the
  // range clamp to the limits.
  if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(rounded);
}

int64_t ToFixed4(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int64_t>(HalfEven(value * 10000.0));
}

double CentringIndent(double page_width, double margin_left, int64_t length) {
  const int64_t half_page = ToFixed4(page_width / 2);
  // 10/43 cm a character at 567 twips a cm, halved. For 43 characters that is 10 cm, which is 5670
  // twips, and its half is 2835, which becomes 28,350,000 in fixed point.
  const int64_t half_text = ToFixed4(static_cast<double>(length) * (10.0 / 43.0) * kTwipsPerCm / 2);
  return FromFixed4(half_page - ToFixed4(margin_left) - half_text);
}

std::optional<int32_t> ParseScriptInt(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // The sign must be followed by a digit. Otherwise "+-5" would reach from_chars as "-5" and be
    // accepted.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  }
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // An empty text, a value past 32 bits (result_out_of_range) or any trailing character all give
  // nullopt.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace veltrano::transfer
