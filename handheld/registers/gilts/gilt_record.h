// The 87-byte gilt record of "Polte.dat" (gilt n at 12 + n * 87). The
// 16- and 32-bit fields at odd offsets are read and written byte by byte;
// the record keeps all its bytes, so what the handheld does not use goes
// back to the desktop as it came.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "handheld/datastore/data_file_table.h"
#include "handheld/datastore/fixed_record.h"

namespace veltrano::trugo {

namespace gilt_layout {
inline constexpr int kVaccinationMarks = 0;  // bits set by the gilt work list's "Vacc"
inline constexpr int kBreed = 4, kBreedSize = 5;
inline constexpr int kBirthDay = 9;          // int16 DayNumber
inline constexpr int kEarTag = 11, kEarTagSize = 7;
inline constexpr int kIndex = 18;            // int16
inline constexpr int kSex = 20;              // int8: 0 female, 1 male
inline constexpr int kFlags = 21;            // change flags, below
inline constexpr int kTestPermission = 22;   // 0: may not join a test batch
inline constexpr int kPen = 23, kPenSize = 5;
inline constexpr int kTransponder = 28;      // int32; 0 none; -(a * 10000 + b) for a-b
inline constexpr int kOrder = 32;            // int16: >= 0 order index; -1 none; < -1 minus a status day
inline constexpr int kStatus = 34;           // int8, below
inline constexpr int kMother = 35, kMotherSize = 7;
inline constexpr int kFather = 42, kFatherSize = 7;
inline constexpr int kSecondCard = 49;       // int16
inline constexpr int kFirstCard = 51;        // int16
inline constexpr int kDyrId = 53, kDyrIdSize = 14;
inline constexpr int kTextTransponder = 67, kTextTransponderSize = 20;
}  // namespace gilt_layout

// Change flags (+21): the handheld only sets them.
inline constexpr uint8_t kGiltPenChanged = 0x01;
inline constexpr uint8_t kGiltTransponderChanged = 0x02;
inline constexpr uint8_t kGiltOrderChanged = 0x04;
inline constexpr uint8_t kGiltStatusChanged = 0x08;
inline constexpr uint8_t kGiltSexChanged = 0x10;

enum GiltStatus : int8_t {
  kGiltActive = 0,
  kGiltDead = 1,
  kGiltSlaughtered = 2,
  kGiltUnsuitable = 3,
  kGiltTransferred = 4,  // entered the sow herd, or reserved
  kGiltDelivered = 5,
};

inline constexpr int16_t kGiltNoOrder = -1;

class GiltRecord : public FixedRecord<kGiltRecordSize> {
 public:
  GiltRecord() = default;
  explicit GiltRecord(const Bytes& bytes) : FixedRecord(bytes) {}
  // REQUIRES: bytes.size() >= kGiltRecordSize.
  static GiltRecord FromBytes(std::span<const uint8_t> bytes) { return GiltRecord(bytes); }

  uint8_t vaccination_marks() const { return bytes_[gilt_layout::kVaccinationMarks]; }
  void set_vaccination_marks(uint8_t v) { bytes_[gilt_layout::kVaccinationMarks] = v; }
  std::string breed() const { return TextAt(gilt_layout::kBreed, gilt_layout::kBreedSize); }
  void set_breed(std::string_view v) { SetTextAt(gilt_layout::kBreed, gilt_layout::kBreedSize, v); }
  int16_t birth_day() const { return Int16At(gilt_layout::kBirthDay); }
  void set_birth_day(int16_t v) { SetInt16At(gilt_layout::kBirthDay, v); }
  std::string ear_tag() const { return TextAt(gilt_layout::kEarTag, gilt_layout::kEarTagSize); }
  void set_ear_tag(std::string_view v) { SetTextAt(gilt_layout::kEarTag, gilt_layout::kEarTagSize, v); }
  int16_t index() const { return Int16At(gilt_layout::kIndex); }
  void set_index(int16_t v) { SetInt16At(gilt_layout::kIndex, v); }
  int8_t sex() const { return static_cast<int8_t>(bytes_[gilt_layout::kSex]); }
  void set_sex(int8_t v) { bytes_[gilt_layout::kSex] = static_cast<uint8_t>(v); }
  uint8_t flags() const { return bytes_[gilt_layout::kFlags]; }
  void add_flags(uint8_t f) { bytes_[gilt_layout::kFlags] = static_cast<uint8_t>(bytes_[gilt_layout::kFlags] | f); }
  uint8_t test_permission() const { return bytes_[gilt_layout::kTestPermission]; }
  std::string pen() const { return TextAt(gilt_layout::kPen, gilt_layout::kPenSize); }
  void set_pen(std::string_view v) { SetTextAt(gilt_layout::kPen, gilt_layout::kPenSize, v); }
  int32_t transponder() const { return Int32At(gilt_layout::kTransponder); }
  void set_transponder(int32_t v) { SetInt32At(gilt_layout::kTransponder, v); }
  int16_t order() const { return Int16At(gilt_layout::kOrder); }
  void set_order(int16_t v) { SetInt16At(gilt_layout::kOrder, v); }
  int8_t status() const { return static_cast<int8_t>(bytes_[gilt_layout::kStatus]); }
  void set_status(int8_t v) { bytes_[gilt_layout::kStatus] = static_cast<uint8_t>(v); }
  std::string mother() const { return TextAt(gilt_layout::kMother, gilt_layout::kMotherSize); }
  void set_mother(std::string_view v) { SetTextAt(gilt_layout::kMother, gilt_layout::kMotherSize, v); }
  std::string father() const { return TextAt(gilt_layout::kFather, gilt_layout::kFatherSize); }
  void set_father(std::string_view v) { SetTextAt(gilt_layout::kFather, gilt_layout::kFatherSize, v); }
  int16_t second_card() const { return Int16At(gilt_layout::kSecondCard); }
  int16_t first_card() const { return Int16At(gilt_layout::kFirstCard); }
  std::string dyr_id() const { return TextAt(gilt_layout::kDyrId, gilt_layout::kDyrIdSize); }
  void set_dyr_id(std::string_view v) { SetTextAt(gilt_layout::kDyrId, gilt_layout::kDyrIdSize, v); }
  std::string text_transponder() const {
    return TextAt(gilt_layout::kTextTransponder, gilt_layout::kTextTransponderSize);
  }
  // A text tag of 20 characters fills the field without a terminator.
  void set_text_transponder(std::string_view v) {
    SetBrimTextAt(gilt_layout::kTextTransponder, gilt_layout::kTextTransponderSize, v);
  }

 private:
  explicit GiltRecord(std::span<const uint8_t> bytes) : FixedRecord(bytes) {}
};

}  // namespace veltrano::trugo
