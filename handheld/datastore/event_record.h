// The 44-byte event record of "Haen.dat" (sows) and "PHaen.dat" (gilts);
// young stock uses the same size in "Ungdyr.dat". The record keeps all its
// bytes, so a rewrite returns the bytes a kind does not use unchanged; the
// kind fields behind offset 11 depend on the kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "handheld/datastore/data_file_table.h"
#include "handheld/datastore/fixed_record.h"

namespace veltrano::trugo {

namespace event_layout {
inline constexpr int kAnimal = 0;     // int16: the sow's file number (gilts: index in Polte.dat)
inline constexpr int kKindFlags = 2;  // int8: kind in the low bits, flags 0x10/0x20/0x40
inline constexpr int kExtra = 3;      // uint8: mating collection day; work item 1 = made by a rule
inline constexpr int kDay = 4;        // int16 DayNumber
inline constexpr int kPen = 6, kPenSize = 5;
inline constexpr int kKindFields = 11;
// Mating
inline constexpr int kMatingBoar1 = 11, kMatingBoar2 = 18, kMatingBoar3 = 25, kBoarSize = 7;
// Farrowing (int16 unless noted)
inline constexpr int kFarrowingBornAlive = 12;
inline constexpr int kFarrowingFemalesOrWeak = 14;
inline constexpr int kFarrowingStillborn = 16;
inline constexpr int kFarrowingFostered = 18;
inline constexpr int kFarrowingSat = 20, kSatSize = 5;
inline constexpr int kFarrowingDeadFemales = 26;
inline constexpr int kFarrowingWeak = 28;
inline constexpr int kFarrowingLitterWeight = 30;  // tenths
inline constexpr int kFarrowingLitterId = 32, kLitterIdSize = 9;
// Weaning
inline constexpr int kWeaningWeaned = 12;
inline constexpr int kWeaningWeight = 14;
inline constexpr int kWeaningToPen = 16, kToPenSize = 5;
// Removal
inline constexpr int kRemovalCode1 = 11, kRemovalCode2 = 18, kCodeSize = 7;
// Supplementary registration
inline constexpr int kSupplementaryCode = 11;
inline constexpr int kSupplementaryCount = 18;
// Medicine
inline constexpr int kMedicineWithdrawalDays = 11;  // uint8
inline constexpr int kMedicineJournal = 12;         // int32
inline constexpr int kMedicineAmount = 16;          // int16, tenths
inline constexpr int kMedicinePigs = 18;
inline constexpr int kMedicinePerson = 20, kPersonSize = 10;
inline constexpr int kMedicineVoucher = 30;
inline constexpr int kMedicineRemark = 32, kRemarkSize = 8;
// Work item
inline constexpr int kWorkRuleList = 11;  // int8: the sow status whose rule list holds the rule
inline constexpr int kWorkRule = 12;      // int16: rule index + 1, 0 = none
inline constexpr int kWorkPerson = 14;
}  // namespace event_layout

enum EventKind : int8_t {
  kEventMasterData = 1,  // never stored: the field editor's kind for the sow record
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
inline constexpr int8_t kEventKindFlag = 0x40;  // mating: pregnant; weaning: partial ("Flex")

class EventRecord : public FixedRecord<kEventRecordSize> {
 public:
  EventRecord() = default;
  explicit EventRecord(const Bytes& bytes) : FixedRecord(bytes) {}
  // REQUIRES: bytes.size() >= kEventRecordSize.
  static EventRecord FromBytes(std::span<const uint8_t> bytes) { return EventRecord(bytes); }

  int16_t animal() const { return Int16At(event_layout::kAnimal); }
  void set_animal(int16_t v) { SetInt16At(event_layout::kAnimal, v); }
  int8_t kind_flags() const { return static_cast<int8_t>(bytes_[event_layout::kKindFlags]); }
  void set_kind_flags(int8_t v) { bytes_[event_layout::kKindFlags] = static_cast<uint8_t>(v); }
  void add_flags(int8_t f) { set_kind_flags(static_cast<int8_t>(kind_flags() | f)); }
  bool has_flag(int8_t f) const { return (kind_flags() & f) != 0; }
  // The kind as a load sees it: the signed byte modulo 32, so deleted
  // records and those with the top bit set fall outside 2..8.
  int LoadedKind() const { return kind_flags() % 32; }
  // The kind as the field editor sees it: the signed byte modulo 16.
  int EditedKind() const { return kind_flags() % 16; }
  uint8_t extra() const { return bytes_[event_layout::kExtra]; }
  void set_extra(uint8_t v) { bytes_[event_layout::kExtra] = v; }
  int16_t day() const { return Int16At(event_layout::kDay); }
  void set_day(int16_t v) { SetInt16At(event_layout::kDay, v); }
  std::string pen() const { return TextAt(event_layout::kPen, event_layout::kPenSize); }
  void set_pen(std::string_view v) { SetTextAt(event_layout::kPen, event_layout::kPenSize, v); }

  // Mating. `boar` is 1..3.
  std::string boar(int boar) const { return TextAt(BoarOffset(boar), event_layout::kBoarSize); }
  void set_boar(int boar, std::string_view v) { SetTextAt(BoarOffset(boar), event_layout::kBoarSize, v); }

