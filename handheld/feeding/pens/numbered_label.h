// The labels that the Big Dutchman and Schauer screens number: "Mix" and
// "Kurve" get "1" or "2" appended ("%s%d").
#pragma once

#include <string>

namespace veltrano::trugo {

inline constexpr int kMixLabelRow = 120;
inline constexpr int kCurveLabelRow = 52;

// Text table 6 at `row`, with `number` appended when the row is "Mix" or
// "Kurve".
std::string NumberedLabel(int row, int number);

}  // namespace veltrano::trugo
