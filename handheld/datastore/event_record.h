// The 44-byte event record of "Haen.dat" and "PHaen.dat" (young stock uses
// the same size in "Ungdyr.dat"). The record keeps all its bytes; the kind
// fields behind offset 11 depend on the kind and are reached by offset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "handheld/datastore/data_file_table.h"
#include "handheld/datastore/fixed_record.h"

namespace veltrano::trugo {

namespace event_layout {
inline constexpr int kAnimal = 0;     // int16: the sow's file number (gilts: index in Polte.dat)
inline constexpr int kKindFlags = 2;   // int8: kind in the low bits, flags 0x10/0x20/0x40
inline constexpr int kExtra = 3;      // uint8
inline constexpr int kDay = 4;        // int16 DayNumber
inline constexpr int kPen = 6, kPenSize = 5;
inline constexpr int kKindFields = 11;
// Kind fields used by the generator of sample herds.
inline constexpr int kMatingBoar1 = 11, kBoarSize = 7;
inline constexpr int kFarrowingBornAlive = 12;
inline constexpr int kFarrowingStillborn = 16;
inline constexpr int kWeaningWeaned = 12;
inline constexpr int kMedicineJournal = 12;  // int32
inline constexpr int kMedicineAmount = 16;   // int16, tenths
}  // namespace event_layout

enum EventKind : int8_t {
  kEventMating = 2,
  kEventFarrowing = 3,
  kEventWeaning = 4,
  kEventRemoval = 5,
  kEventSupplementary = 6,
  kEventMedicine = 7,
  kEventWorkItem = 8,
};

inline constexpr int8_t kEventDeleted = 0x10;
inline constexpr int8_t kEventChanged = 0x20;
inline constexpr int8_t kEventKindFlag = 0x40;

class EventRecord : public FixedRecord<kEventRecordSize> {
 public:
  EventRecord() = default;
  explicit EventRecord(const Bytes& bytes) : FixedRecord(bytes) {}

  int16_t animal() const { return Int16At(event_layout::kAnimal); }
  void set_animal(int16_t v) { SetInt16At(event_layout::kAnimal, v); }
  int8_t kind_flags() const { return static_cast<int8_t>(bytes_[event_layout::kKindFlags]); }
  void set_kind_flags(int8_t v) { bytes_[event_layout::kKindFlags] = static_cast<uint8_t>(v); }
  uint8_t extra() const { return bytes_[event_layout::kExtra]; }
  void set_extra(uint8_t v) { bytes_[event_layout::kExtra] = v; }
  int16_t day() const { return Int16At(event_layout::kDay); }
  void set_day(int16_t v) { SetInt16At(event_layout::kDay, v); }
  std::string pen() const { return TextAt(event_layout::kPen, event_layout::kPenSize); }
  void set_pen(std::string_view v) { SetTextAt(event_layout::kPen, event_layout::kPenSize, v); }
};

}  // namespace veltrano::trugo
