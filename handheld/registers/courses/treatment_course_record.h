// The course records of the treatment-course files: "Behand.dat" (sows) and
// "PBehand.dat" (gilts) hold 20-byte records keyed by the animal's number,
// "UBehand.dat" (young stock) 41-byte records keyed by a text. Each record
// is one step of a course: open on its due day until a treatment carries it
// out. Both kinds answer to the same names, so the course rules serve both.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "handheld/datastore/fixed_record.h"

namespace veltrano::trugo {

inline constexpr int kTreatmentCourseRecordSize = 20;
inline constexpr int kYoungStockCourseRecordSize = 41;

namespace course_layout {
inline constexpr int kAnimal = 0;     // int16: the sow's file number (gilts: their index)
inline constexpr int kDueDay = 2;     // int16 DayNumber
inline constexpr int kJournal = 4;    // int32
inline constexpr int kStep = 8;       // int16, 1-based
inline constexpr int kFollowUp = 10;  // int16: position of the next step's record, 0 none
inline constexpr int kStartEvent = 12;  // int32: the medicine event that made this step
inline constexpr int kDoneEvent = 16;   // int32: the event that carried the step out; 0 open
}  // namespace course_layout

namespace young_course_layout {
inline constexpr int kKey = 0, kKeySize = 12;
inline constexpr int kDueDay = 12;
inline constexpr int kJournal = 14;
inline constexpr int kStep = 18;
inline constexpr int kFollowUp = 20;
inline constexpr int kStartEvent = 22;  // position in "Ungdyr.dat"; negative: none
inline constexpr int kDoneEvent = 26;   // -1: open
inline constexpr int kLastDay = 34;     // day of the last treatment when both positions are negative
inline constexpr int kAmount = 30;      // int16, tenths: the amount the desktop planned
inline constexpr int kAnimals = 32;     // int16: the animals the desktop planned
inline constexpr int kPen = 36, kPenSize = 5;
}  // namespace young_course_layout

class TreatmentCourseRecord : public FixedRecord<kTreatmentCourseRecordSize> {
 public:
  TreatmentCourseRecord() = default;
  explicit TreatmentCourseRecord(const Bytes& bytes) : FixedRecord(bytes) {}
  // REQUIRES: bytes.size() >= kTreatmentCourseRecordSize.
  static TreatmentCourseRecord FromBytes(std::span<const uint8_t> bytes) { return TreatmentCourseRecord(bytes); }

  int16_t animal() const { return Int16At(course_layout::kAnimal); }
  void set_animal(int16_t v) { SetInt16At(course_layout::kAnimal, v); }
  int16_t due_day() const { return Int16At(course_layout::kDueDay); }
  void set_due_day(int16_t v) { SetInt16At(course_layout::kDueDay, v); }
  int32_t journal_number() const { return Int32At(course_layout::kJournal); }
  void set_journal_number(int32_t v) { SetInt32At(course_layout::kJournal, v); }
  int16_t step() const { return Int16At(course_layout::kStep); }
  void set_step(int16_t v) { SetInt16At(course_layout::kStep, v); }
  int16_t follow_up() const { return Int16At(course_layout::kFollowUp); }
  void set_follow_up(int16_t v) { SetInt16At(course_layout::kFollowUp, v); }
  int32_t start_event() const { return Int32At(course_layout::kStartEvent); }
  void set_start_event(int32_t v) { SetInt32At(course_layout::kStartEvent, v); }
  int32_t done_event() const { return Int32At(course_layout::kDoneEvent); }
  void set_done_event(int32_t v) { SetInt32At(course_layout::kDoneEvent, v); }
  bool done() const { return done_event() >= 1; }
  void Reopen() { set_done_event(0); }
  // A record blanked when its step was taken back: never a course step.
  bool is_blank() const { return std::all_of(bytes_.begin(), bytes_.end(), [](uint8_t b) { return b == 0; }); }

 private:
  explicit TreatmentCourseRecord(std::span<const uint8_t> bytes) : FixedRecord(bytes) {}
};

class YoungStockCourseRecord : public FixedRecord<kYoungStockCourseRecordSize> {
 public:
  YoungStockCourseRecord() = default;
  explicit YoungStockCourseRecord(const Bytes& bytes) : FixedRecord(bytes) {}

  std::string key() const { return TextAt(young_course_layout::kKey, young_course_layout::kKeySize); }
  void set_key(std::string_view v) { SetTextAt(young_course_layout::kKey, young_course_layout::kKeySize, v); }
  int16_t due_day() const { return Int16At(young_course_layout::kDueDay); }
  void set_due_day(int16_t v) { SetInt16At(young_course_layout::kDueDay, v); }
  int32_t journal_number() const { return Int32At(young_course_layout::kJournal); }
  void set_journal_number(int32_t v) { SetInt32At(young_course_layout::kJournal, v); }
  int16_t step() const { return Int16At(young_course_layout::kStep); }
  void set_step(int16_t v) { SetInt16At(young_course_layout::kStep, v); }
  int16_t follow_up() const { return Int16At(young_course_layout::kFollowUp); }
  void set_follow_up(int16_t v) { SetInt16At(young_course_layout::kFollowUp, v); }
  int32_t start_event() const { return Int32At(young_course_layout::kStartEvent); }
  void set_start_event(int32_t v) { SetInt32At(young_course_layout::kStartEvent, v); }
  int32_t done_event() const { return Int32At(young_course_layout::kDoneEvent); }
  void set_done_event(int32_t v) { SetInt32At(young_course_layout::kDoneEvent, v); }
  int16_t last_day() const { return Int16At(young_course_layout::kLastDay); }
  void set_last_day(int16_t v) { SetInt16At(young_course_layout::kLastDay, v); }
  bool done() const { return done_event() >= 0; }
  void Reopen() { set_done_event(-1); }
  bool is_blank() const { return std::all_of(bytes_.begin(), bytes_.end(), [](uint8_t b) { return b == 0; }); }
  int16_t amount_tenths() const { return Int16At(young_course_layout::kAmount); }
  int16_t animals() const { return Int16At(young_course_layout::kAnimals); }
  std::string pen() const { return TextAt(young_course_layout::kPen, young_course_layout::kPenSize); }
};

}  // namespace veltrano::trugo
