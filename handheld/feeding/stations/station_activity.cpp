/*
 * Turns a station controller's registers into what the activity screen shows. Open reads the
 * controller type, picks the register layout, loads the shared text cache and lists the present
 * stations, so it must come before Refresh. Refresh reads the current station's record, and the
 * clock where the layout has one, on every call. It rereads the sow's number, transponder and
 * ration only when the slot changes, but reads the eaten amount every time. ChooseStation forgets
 * the remembered slot and view, so the next Refresh reads everything again.
 */
#include "handheld/feeding/stations/station_activity.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "handheld/datastore/big_endian.h"

namespace veltrano::trugo {

namespace {

// Only 19 status texts are requested for this screen; the cache's later status slots stay empty.
constexpr int kActivityStatusTexts = 19;

// 48 bytes hold even the widest float printed with two decimals.
std::string TwoDecimals(float value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

// NaN gives 0; any other value is truncated toward zero and clamped, so -3.7 gives -3 and 1e10
// gives INT32_MAX.
int32_t ClampToInt32(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::clamp<double>(std::trunc(value), std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<int32_t>::max()));
}

}  // namespace

StationRecordFields ParseStationRecord(std::span<const uint8_t> record, int16_t type) {
  StationRecordFields f;
  // A record shorter than 20 bytes leaves every field at its default: no fault, status 0 and slot
  // 0, which Refresh shows as an empty station.
  if (record.size() < 20) return f;
  f.fault = record[0] != 0;
  f.status = record[1];
  // The slot is big-endian at bytes 2-3, and the time is at bytes 16-19, as a float for type 602
  // and as an int32 otherwise.
  f.slot = GetBigEndian16(&record[2]);
  if (type == kStationType602) {
    f.time602 = GetBigEndianFloat(&record[16]);
  } else {
    f.time = GetBigEndian32(&record[16]);
  }
  return f;
}

int32_t StationSeconds(const StationRecordFields& record, int32_t clock, int16_t type) {
  if (type == kStationType602) return ClampToInt32(record.time602);
  // The difference is taken in 64 bits. time INT32_MIN with clock INT32_MAX gives -(2^32-1)/256,
  // which truncates to -16777215.
  return static_cast<int32_t>((int64_t{record.time} - clock) / 256);
}

int32_t MinutesEmpty(int32_t seconds) {
  // The seconds are negated and 30 is added before dividing by 60. -90 gives 120/60 = 2. 100 gives
  // -70/60 = -1, shown as 0. 6100 gives -101, which is below -100 and shows 9999. The 64-bit sum
  // keeps INT32_MIN from overflowing.
  const int64_t minutes = (30 - int64_t{seconds}) / 60;
  if (minutes < -100) return 9999;
  if (minutes < 0) return 0;
  return static_cast<int32_t>(std::min<int64_t>(minutes, std::numeric_limits<int32_t>::max()));
}

Status StationActivity::Open() {
  const Result<int16_t> type = ReadControllerType(node_);
  if (!type.ok()) return type.status();
  layout_ = StationLayoutFor(*type);
  Status texts = cache_.Load(node_, layout_, kActivityStatusTexts);
  if (!texts.ok()) return texts;
  stations_.clear();
  // Stations are numbered from 1 to max_stations, and each presence byte is found with
  // StationOffset(s, 84).
  for (int s = 1; s <= layout_.max_stations; ++s) {
    const Result<uint8_t> present = node_.ReadByte(layout_.presence_register, layout_.StationOffset(s, 84));
    if (!present.ok()) return present.status();
    // The presence byte is signed on the controller: "above 0".
    if (static_cast<int8_t>(*present) > 0) stations_.push_back(s);
  }
  // With no station present, station_ is 0 and Refresh reads nothing.
  station_ = stations_.empty() ? 0 : stations_.front();
  return Status::Ok();
}

void StationActivity::ChooseStation(int station) {
  station_ = station;
  last_slot_ = -1;
  view_ = StationActivityView();
  rest_value_ = -1;
}

Status StationActivity::Refresh() {
  // Station 0 means nothing is chosen: the call succeeds and the view is left as it was.
  if (station_ < 1) return Status::Ok();
  // The buffer is 42 bytes, and only record_size() bytes of it are read into.
  std::array<uint8_t, 42> bytes{};
  const std::span<uint8_t> record(bytes.data(), layout_.record_size());
  Status read = node_.Read(layout_.record_register,
                           layout_.StationOffset(station_, static_cast<int>(layout_.record_size())), record);
  if (!read.ok()) return read;
  int32_t clock = 0;
  // Layouts without a clock use 0, which matters only for the integer time form.
  if (layout_.has_clock()) {
    const Result<int32_t> now = node_.ReadInt32(layout_.clock_register, 0);
    if (!now.ok()) return now.status();
    clock = *now;
  }
  const StationRecordFields f = ParseStationRecord(record, layout_.type);
  const int32_t t = StationSeconds(f, clock, layout_.type);
  view_.status_text = cache_.StationStatus(f.fault, f.status);
  // A fault takes precedence; otherwise a slot below 1 means empty and any other slot means a sow.
  view_.state = f.fault ? StationState::kFault : (f.slot < 1 ? StationState::kEmpty : StationState::kSow);
  if (view_.state == StationState::kSow && !SlotReachable(f.slot)) {
    // A slot number beyond the sow tables: no values to read.
    view_.sow_number = view_.transponder = view_.ration = view_.rest = StationTextCache::kUnknownText;
  } else if (view_.state == StationState::kSow) {
    // The sow's fixed values are read again only when a different slot appears.
    if (f.slot != last_slot_) {
      Status sow = ReadSowValues(f.slot);
      if (!sow.ok()) return sow;
    }
    const Result<float> eaten = ReadPairSum(layout_.eaten_register,
                                            layout_.StationOffset(f.slot, layout_.eaten_stride) + layout_.eaten_extra);
    if (!eaten.ok()) return eaten.status();
    // The rest text is formatted again only when its value changes; the NaN set by ReadSowValues
    // makes this comparison true for every new sow.
    const float rest = ration_value_ - *eaten;
    if (rest != rest_value_) {
      rest_value_ = rest;
      view_.rest = TwoDecimals(rest);
    }
  }
  // The slot is remembered only while a sow is shown, so a sow that returns after an empty or
  // fault state gets her values read again.
  last_slot_ = view_.state == StationState::kSow ? f.slot : -1;
  // With status 1, seconds stays at its last value and is hidden. Minutes change only while no sow
  // is shown.
  view_.seconds_visible = f.status != 1 && view_.state != StationState::kFault;
  if (f.status != 1) view_.seconds = t;
  if (view_.state != StationState::kSow) view_.minutes = MinutesEmpty(t);
  return Status::Ok();
}

bool StationActivity::SlotReachable(int16_t slot) const {
  const StationControllerLayout& l = layout_;
  // Every span the sow values would touch must fit within the registers' reach: 4 bytes for each
  // int32 and 8 for each float pair.
  return RegisterSpanFits(l.StationOffset(slot, l.sow_number_stride), 4) &&
         RegisterSpanFits(l.StationOffset(slot, l.transponder_stride) + l.transponder_extra, 4) &&
         RegisterSpanFits(l.StationOffset(slot, l.ration_stride) + l.ration_extra, 8) &&
         RegisterSpanFits(l.StationOffset(slot, l.eaten_stride) + l.eaten_extra, 8);
}

Status StationActivity::ReadSowValues(int16_t slot) {
  const Result<int32_t> number =
      node_.ReadInt32(layout_.sow_number_register, layout_.StationOffset(slot, layout_.sow_number_stride));
  if (!number.ok()) return number.status();
  const Result<int32_t> transponder = node_.ReadInt32(
      layout_.transponder_register, layout_.StationOffset(slot, layout_.transponder_stride) + layout_.transponder_extra);
  if (!transponder.ok()) return transponder.status();
  const Result<float> ration = ReadPairSum(
      layout_.ration_register, layout_.StationOffset(slot, layout_.ration_stride) + layout_.ration_extra);
  if (!ration.ok()) return ration.status();
  view_.sow_number = std::to_string(*number);
  view_.transponder = std::to_string(*transponder);
  ration_value_ = *ration;
  view_.ration = TwoDecimals(*ration);
  // NaN compares unequal to everything, so the next rest value is always formatted.
  rest_value_ = std::numeric_limits<float>::quiet_NaN();
  return Status::Ok();
}

Result<float> StationActivity::ReadPairSum(uint16_t reg, int64_t offset) const {
  std::array<uint8_t, 8> bytes{};
  Status read = node_.Read(reg, offset, bytes);
  if (!read.ok()) return read;
  // The value is the sum of two big-endian floats, at offset and offset+4.
  return GetBigEndianFloat(&bytes[0]) + GetBigEndianFloat(&bytes[4]);
}

Status StationActivity::ResetStation() const {
  // The station number is written as an int16 at offset 0.
  return node_.WriteInt16(layout_.reset_register, 0, static_cast<int16_t>(station_));
}

}  // namespace veltrano::trugo
