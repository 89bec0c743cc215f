/*
 * Gives the default parts and packs them into an id. For example, year 24, farm 12, barn 1, pen 3
 * and round 1 give 240121031.
 */
#include "handheld/registers/batches/batch_identity.h"

namespace veltrano::trugo {

std::array<int, 5> BatchIdDefaults(int year_of_today) { return {year_of_today % 100, 0, 1, 1, 1}; }

int32_t ComposeBatchId(int year, int farm, int barn, int pen, int round) {
  return year * 10000000 + farm * 10000 + barn * 1000 + pen * 10 + round;
}

}  // namespace veltrano::trugo
