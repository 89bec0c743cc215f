// The 20-byte treatment-course record of "Behand.dat" (sows) and
// "PBehand.dat" (gilts): one step of a course of treatment.
#pragma once

#include <cstdint>
#include <span>

#include "handheld/datastore/fixed_record.h"

namespace veltrano::trugo {

inline constexpr int kTreatmentCourseRecordSize = 20;

namespace course_layout {
inline constexpr int kAnimal = 0;     // int16: the sow's file number (gilts: their index)
inline constexpr int kDueDay = 2;     // int16 DayNumber
inline constexpr int kJournal = 4;    // int32
inline constexpr int kStep = 8;       // int16
inline constexpr int kFollowUp = 10;  // int16: position of the next step's record, 0 none
inline constexpr int kStartEvent = 12;  // int32: the medicine event that opened the course
inline constexpr int kDoneEvent = 16;   // int32: the event that carried the step out; 0 open
}  // namespace course_layout

class TreatmentCourseRecord : public FixedRecord<kTreatmentCourseRecordSize> {
 public:
  TreatmentCourseRecord() = default;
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

 private:
  explicit TreatmentCourseRecord(std::span<const uint8_t> bytes) : FixedRecord(bytes) {}
};

}  // namespace veltrano::trugo
