// One sow's events as a herd writes them: her main events follow the cycle
// (mating, farrowing about 115 days later, weaning three to four weeks after
// that, the next mating within days) in date order up to today, with
// medicine, supplementary and work registrations between them. The status fields
// of her record follow from those events as the sow card derives them, so
// opening her card changes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "handheld/datastore/event_record.h"
#include "handheld/datastore/sow_record.h"

namespace veltrano::sampleherd {

struct SowHistory {
  std::vector<trugo::EventRecord> events;  // in date order
  int16_t first_day = 0;  // the day of her first event (today without events)
  int16_t last_day = 0;   // the day of her last event (today without events)
};

// `count` events of sow `file_number`, made from `seed`; none later than
// `today`.
SowHistory MakeSowHistory(uint32_t seed, int16_t file_number, int count, int16_t today);

// Her status, status day, parity and piglets as her main events give them,
// starting from her entry day and her litter count.
void DeriveStatus(const std::vector<trugo::EventRecord>& events, trugo::SowRecord& sow);

}  // namespace veltrano::sampleherd
