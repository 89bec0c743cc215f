// The 8-byte visit cells of "Besog.dat" and "PBesog.dat": one cell per visit
// of an animal to the feeding stations. The files' first header word is the
// number of cells per animal; cell k of animal n (0-based) lies at
// 12 + (n x cells + k) x 8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "handheld/feeding/common/record_files.h"

namespace veltrano::trugo {

inline constexpr int kVisitDay = 0, kVisitMonth = 1, kVisitHour = 2, kVisitMinute = 3, kVisitStation = 4,
                     kVisitFeed = 6;

struct VisitCell {
  uint8_t day = 0;
  uint8_t month = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  int8_t station = 0;
  int16_t feed = 0;  // hundredths of a feed unit

  static VisitCell Decode(std::span<const uint8_t, 8> bytes);
  std::string DateText() const;     // "%d/%d"
  std::string TimeText() const;     // "%d:%02d"
  std::string StationText() const;  // "%d"
  std::string FeedText() const;     // "%.2f"
};

// The cells of one animal (`file` is kBesog or kPBesog); a file that does
// not hold them whole gives the cells it holds.
Result<std::vector<VisitCell>> ReadVisitCells(RecordFiles& files, DataFileId file, int64_t animal_index);

}  // namespace veltrano::trugo
