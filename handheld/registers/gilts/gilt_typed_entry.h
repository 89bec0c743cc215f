// What the gilt card and the gilt work list keep of a typed entry: the same
// lengths the record fields hold, and the reader caption both screens show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace veltrano::trugo::gilt_entry {

inline constexpr std::string_view kReaderCaption = "IsoReader";
inline constexpr size_t kSearchTextMax = 20;
inline constexpr size_t kPenMax = 4;
inline constexpr size_t kCodeMax = 6;
inline constexpr size_t kPersonMax = 9;

inline std::string Cut(std::string_view text, size_t most) { return std::string(text.substr(0, most)); }
inline int32_t TypedNumber(std::string_view text) { return std::atoi(std::string(text).c_str()); }

}  // namespace veltrano::trugo::gilt_entry
