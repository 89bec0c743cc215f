// The 64 English user texts of the transfer server, numbered 0-63. Shared by
// the text library GB and by the server's built-in fallback table.
#pragma once

#include <array>
#include <cstdint>

namespace veltrano::textlib {

inline constexpr int kTextCount = 64;
// The text that answers a number outside 0-63.
inline constexpr int kOutOfRangeText = 46;

// Entry n is text number n, a zero-terminated 8-bit (Windows ANSI) string.
extern const std::array<const char*, kTextCount> kEnglishTexts;

}  // namespace veltrano::textlib
