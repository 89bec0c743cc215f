// Treatment courses: a journal entry may prescribe further treatments at
// fixed day offsets from the first. The due steps are kept as course
// records ("Behand.dat" sows, "PBehand.dat" gilts, "UBehand.dat" young
// stock). Registering a treatment carries out the animal's due step of that
// journal number and appends the next one; undoing reopens the step and
// takes its follow-up away again.
//
// Every change is written through at once; a failed read or write is
// returned, never passed over.
#pragma once

#include <cstdint>
#include <string_view>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/data_store_prompts.h"
#include "handheld/registers/courses/treatment_course_record.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

// Set by every advance and undo; the work lists clear it before they open a
// card and rebuild when it is set afterwards. UI thread only.
extern uint8_t TreatmentChanged;

// The messages of the register step (fixed Danish texts, 8-bit).
inline constexpr std::string_view kTreatmentBeforeLast = "Behandling f\xF8r sidste behandling";
inline constexpr std::string_view kTreatmentOffCourse = "Behandling udenfor forl\xF8" "bet, fors\xE6t?";

// Register results.
inline constexpr int kTreatmentRefused = 0;
inline constexpr int kTreatmentAccepted = 1;

// `event` is the position in "Haen.dat" of the treatment event. Returns 1
// when the treatment is accepted and recorded, 0 when refused (the user was
// told why).
Result<int> RegisterSowTreatment(DataFileSet& set, DataStorePrompts& prompts, int16_t animal, int16_t day,
                                 int32_t journal, int32_t event);
// `position` < 0: the record is not stored yet (a new course).
Status AdvanceSowTreatment(DataFileSet& set, int position, TreatmentCourseRecord& record, int32_t event);
Status UndoSowTreatment(DataFileSet& set, int position, TreatmentCourseRecord& record);

// Gilts: the same on "PBehand.dat" with the events of "PHaen.dat".
Result<int> RegisterGiltTreatment(DataFileSet& set, DataStorePrompts& prompts, int16_t animal, int16_t day,
                                  int32_t journal, int32_t event);
Status AdvanceGiltTreatment(DataFileSet& set, int position, TreatmentCourseRecord& record, int32_t event);
Status UndoGiltTreatment(DataFileSet& set, int position, TreatmentCourseRecord& record);

// Young stock: keyed by the register's text key; `registration` is the
// position in "Ungdyr.dat".
Result<int> RegisterYoungStockTreatment(DataFileSet& set, DataStorePrompts& prompts, std::string_view key,
                                        int16_t day, int32_t journal, int32_t registration);
Status AdvanceYoungStockTreatment(DataFileSet& set, int position, YoungStockCourseRecord& record,
                                  int32_t registration);
Status UndoYoungStockTreatment(DataFileSet& set, int position, YoungStockCourseRecord& record);

// A sow's medicine event at `event` is taken back: the first course record
// of this animal and journal number that the event created is removed
// (dropped when it is the file's last record, else blanked), or the first
// one it carried out is undone. Blank records and records of other animals
// are never touched. Nothing to do is not a failure.
Status TakeBackSowTreatment(DataFileSet& set, int16_t animal, int32_t journal, int32_t event);
// The same for a gilt's medicine event in "PHaen.dat".
Status TakeBackGiltTreatment(DataFileSet& set, int16_t animal, int32_t journal, int32_t event);

// Reading the course files, for the work lists and the tests.
Result<TreatmentCourseRecord> ReadCourseRecord(DataFileSet& set, DataFileId file, int64_t position);
Result<YoungStockCourseRecord> ReadYoungStockCourseRecord(DataFileSet& set, int64_t position);

}  // namespace veltrano::trugo
