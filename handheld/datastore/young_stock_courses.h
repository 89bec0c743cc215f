// Treatment courses of young stock ("UBehand.dat"): the due steps of a
// medicine journal entry's course for one group of young stock, keyed by the
// group's text (the remark of its registrations) and the journal number.
// Registering a treatment completes the due step and appends the next one;
// undoing a step reopens it. Positions of registrations are record numbers of
// "Ungdyr.dat".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/data_store_prompts.h"
#include "handheld/datastore/fixed_record.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

inline constexpr int kYoungStockCourseRecordSize = 41;

namespace young_course_layout {
inline constexpr int kText = 0, kTextSize = 12;
inline constexpr int kDueDay = 12;       // int16
inline constexpr int kJournal = 14;      // int32
inline constexpr int kStep = 18;         // int16, 1-based
inline constexpr int kFollowUp = 20;     // int16; 0 none
inline constexpr int kStartedBy = 22;    // int32; negative none
inline constexpr int kDoneBy = 26;       // int32; -1 still due
inline constexpr int kAmount = 30;       // int16, tenths
inline constexpr int kAnimals = 32;      // int16
inline constexpr int kLastDay = 34;      // int16: day of the last treatment when both positions are negative
inline constexpr int kPen = 36, kPenSize = 5;
}  // namespace young_course_layout

class YoungStockCourseRecord : public FixedRecord<kYoungStockCourseRecordSize> {
 public:
  YoungStockCourseRecord() = default;
  explicit YoungStockCourseRecord(const Bytes& bytes) : FixedRecord(bytes) {}

  std::string text() const { return TextAt(young_course_layout::kText, young_course_layout::kTextSize); }
  void set_text(std::string_view v) { SetTextAt(young_course_layout::kText, young_course_layout::kTextSize, v); }
  int16_t due_day() const { return Int16At(young_course_layout::kDueDay); }
  void set_due_day(int16_t v) { SetInt16At(young_course_layout::kDueDay, v); }
  int32_t journal() const { return Int32At(young_course_layout::kJournal); }
  void set_journal(int32_t v) { SetInt32At(young_course_layout::kJournal, v); }
  int16_t step() const { return Int16At(young_course_layout::kStep); }
  void set_step(int16_t v) { SetInt16At(young_course_layout::kStep, v); }
  int16_t follow_up() const { return Int16At(young_course_layout::kFollowUp); }
  void set_follow_up(int16_t v) { SetInt16At(young_course_layout::kFollowUp, v); }
  int32_t started_by() const { return Int32At(young_course_layout::kStartedBy); }
  void set_started_by(int32_t v) { SetInt32At(young_course_layout::kStartedBy, v); }
  int32_t done_by() const { return Int32At(young_course_layout::kDoneBy); }
  void set_done_by(int32_t v) { SetInt32At(young_course_layout::kDoneBy, v); }
  bool done() const { return done_by() >= 0; }
  int16_t amount_tenths() const { return Int16At(young_course_layout::kAmount); }
  int16_t animals() const { return Int16At(young_course_layout::kAnimals); }
  int16_t last_day() const { return Int16At(young_course_layout::kLastDay); }
  std::string pen() const { return TextAt(young_course_layout::kPen, young_course_layout::kPenSize); }
  bool empty() const;
};

// Set by every advance and undo of a course (sows, gilts, young stock); the
// work lists clear it before they open a card and rebuild when it is set.
extern bool TreatmentChanged;

// The course records of "UBehand.dat" (desktop's and handheld's).
class YoungStockCourses {
 public:
  // REQUIRES: `set` outlives this object.
  explicit YoungStockCourses(DataFileSet& set) : set_(set) {}

  bool present() const { return set_.is_open(DataFileId::kUBehand); }
  int64_t count() const;
  Result<YoungStockCourseRecord> Read(int64_t position) const;
  Status Write(int64_t position, const YoungStockCourseRecord& record);

  // Removes the record: dropped when it is the file's last record appended
  // here, else cleared to zeros.
  Status Remove(int64_t position);

  // The first record (lowest position) with this journal number and text;
  // -1 when none.
  Result<int64_t> FindFirst(int32_t journal, std::string_view text) const;
  // Whether `position` is the file's last record and was appended here.
  bool IsLastAppended(int64_t position) const;

  DataFileSet& set() const { return set_; }

 private:
  DataFileSet& set_;
};

// Checks a treatment of the group `text` with `journal` on `day` against
// its course and records it; false when it is refused (a day before the
// course's last treatment) or the user declines a day off the due day.
bool RegisterYoungStockTreatment(YoungStockCourses& courses, DataStorePrompts& prompts, std::string_view text,
                                 int16_t day, int32_t journal, int32_t registration);
// Marks the record done by `registration` (position < 0: a course's first
// treatment, not stored) and appends the next step when the journal entry
// has one.
Status AdvanceYoungStockTreatment(YoungStockCourses& courses, int64_t position, YoungStockCourseRecord& record,
                                  int32_t registration);
// Reopens the step: the follow-up is dropped when it is the file's last
// record appended here, else blanked.
Status UndoYoungStockTreatment(YoungStockCourses& courses, int64_t position, YoungStockCourseRecord& record);

}  // namespace veltrano::trugo
