// The herd the work-list target computes its lists on, and the corpus maker
// takes its seeds' rules and sow numbers from.
#pragma once

#include <cstdint>
#include <filesystem>

#include "testing/sampleherd/sample_herd.h"

namespace veltrano::fuzz {

inline constexpr int16_t kWorkListHerdToday = 16800;

inline sampleherd::SampleHerdOptions WorkListHerdOptions(const std::filesystem::path& root) {
  sampleherd::SampleHerdOptions options;
  options.root = root;
  options.sows = 24;
  options.appended = 3;
  options.events = 120;
  options.gilts = 0;
  options.pens = 0;
  options.today = kWorkListHerdToday;
  return options;
}

}  // namespace veltrano::fuzz
