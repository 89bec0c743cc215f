// DM5020 pen records for tests, built field by field.
#pragma once

#include <cstdint>
#include <vector>

#include "handheld/feeding/pens/pen_field.h"

namespace veltrano::trugo::testing {

// Builds DM5020 pen records for tests, each value at the offset that Dm5020PenTable's descriptors
// read, e.g. the pen at 48, the sows at 31 and the feed units at 20; bytes not named here keep
// whatever PenRecord starts them with.
struct Dm5020Pen {
  int16_t pen = 1;
  uint8_t status = 1;
  uint8_t count_a = 0;
  uint8_t count_b = 0;
  float weight_a = 0;
  float weight_b = 0;
  int8_t curve_norm = 0;
  int8_t curve_other = 0;
  int8_t plan = 0;
  int8_t record = 0;
  float feed_units = 0;
  int16_t deviation = 0;
  float sick_percent = 0;
  int8_t sick_days = 0;
  int8_t sows = 0;
  int16_t cycle_day = 0;
  float manual_kg = 0;
  float feed_time = 0;
  uint16_t change_bits = 0;

  PenRecord Record(size_t length = 56) const {
    PenRecord r(length);
    // The change word goes into offsets 0-1, written through the signed setter.
    r.SetI16(0, static_cast<int16_t>(change_bits));
    r.SetU8(2, status);
    r.SetU8(4, count_a);
    r.SetU8(5, count_b);
    r.SetF32(6, weight_a);
    r.SetF32(10, weight_b);
    r.SetI8(14, curve_norm);
    r.SetI8(15, curve_other);
    r.SetI8(16, plan);
    r.SetI8(18, record);
    r.SetF32(20, feed_units);
    r.SetI16(24, deviation);
    r.SetF32(26, sick_percent);
    r.SetI8(30, sick_days);
    r.SetI8(31, sows);
    r.SetI16(32, cycle_day);
    r.SetF32(38, manual_kg);
    r.SetI16(48, pen);
    r.SetF32(50, feed_time);
    return r;
  }
  // The same record as a plain byte vector of the given length.
  std::vector<uint8_t> Bytes(size_t length = 56) const {
    const PenRecord r = Record(length);
    return {r.bytes().begin(), r.bytes().end()};
  }
};

}  // namespace veltrano::trugo::testing
