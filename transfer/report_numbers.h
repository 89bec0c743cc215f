// The number rules of the report script: whole numbers read back from the
// print control round halves to the even neighbour, the centring estimate of
// a paragraph is worked in fixed point with four decimals, and script
// arguments read as decimal integers the lenient or the strict way.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace veltrano::transfer {

// Twips per centimetre and per point.
inline constexpr double kTwipsPerCm = 567.0;
inline constexpr double kTwipsPerPoint = 20.0;

// `value` to the nearest integer, halves to the even one (850.5 -> 850,
// 2551.5 -> 2552). Values outside the 32-bit range saturate.
int32_t RoundHalfEven(double value);

// A value in fixed point with four decimals (ten-thousandths), rounded half
// to even like RoundHalfEven.
int64_t ToFixed4(double value);
inline double FromFixed4(int64_t fixed) { return static_cast<double>(fixed) / 10000.0; }

// The first-line indent that centres a paragraph of `length` characters by
// the estimate of 10/43 cm per character: half the page width minus the left
// margin minus half the text width, each step in fixed point.
double CentringIndent(double page_width, double margin_left, int64_t length);

// The decimal integer of the whole argument (an optional sign, digits and
// nothing else, within 32 bits); nullopt otherwise.
std::optional<int32_t> ParseScriptInt(std::string_view text);

// ParseScriptInt, or 0 when the text is not an integer.
inline int32_t ScriptIntOrZero(std::string_view text) { return ParseScriptInt(text).value_or(0); }

}  // namespace veltrano::transfer
