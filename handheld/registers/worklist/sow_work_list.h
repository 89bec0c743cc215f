// The sow work list's rules apart from the window: the current list, its
// rows with their cells, the counters and status lines, and what the user's
// ticks and typed values write. The dialog paints the rows into its grid.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/event_file.h"
#include "handheld/feeding/common/record_files.h"
#include "handheld/registers/worklist/sow_course_steps.h"
#include "handheld/registers/worklist/work_list_menu.h"
#include "handheld/registers/worklist/work_list_rule.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

enum WorkListColumn : int {
  kColJournal = 0,
  kColMedicine = 1,
  kColStep = 2,
  kColSowNumber = 3,
  kColPen = 4,
  kColParity = 5,
  kColDate = 6,
  kColPiglets = 7,
  kColDone = 8,
  kColAmount = 9,
  kColPigs = 10,
  kColVoucher = 11,
  kColPerson = 12,
  kColRemark = 13,
  kWorkListColumns = 14,
};

inline constexpr uint32_t kCellWhite = 0xFFFFFF;
inline constexpr uint32_t kCellGrey = 0xBFBFBF;
inline constexpr uint32_t kCellRed = 0x0000FF;

// The medicine remark: 11 characters and the terminator at offset 32.
inline constexpr int kMedicineRemarkOffset = 32, kMedicineRemarkSize = 12;
// A work item's person: 9 characters and the terminator.
inline constexpr int kPersonLength = 9;

struct WorkListCell {
  std::string text;  // 8-bit
  uint32_t background = kCellGrey;
  bool read_only = true;
  bool check_box = false;
  bool checked = false;
};

struct WorkListRow {
  int sow_index = -1;            // data of columns 0-7
  int64_t event_position = -1;   // data of columns 8-13: the work item or the course record
  int action = 0;
  std::array<WorkListCell, kWorkListColumns> cells;

  bool checked() const { return cells[kColDone].checked; }
};

class SowWorkList {
 public:
  // REQUIRES: `set` and `rules` outlive this object; the set is open.
  SowWorkList(DataFileSet& set, WorkListRuleSet& rules, int today);

  int today() const { return today_; }
  void set_today(int today) { today_ = today; }

  // The list menu, built afresh (rule names or next dates may have changed).
  std::vector<WorkListEntry> Menu();

  const WorkListEntry& current() const { return current_; }
  int week_shift() const { return week_shift_; }
  // -1, 0 or +1; does not rebuild.
  void set_week_shift(int shift) { week_shift_ = shift < 0 ? -1 : shift > 0 ? 1 : 0; }
  // The rule of the current rule list, or none.
  const WorkListRule* rule() const;
  int rule_list() const { return rule_list_; }
  bool medicine_list() const { return current_.kind == WorkListKind::kMedicine; }

  // Makes `list` the current list and computes its rows.
  Status BuildList(const WorkListEntry& list);
  Status Rebuild() { return BuildList(current_); }

  // Appends a row and fills it (counting her piglets in the total); returns
  // the row. The total counter is the caller's (BuildList sets it to the
  // row count at its end).
  int AddRow(int sow_index, int64_t event_position, int action, std::string_view person);
  // Fills an existing row again, e.g. after the card changed the sow; the
  // counters stay as they are.
  void RefillRow(int row, std::string_view person);
  void RemoveRow(int row);
  void ClearRows();

  const std::vector<WorkListRow>& rows() const { return rows_; }
  WorkListRow& row(int r) { return rows_[static_cast<size_t>(r)]; }
  // The last row holding `sow_index`, or -1.
  int RowOfSow(int sow_index) const;
  // After a sow was inserted at `index`: every row from it on moves up.
  void SowInserted(int index);

  int16_t done() const { return done_; }
  int16_t total() const { return total_; }
  int16_t done_piglets() const { return done_piglets_; }
  int16_t total_piglets() const { return total_piglets_; }
  void set_total(int total) { total_ = static_cast<int16_t>(total); }
  void AddToTotal(int n) { total_ = static_cast<int16_t>(total_ + n); }
  void AddToDone(int rows, int piglets);
  void AddToPiglets(int piglets) { total_piglets_ = static_cast<int16_t>(total_piglets_ + piglets); }

  // The farrowed-sow lists count piglets when the piglet-code range is set.
  bool CountsPiglets() const;
  // "Udført %d af %d dyr" of the rows, and of the piglets (empty unless
  // piglets are counted).
  std::string StatusLine() const;
  std::string PigletStatusLine() const;

  const std::array<int, kWorkListColumns>& column_widths() const { return widths_; }

  // A tick or untick of a row's check box (every list but the medicine
  // list). On a rule list with an action the work item is appended, or
  // removed again.
  Status TickRow(int row, bool ticked);
  // Appends a work item for the row's sow and ticks the person cell.
  Status AddWorkEvent(int row);
  // The person typed on a ticked row: written into its work item, and
  // remembered for the next ones.
  Status EditPerson(int row, std::string_view person);

  // A tick or a typed value on the medicine list (columns 8-13): the step
  // of the row's course is carried out, changed or taken back.
  Status EditMedicine(int row, int column, std::string_view text, bool ticked, SowCourseSteps& steps);

  // The person new work and medicine events take.
  const std::string& person() const;

  DataFileSet& data() { return set_; }
  const DataFileSet& data() const { return set_; }
  RecordFiles& record_files() { return files_; }
  EventFile& events() { return events_; }

 private:
  void FillRow(WorkListRow& row, std::string_view person, bool count);
  void FillMedicineCells(WorkListRow& row, bool count);
  Status BuildMarkList(uint8_t mark);
  Status BuildRestFeedList();
  Status BuildMedicineList();
  Status BuildRuleList();
  // The work items that tick the listed rows, found in one read of the event file.
  Status MarkDoneRows(const WorkListRule& rule, int reference_offset);
  Status CheckPosition(int64_t position) const;
  Result<EventRecord> ReadEvent(int64_t position);
  // The treatment that opened `course`, which a tick repeats: an error naming
  // the sow when it is not in the event file or was another animal's.
  Result<EventRecord> OpeningTreatment(const TreatmentCourseRecord& course, const SowRecord& sow);
  void ResetWidths();
  bool ShowsVisits() const;

  DataFileSet& set_;
  WorkListRuleSet& rules_;
  DataFileRecords files_;
  EventFile events_;
  int today_;
  WorkListEntry current_;
  int week_shift_ = 0;
  int rule_list_ = 0;
  int rule_index_ = 0;
  std::vector<WorkListRow> rows_;
  int16_t done_ = 0, total_ = 0, done_piglets_ = 0, total_piglets_ = 0;
  std::array<int, kWorkListColumns> widths_{};
};

}  // namespace veltrano::trugo
