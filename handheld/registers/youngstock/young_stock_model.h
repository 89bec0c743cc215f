// The young-stock register: the registrations of a pen and kind, edited in
// place, new ones made on the new-entry row, medicine checked against its
// treatment course, and deletion by kind 0. Row i of the list is grid row
// i + 1; the last row is the new-entry record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "handheld/registers/youngstock/young_stock_courses.h"
#include "handheld/registers/common/register_prompts.h"
#include "handheld/registers/youngstock/young_stock_record.h"

namespace veltrano::trugo {

namespace young_columns {
inline constexpr int kDay = 0, kKind = 1, kCount = 2, kWeight = 3, kPen = 4, kCode = 5, kToPen = 6, kJournal = 7,
                     kAmount = 8, kRemark = 9, kPerson = 10;
inline constexpr int kCount_ = 11;
}  // namespace young_columns

inline constexpr int kYoungStockListLimit = 1007;

// The person last typed on a young-stock registration or treatment, proposed
// for the next medicine registration (8-bit, at most 10 bytes).
std::string& YoungStockPerson();

// Column widths for a kind filter (0 = all) and whether a pen is chosen.
std::array<int, young_columns::kCount_> YoungStockColumnWidths(int kind_filter, bool pen_chosen);

struct YoungStockCell {
  std::string text;  // UTF-8
  bool editable = false;
};
using YoungStockRow = std::array<YoungStockCell, young_columns::kCount_>;

// The drawers the edit and delete rules ask through for the treatment course.
class YoungStockModel {
 public:
  // REQUIRES: the references outlive the model.
  YoungStockModel(YoungStockFile& file, YoungStockCourses& courses, DataStorePrompts& course_prompts,
                  RegisterPrompts& prompts, int herd_day_base);

  int kind_filter() const { return kind_filter_; }
  const std::string& pen_filter() const { return pen_filter_; }
  void SetKindFilter(int kind) { kind_filter_ = kind; }
  void SetPenFilter(std::string pen) { pen_filter_ = std::move(pen); }

  // Lists the registrations that pass the filters, then the new-entry row.
  Status Fill();
  int row_count() const { return static_cast<int>(positions_.size()); }
  int32_t position(int row) const { return positions_.at(static_cast<size_t>(row)); }
  bool is_new_entry(int row) const { return position(row) == file_.count(); }
  Result<YoungStockRow> Row(int row) const;

  // A cell edit; false refuses it. `created` tells that the new-entry row
  // became a registration (a new new-entry row follows it).
  struct EditResult {
    bool accepted = false;
    bool created = false;
  };
  Result<EditResult> Edit(int row, int column, std::string_view utf8_text);
  // A code or journal number chosen from the pick lists.
  Status SetCode(int row, std::string_view code);
  Status SetJournal(int row, int32_t journal);

  // Deleting the registration of `row`: refused ("Kan ikke slettes") for a
  // medicine registration of a course that it neither started nor carried
  // out; asks first. True when it was deleted (its row left the list).
  Result<bool> Delete(int row);

 private:
  bool BelongsToCourse(const YoungStockRecord& r) const;
  YoungStockRow Cells(int32_t position, const YoungStockRecord& r) const;
  Result<int32_t> Create(YoungStockRecord& r);

  YoungStockFile& file_;
  YoungStockCourses& courses_;
  DataStorePrompts& course_prompts_;
  RegisterPrompts& prompts_;
  int herd_day_base_;
  int kind_filter_ = 0;
  std::string pen_filter_;
  std::vector<int32_t> positions_;
};

// The treatments due on a day: the course records of "UBehand.dat", marked
// done by a medicine registration in "Ungdyr.dat".
namespace treatment_columns {
inline constexpr int kJournal = 0, kName = 1, kStep = 2, kPen = 3, kText = 4, kAnimals = 5, kDone = 6, kAmount = 7,
                     kPigs = 8, kPerson = 9;
inline constexpr int kCount_ = 10;
}  // namespace treatment_columns

struct TreatmentRow {
  int64_t course = 0;  // index in UBehand.dat
  std::array<std::string, treatment_columns::kCount_> text;  // UTF-8; the done column is empty
  bool done = false;
  bool done_locked = false;  // the follow-up step is done too
};

class YoungStockTreatmentModel {
 public:
  YoungStockTreatmentModel(YoungStockFile& file, YoungStockCourses& courses);

  int shift() const { return shift_; }
  // -1, 0 or +1 day from today.
  void SetShift(int shift) { shift_ = std::clamp(shift, -1, 1); }
  Status Fill();
  const std::vector<TreatmentRow>& rows() const { return rows_; }
  // An edit of the done box ("0"/"1"), amount, pigs or person of `row`.
  Status Edit(int row, int column, std::string_view utf8_text);

 private:
  Result<TreatmentRow> RowOf(int64_t course) const;

  YoungStockFile& file_;
  YoungStockCourses& courses_;
  int shift_ = 0;
  std::vector<TreatmentRow> rows_;
};

}  // namespace veltrano::trugo
