/*
 * Keeps two registries that map a file bit to a runner callback, one for pen screens and one for
 * sow-pen screens. Each map is a function-local static, built on first use, so a runner can be
 * registered from any static initializer. Registering the same bit again replaces the earlier
 * runner.
 */
#include "handheld/sowcard/pen_screens.h"

#include <map>

namespace veltrano::trugo {

namespace {

constexpr int kDm6000FirstPen = 1001;

std::map<int16_t, PenScreenRunner>& Runners() {
  static std::map<int16_t, PenScreenRunner> runners;
  return runners;
}

std::map<int16_t, PenScreenRunner>& SowPenRunners() {
  static std::map<int16_t, PenScreenRunner> runners;
  return runners;
}

}  // namespace

void SetPenScreenRunner(int16_t pen_file_bit, PenScreenRunner runner) { Runners()[pen_file_bit] = std::move(runner); }

bool RunPenScreenFor(int16_t pen_files, int pen, QWidget* parent) {
  // The bits are tried in a fixed order, and the first set bit decides alone. With pen_files 0x30,
  // only the 0x10 screen is tried; if it is missing, the result is false and 0x20 is not tried.
  for (int16_t bit : {kBigDutchmanPens, kSchauerPens, kPellonPens, kDm6000Pens}) {
    if ((pen_files & bit) == 0) continue;
    // The 0x20 screen runs only for pens of 1001 and up; a lower pen ends the search with false.
    if (bit == kDm6000Pens && pen < kDm6000FirstPen) return false;
    auto it = Runners().find(bit);
    if (it == Runners().end() || !it->second) return false;
    it->second(parent);
    return true;
  }
  return false;
}

void SetSowPenScreenRunner(int16_t pen_sow_file_bit, PenScreenRunner runner) {
  SowPenRunners()[pen_sow_file_bit] = std::move(runner);
}

bool RunSowPenScreen(int16_t pen_sow_file_bit, QWidget* parent) {
  auto it = SowPenRunners().find(pen_sow_file_bit);
  // An empty std::function counts as not installed.
  if (it == SowPenRunners().end() || !it->second) return false;
  it->second(parent);
  return true;
}

}  // namespace veltrano::trugo
