// Moving sows between pens while the pens' sow counts, count sums and day
// averages follow. Every changed pen record is written back at once; the
// sow's own record is changed in the caller's copy, which the caller writes.
// The arithmetic is done in int and stored within each field's range.
#pragma once

#include <cstdint>

#include "handheld/feeding/common/record_files.h"
#include "handheld/feeding/stations/station_record.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

// Moves a sow (her DM5020 record) to DM5020 pen `pen` of "StiData.dat" (0 =
// out of any pen). False when the new pen is missing or takes no sows
// (status mod 16 not 0, 4, or 3 while empty); true otherwise, also when she
// already is in that pen. Errors are I/O failures.
// REQUIRES: sow.system() == StationSystem::kDm5020.
Result<bool> MoveSowToPen(RecordFiles& files, StationRecord& sow, int16_t pen);

// Sets the sow's state, day and count (with their change bits) and keeps her
// pen's day average and count sum in step.
// REQUIRES: sow.system() == StationSystem::kDm5020.
Status SetSowPenFeeding(RecordFiles& files, StationRecord& sow, int8_t state, int16_t day, int8_t count);

// Moves a sow (her Funki record) to Funki pen `pen` (0 = none). False when
// the new pen is missing.
// REQUIRES: sow.system() == StationSystem::kFunki.
Result<bool> MoveSowToFunkiPen(RecordFiles& files, StationRecord& sow, int16_t pen);

// When the sow is the only sow of her Funki pen, stores value A and value B
// (taken as a signed byte) in the pen and marks it changed.
// REQUIRES: sow.system() == StationSystem::kFunki.
Status SetFunkiPenOfSow(RecordFiles& files, const StationRecord& sow, int16_t value_a, int32_t value_b);

}  // namespace veltrano::trugo
