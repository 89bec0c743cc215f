// The 100-byte sow record of "Soer.dat": named fields on a record that keeps
// all its bytes, so fields this layer does not know travel back unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "handheld/datastore/data_file_table.h"
#include "handheld/datastore/fixed_record.h"

namespace veltrano::trugo {

namespace sow_layout {
inline constexpr int kFileNumber = 0;     // int16, 1-based position in Soer.dat
inline constexpr int kKindFlags = 2;      // int16: low 4 bits kind (1), 0x20 master data changed, 0x40 pen changed
inline constexpr int kEntryDay = 4;       // int16 DayNumber
inline constexpr int kEntryPen = 6, kEntryPenSize = 5;
inline constexpr int kNumber = 11, kNumberSize = 10;
inline constexpr int kBreed = 21, kBreedSize = 6;
inline constexpr int kPigletsWithSow = 27;  // int8, derived from the events
inline constexpr int kTransponder = 28;   // int32, 0 = none
inline constexpr int kIndex = 32;         // int16
inline constexpr int kBirthDay = 34;      // int16 DayNumber
inline constexpr int kLitter = 36;        // int16
inline constexpr int kFarm = 38;          // int16, 0 = none
// 40..43: the desktop's, kept as read.
inline constexpr int kCurrentPen = 44, kCurrentPenSize = 5;
inline constexpr int kParity = 49;        // int8, derived
inline constexpr int kStatus = 50;        // int16: 1 entered .. 5 removed, derived
inline constexpr int kStatusDay = 52;     // int16 DayNumber, derived
inline constexpr int kDeadlineDay = 54;   // int16 DayNumber, from the desktop
inline constexpr int kEarTag = 56, kEarTagSize = 7;
inline constexpr int kMarks = 63;         // uint8, bits below
// 64..65: the desktop's, kept as read.
inline constexpr int kDyrId = 66, kDyrIdSize = 14;
inline constexpr int kTextTransponder = 80, kTextTransponderSize = 20;
}  // namespace sow_layout

inline constexpr int16_t kSowRecordKind = 1;
inline constexpr int16_t kSowMasterDataChanged = 0x20;
inline constexpr int16_t kSowPenChanged = 0x40;

// Marks (+63).
inline constexpr uint8_t kSowMustBeCulled = 0x01;
inline constexpr uint8_t kSowHeatNotServed = 0x02;
inline constexpr uint8_t kSowPregnancyNegative = 0x04;

// The sow's status (+50), derived from her main events.
enum SowStatus : int16_t {
  kStatusNone = 0,  // the sow card's value with no sow shown
  kStatusEntered = 1,
  kStatusMated = 2,
  kStatusFarrowed = 3,
  kStatusWeaned = 4,
  kStatusRemoved = 5,
};

class SowRecord : public FixedRecord<kSowRecordSize> {
 public:
  SowRecord() = default;
  explicit SowRecord(const Bytes& bytes) : FixedRecord(bytes) {}
  // REQUIRES: bytes.size() >= kSowRecordSize.
  static SowRecord FromBytes(std::span<const uint8_t> bytes) { return SowRecord(bytes); }

  int16_t file_number() const { return Int16At(sow_layout::kFileNumber); }
  void set_file_number(int16_t v) { SetInt16At(sow_layout::kFileNumber, v); }
  int16_t kind_flags() const { return Int16At(sow_layout::kKindFlags); }
  void set_kind_flags(int16_t v) { SetInt16At(sow_layout::kKindFlags, v); }
  int16_t entry_day() const { return Int16At(sow_layout::kEntryDay); }
  void set_entry_day(int16_t v) { SetInt16At(sow_layout::kEntryDay, v); }
  std::string entry_pen() const { return TextAt(sow_layout::kEntryPen, sow_layout::kEntryPenSize); }
  void set_entry_pen(std::string_view v) { SetTextAt(sow_layout::kEntryPen, sow_layout::kEntryPenSize, v); }

  // The sow number: the table's sort key, at most 9 bytes.
  std::string_view number() const;
  void set_number(std::string_view v) { SetTextAt(sow_layout::kNumber, sow_layout::kNumberSize, v); }

  std::string breed() const { return TextAt(sow_layout::kBreed, sow_layout::kBreedSize); }
  void set_breed(std::string_view v) { SetTextAt(sow_layout::kBreed, sow_layout::kBreedSize, v); }
  int8_t piglets_with_sow() const { return static_cast<int8_t>(bytes_[sow_layout::kPigletsWithSow]); }
  void set_piglets_with_sow(int8_t v) { bytes_[sow_layout::kPigletsWithSow] = static_cast<uint8_t>(v); }
  int32_t transponder() const { return Int32At(sow_layout::kTransponder); }
  void set_transponder(int32_t v) { SetInt32At(sow_layout::kTransponder, v); }
  int16_t index() const { return Int16At(sow_layout::kIndex); }
  void set_index(int16_t v) { SetInt16At(sow_layout::kIndex, v); }
  int16_t birth_day() const { return Int16At(sow_layout::kBirthDay); }
  void set_birth_day(int16_t v) { SetInt16At(sow_layout::kBirthDay, v); }
  int16_t litter() const { return Int16At(sow_layout::kLitter); }
  void set_litter(int16_t v) { SetInt16At(sow_layout::kLitter, v); }
  int16_t farm() const { return Int16At(sow_layout::kFarm); }
  void set_farm(int16_t v) { SetInt16At(sow_layout::kFarm, v); }
  std::string current_pen() const { return TextAt(sow_layout::kCurrentPen, sow_layout::kCurrentPenSize); }
  void set_current_pen(std::string_view v) { SetTextAt(sow_layout::kCurrentPen, sow_layout::kCurrentPenSize, v); }
  int8_t parity() const { return static_cast<int8_t>(bytes_[sow_layout::kParity]); }
  void set_parity(int8_t v) { bytes_[sow_layout::kParity] = static_cast<uint8_t>(v); }
  int16_t status() const { return Int16At(sow_layout::kStatus); }
  void set_status(int16_t v) { SetInt16At(sow_layout::kStatus, v); }
  int16_t status_day() const { return Int16At(sow_layout::kStatusDay); }
  void set_status_day(int16_t v) { SetInt16At(sow_layout::kStatusDay, v); }
  int16_t deadline_day() const { return Int16At(sow_layout::kDeadlineDay); }
  void set_deadline_day(int16_t v) { SetInt16At(sow_layout::kDeadlineDay, v); }
  uint8_t marks() const { return bytes_[sow_layout::kMarks]; }
  void set_marks(uint8_t v) { bytes_[sow_layout::kMarks] = v; }
  std::string ear_tag() const { return TextAt(sow_layout::kEarTag, sow_layout::kEarTagSize); }
  void set_ear_tag(std::string_view v) { SetTextAt(sow_layout::kEarTag, sow_layout::kEarTagSize, v); }
  std::string dyr_id() const { return TextAt(sow_layout::kDyrId, sow_layout::kDyrIdSize); }
  void set_dyr_id(std::string_view v) { SetTextAt(sow_layout::kDyrId, sow_layout::kDyrIdSize, v); }
  std::string text_transponder() const {
    return TextAt(sow_layout::kTextTransponder, sow_layout::kTextTransponderSize);
  }
  // A text tag of 20 characters fills the field without a terminator.
  void set_text_transponder(std::string_view v) {
    SetBrimTextAt(sow_layout::kTextTransponder, sow_layout::kTextTransponderSize, v);
  }

 private:
  explicit SowRecord(std::span<const uint8_t> bytes) : FixedRecord(bytes) {}
};

}  // namespace veltrano::trugo
