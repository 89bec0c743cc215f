// The course records of the treatment-course files: "Behand.dat" (sows) and
// "PBehand.dat" (gilts) hold 20-byte records keyed by the animal's number,
// "UBehand.dat" (young stock) 41-byte records keyed by a text. Each record
// is one step of a course: due on its day until a treatment carries it out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "handheld/datastore/fixed_record.h"

namespace veltrano::trugo {

inline constexpr int kCourseRecordSize = 20;
inline constexpr int kYoungStockCourseRecordSize = 41;

namespace course_layout {
inline constexpr int kAnimal = 0;       // int16: the animal's key in its events
inline constexpr int kDueDay = 2;       // int16 DayNumber
inline constexpr int kJournal = 4;      // int32
inline constexpr int kStep = 8;         // int16, 1-based
inline constexpr int kFollowUp = 10;    // int16 position of the next step's record; 0 none
inline constexpr int kCreatedBy = 12;   // int32 event position of the treatment that made the step
inline constexpr int kCarriedOut = 16;  // int32 event position of the treatment that did it; 0 still due
}  // namespace course_layout

namespace young_course_layout {
inline constexpr int kKey = 0, kKeySize = 12;
inline constexpr int kDueDay = 12;
inline constexpr int kJournal = 14;
inline constexpr int kStep = 18;
inline constexpr int kFollowUp = 20;
inline constexpr int kCreatedBy = 22;   // negative: none
inline constexpr int kCarriedOut = 26;  // -1: still due
inline constexpr int kLastDay = 34;     // day of the last treatment when both positions are negative
inline constexpr int kAmount = 30;      // int16, tenths: the amount the desktop planned
inline constexpr int kAnimals = 32;     // int16: the animals the desktop planned
inline constexpr int kPen = 36, kPenSize = 5;
}  // namespace young_course_layout

class TreatmentCourseRecord : public FixedRecord<kCourseRecordSize> {
 public:
  TreatmentCourseRecord() = default;
  explicit TreatmentCourseRecord(const Bytes& bytes) : FixedRecord(bytes) {}

  int16_t animal() const { return Int16At(course_layout::kAnimal); }
  void set_animal(int16_t v) { SetInt16At(course_layout::kAnimal, v); }
  int16_t due_day() const { return Int16At(course_layout::kDueDay); }
  void set_due_day(int16_t v) { SetInt16At(course_layout::kDueDay, v); }
  int32_t journal() const { return Int32At(course_layout::kJournal); }
  void set_journal(int32_t v) { SetInt32At(course_layout::kJournal, v); }
  int16_t step() const { return Int16At(course_layout::kStep); }
  void set_step(int16_t v) { SetInt16At(course_layout::kStep, v); }
  int16_t follow_up() const { return Int16At(course_layout::kFollowUp); }
  void set_follow_up(int16_t v) { SetInt16At(course_layout::kFollowUp, v); }
  int32_t created_by() const { return Int32At(course_layout::kCreatedBy); }
  void set_created_by(int32_t v) { SetInt32At(course_layout::kCreatedBy, v); }
  int32_t carried_out() const { return Int32At(course_layout::kCarriedOut); }
  void set_carried_out(int32_t v) { SetInt32At(course_layout::kCarriedOut, v); }

  bool is_blank() const;
  bool is_due() const { return carried_out() == 0; }
  void MarkDue() { set_carried_out(0); }
};

class YoungStockCourseRecord : public FixedRecord<kYoungStockCourseRecordSize> {
 public:
  YoungStockCourseRecord() = default;
  explicit YoungStockCourseRecord(const Bytes& bytes) : FixedRecord(bytes) {}

  std::string key() const { return TextAt(young_course_layout::kKey, young_course_layout::kKeySize); }
  void set_key(std::string_view v) { SetTextAt(young_course_layout::kKey, young_course_layout::kKeySize, v); }
  int16_t due_day() const { return Int16At(young_course_layout::kDueDay); }
  void set_due_day(int16_t v) { SetInt16At(young_course_layout::kDueDay, v); }
  int32_t journal() const { return Int32At(young_course_layout::kJournal); }
  void set_journal(int32_t v) { SetInt32At(young_course_layout::kJournal, v); }
  int16_t step() const { return Int16At(young_course_layout::kStep); }
  void set_step(int16_t v) { SetInt16At(young_course_layout::kStep, v); }
  int16_t follow_up() const { return Int16At(young_course_layout::kFollowUp); }
  void set_follow_up(int16_t v) { SetInt16At(young_course_layout::kFollowUp, v); }
  int32_t created_by() const { return Int32At(young_course_layout::kCreatedBy); }
  void set_created_by(int32_t v) { SetInt32At(young_course_layout::kCreatedBy, v); }
  int32_t carried_out() const { return Int32At(young_course_layout::kCarriedOut); }
  void set_carried_out(int32_t v) { SetInt32At(young_course_layout::kCarriedOut, v); }
  int16_t last_day() const { return Int16At(young_course_layout::kLastDay); }
  void set_last_day(int16_t v) { SetInt16At(young_course_layout::kLastDay, v); }
  int16_t amount_tenths() const { return Int16At(young_course_layout::kAmount); }
  int16_t animals() const { return Int16At(young_course_layout::kAnimals); }
  std::string pen() const { return TextAt(young_course_layout::kPen, young_course_layout::kPenSize); }

  bool is_blank() const;
  bool is_due() const { return carried_out() < 0; }
  void MarkDue() { set_carried_out(-1); }
};

}  // namespace veltrano::trugo
