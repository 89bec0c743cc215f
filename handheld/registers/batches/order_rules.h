// The rules by which a gilt suits an order: the week of its birth against the
// age ordered, and its breed against the order's breed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace veltrano::trugo {

// The first day of the week of `day` (days divisible by 7 begin a week).
inline int WeekStart(int day) { return day - day % 7; }

// Age in whole weeks on the week starting `week_start`: week boundaries
// passed since the week of birth.
inline int AgeInWeeks(int week_start, int birth_day) { return (week_start - WeekStart(birth_day)) / 7; }

// The birth days [first, last] that suit an order of `age_weeks` placed in
// the week starting `week_start`, with a window of +-(select_mode - 1)
// weeks around the reference week. REQUIRES: select_mode >= 1.
struct BirthWindow {
  int first = 0;
  int last = 0;
  bool contains(int day) const { return day >= first && day <= last; }
};
BirthWindow OrderBirthWindow(int week_start, int age_weeks, int select_mode);

enum class BreedMode : uint8_t { kEqual = 0, kFree = 1 };

// Mode kEqual: the texts are equal. Mode kFree: every character of each text
// occurs in the other ("LY" and "YL").
bool BreedMatches(std::string_view gilt_breed, std::string_view order_breed, BreedMode mode);

// Gilts counted by age in whole weeks: index 0 holds ages of 0 and below,
// index 100 ages of 100 and above.
class AgeHistogram {
 public:
  static constexpr int kSize = 101;
  void Clear() { counts_.fill(0); }
  void Count(int age_weeks, int amount);
  int count(int index) const { return counts_[static_cast<size_t>(index)]; }

 private:
  std::array<int, kSize> counts_{};
};

}  // namespace veltrano::trugo
