/*
 * Computes an order's birth window, matches breeds exactly or by their letters, and counts ages
 * into clamped buckets.
 */
#include "handheld/registers/batches/order_rules.h"

#include <algorithm>

namespace veltrano::trugo {

// Mode 1 covers only the reference week, and each further mode adds a week on both sides. Week
// start 9009, age 10, mode 3 gives reference 8939 and window 8925..8959.
BirthWindow OrderBirthWindow(int week_start, int age_weeks, int select_mode) {
  const int reference = week_start - 7 * age_weeks;
  return {reference - 7 * (select_mode - 1), reference + 7 * select_mode - 1};
}

bool BreedMatches(std::string_view gilt_breed, std::string_view order_breed, BreedMode mode) {
  if (mode == BreedMode::kEqual) return gilt_breed == order_breed;
  const auto within = [](std::string_view part, std::string_view whole) {
    return std::all_of(part.begin(), part.end(), [&](char c) { return whole.find(c) != std::string_view::npos; });
  };
  return within(gilt_breed, order_breed) && within(order_breed, gilt_breed);
}

// Ages outside 0..100 go to the end buckets instead of indexing out of range.
void AgeHistogram::Count(int age_weeks, int amount) {
  counts_[static_cast<size_t>(std::clamp(age_weeks, 0, kSize - 1))] += amount;
}

}  // namespace veltrano::trugo