  // Farrowing.
  int16_t born_alive() const { return Int16At(event_layout::kFarrowingBornAlive); }
  void set_born_alive(int16_t v) { SetInt16At(event_layout::kFarrowingBornAlive, v); }
  int16_t females_or_weak() const { return Int16At(event_layout::kFarrowingFemalesOrWeak); }
  void set_females_or_weak(int16_t v) { SetInt16At(event_layout::kFarrowingFemalesOrWeak, v); }
  int16_t stillborn() const { return Int16At(event_layout::kFarrowingStillborn); }
  void set_stillborn(int16_t v) { SetInt16At(event_layout::kFarrowingStillborn, v); }
  int16_t fostered() const { return Int16At(event_layout::kFarrowingFostered); }
  void set_fostered(int16_t v) { SetInt16At(event_layout::kFarrowingFostered, v); }
  std::string sat() const { return TextAt(event_layout::kFarrowingSat, event_layout::kSatSize); }
  void set_sat(std::string_view v) { SetTextAt(event_layout::kFarrowingSat, event_layout::kSatSize, v); }
  int16_t dead_females() const { return Int16At(event_layout::kFarrowingDeadFemales); }
  void set_dead_females(int16_t v) { SetInt16At(event_layout::kFarrowingDeadFemales, v); }
  int16_t weak() const { return Int16At(event_layout::kFarrowingWeak); }
  void set_weak(int16_t v) { SetInt16At(event_layout::kFarrowingWeak, v); }
  int16_t litter_weight() const { return Int16At(event_layout::kFarrowingLitterWeight); }
  void set_litter_weight(int16_t v) { SetInt16At(event_layout::kFarrowingLitterWeight, v); }
  std::string litter_id() const { return TextAt(event_layout::kFarrowingLitterId, event_layout::kLitterIdSize); }
  void set_litter_id(std::string_view v) {
    SetTextAt(event_layout::kFarrowingLitterId, event_layout::kLitterIdSize, v);
  }

  // Weaning.
  int16_t weaned() const { return Int16At(event_layout::kWeaningWeaned); }
  void set_weaned(int16_t v) { SetInt16At(event_layout::kWeaningWeaned, v); }
  int16_t weight() const { return Int16At(event_layout::kWeaningWeight); }
  void set_weight(int16_t v) { SetInt16At(event_layout::kWeaningWeight, v); }
  std::string to_pen() const { return TextAt(event_layout::kWeaningToPen, event_layout::kToPenSize); }
  void set_to_pen(std::string_view v) { SetTextAt(event_layout::kWeaningToPen, event_layout::kToPenSize, v); }

  // Removal. `code` is 1 or 2.
  std::string removal_code(int code) const { return TextAt(RemovalCodeOffset(code), event_layout::kCodeSize); }
  void set_removal_code(int code, std::string_view v) {
    SetTextAt(RemovalCodeOffset(code), event_layout::kCodeSize, v);
  }

  // Supplementary registration.
  std::string code() const { return TextAt(event_layout::kSupplementaryCode, event_layout::kCodeSize); }
  void set_code(std::string_view v) { SetTextAt(event_layout::kSupplementaryCode, event_layout::kCodeSize, v); }
  int16_t count() const { return Int16At(event_layout::kSupplementaryCount); }
  void set_count(int16_t v) { SetInt16At(event_layout::kSupplementaryCount, v); }

  // Medicine.
  uint8_t withdrawal_days() const { return bytes_[event_layout::kMedicineWithdrawalDays]; }
  void set_withdrawal_days(uint8_t v) { bytes_[event_layout::kMedicineWithdrawalDays] = v; }
  int32_t journal_number() const { return Int32At(event_layout::kMedicineJournal); }
  void set_journal_number(int32_t v) { SetInt32At(event_layout::kMedicineJournal, v); }
  int16_t amount() const { return Int16At(event_layout::kMedicineAmount); }
  void set_amount(int16_t v) { SetInt16At(event_layout::kMedicineAmount, v); }
  int16_t pigs() const { return Int16At(event_layout::kMedicinePigs); }
  void set_pigs(int16_t v) { SetInt16At(event_layout::kMedicinePigs, v); }
  std::string medicine_person() const { return TextAt(event_layout::kMedicinePerson, event_layout::kPersonSize); }
  void set_medicine_person(std::string_view v) {
    SetTextAt(event_layout::kMedicinePerson, event_layout::kPersonSize, v);
  }
  int16_t voucher() const { return Int16At(event_layout::kMedicineVoucher); }
  void set_voucher(int16_t v) { SetInt16At(event_layout::kMedicineVoucher, v); }
  std::string remark() const { return TextAt(event_layout::kMedicineRemark, event_layout::kRemarkSize); }
  void set_remark(std::string_view v) { SetTextAt(event_layout::kMedicineRemark, event_layout::kRemarkSize, v); }

  // Work item.
  int8_t rule_list() const { return static_cast<int8_t>(bytes_[event_layout::kWorkRuleList]); }
  void set_rule_list(int8_t v) { bytes_[event_layout::kWorkRuleList] = static_cast<uint8_t>(v); }
  int16_t rule() const { return Int16At(event_layout::kWorkRule); }
  void set_rule(int16_t v) { SetInt16At(event_layout::kWorkRule, v); }
  std::string work_person() const { return TextAt(event_layout::kWorkPerson, event_layout::kPersonSize); }
  void set_work_person(std::string_view v) { SetTextAt(event_layout::kWorkPerson, event_layout::kPersonSize, v); }

 private:
  explicit EventRecord(std::span<const uint8_t> bytes) : FixedRecord(bytes) {}
  // Out-of-range numbers fall back to the first boar or code.
  static int BoarOffset(int boar) {
    return boar == 2 ? event_layout::kMatingBoar2 : boar == 3 ? event_layout::kMatingBoar3 : event_layout::kMatingBoar1;
  }
  static int RemovalCodeOffset(int code) {
    return code == 2 ? event_layout::kRemovalCode2 : event_layout::kRemovalCode1;
  }
};

}  // namespace veltrano::trugo
