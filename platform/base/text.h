// Small text helpers shared by the platform layers.
#pragma once

#include <string_view>

namespace veltrano {

// `text` without leading and trailing blanks and tabs.
inline std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  const size_t begin = text.find_first_not_of(kBlanks);
  if (begin == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(kBlanks);
  return text.substr(begin, end - begin + 1);
}

}  // namespace veltrano
