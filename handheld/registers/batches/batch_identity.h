// The five parts of a test-batch id and how they make the id.
#pragma once

#include <array>
#include <cstdint>

namespace veltrano::trugo {

struct BatchIdPart {
  int edit;       // control of the batch identity screen
  int label;      // its label control
  int label_row;  // TextTable 6 row of the label
  int min, max;
};

// Year, farm, barn, pen and round, in screen order.
inline constexpr std::array<BatchIdPart, 5> kBatchIdParts = {{{1004, 1101, 113, 4, 99},
                                                             {1005, 1102, 114, 1, 999},
                                                             {1007, 1103, 115, 0, 9},
                                                             {1008, 1104, 116, 1, 99},
                                                             {1009, 1105, 117, 1, 9}}};

// The defaults: the current year's last two digits, farm 0 (to be typed),
// barn, pen and round 1.
std::array<int, 5> BatchIdDefaults(int year_of_today);

// year * 10,000,000 + farm * 10,000 + barn * 1,000 + pen * 10 + round.
int32_t ComposeBatchId(int year, int farm, int barn, int pen, int round);

// The farm part of a batch id.
inline int BatchIdFarm(int32_t id) { return static_cast<int>((id / 10000) % 1000); }

}  // namespace veltrano::trugo
