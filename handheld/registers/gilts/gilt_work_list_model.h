// The gilt work list's rules apart from any window: the rows of the chosen
// list, the done count, the functions that register, move or mark every
// listed gilt at once, the medicine list's ticks, tags, and the list files.
// GiltWorkListDialog wires these to its grids; tests drive them directly.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/data_store_prompts.h"
#include "handheld/feeding/common/record_files.h"
#include "handheld/registers/gilts/gilt_file.h"
#include "handheld/registers/gilts/gilt_overlay.h"
#include "handheld/registers/gilts/gilt_course_file.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

enum class GiltList : int { kFind = 0, kGilts = 1, kRestFeed = 2, kMedicine = 3 };

// Grid columns of the list.
namespace gilt_work_columns {
inline constexpr int kJournal = 0, kJournalText = 1, kStep = 2, kDyrId = 3, kEarTag = 4, kStation = 5, kDay = 6,
                     kStatus = 7, kDone = 8, kAmount = 9, kVoucher = 10, kPerson = 11;
inline constexpr int kCount = 12;
}  // namespace gilt_work_columns

struct GiltWorkRow {
  int key = 0;            // tells the rows apart whatever order the grid sorts them in
  int gilt = -1;          // -1: a row added for typing an id, not filled yet
  bool done = false;
  int64_t course = -1;    // medicine list: the course record's position
  bool locked = false;    // medicine list: the follow-up is done as well
};

class GiltWorkListModel {
 public:
  // `pause_reader` runs before a message about a read tag; may be empty.
  GiltWorkListModel(DataFileSet& set, DataStorePrompts& prompts, std::function<void()> pause_reader = {});

  GiltFile& gilts() { return gilts_; }
  const GiltFile& gilts() const { return gilts_; }
  DataFileSet& set() { return set_; }
  const DataFileSet& set() const { return set_; }
  int today() const { return today_; }
  void set_today(int day) { today_ = day; }

  // The lists offered: "Find", "Polte", "Rest FE" with "PTrans.dat",
  // "Medicin" with "PBehand.dat".
  std::vector<GiltList> lists() const;
  GiltList list() const { return list_; }
  int shift() const { return shift_; }
  bool medicine() const { return list_ == GiltList::kMedicine; }
  // Chooses a list and a day shift (-1, 0, +1) and fills the rows.
  Status Build(GiltList list, int shift);
  Status Rebuild() { return Build(list_, shift_); }

  const std::vector<GiltWorkRow>& rows() const { return rows_; }
  int done() const { return done_; }
  int total() const { return total_; }
  // "Udført %d af %d dyr".
  std::string DoneLine() const;
  // The row with `key`, or -1.
  int RowOfKey(int key) const;
  // Puts the rows in the order of `keys` (the grid's order after a sort).
  void FollowOrder(const std::vector<int>& keys);

  std::string CellText(int row, int column) const;
  bool CellEditable(int row, int column) const;

  // --- Rows by hand ------------------------------------------------------
  // An empty row for typing an id; returns its row.
  int AddTypingRow();
  // The id typed into row `row`: false (refused, no message) when no gilt has it.
  Result<bool> EnterId(int row, std::string_view text);
  void RemoveLastRow();
  // The "Udf." box outside the medicine list.
  void SetDone(int row, bool done);

  // --- Functions ---------------------------------------------------------
  // Kind 6 with a code and a count, or kind 7 with a journal number and an
  // amount, for every listed gilt, dated today. Returns how many events were written.
  Result<int> RegisterSupplementary(std::string_view code, std::string_view count);
  Result<int> RegisterMedicine(std::string_view journal, std::string_view amount);
  // Removes the rows that are done (or not done).
  void RemoveRows(bool done_rows);
  Status SetPen(std::string_view pen);
  // Adds the active and unsuitable gilts of a pen that are not listed yet.
  Status AddPen(std::string_view pen);
  // Sets mark `k` (1-6) of every listed gilt.
  Status Vaccinate(int k);

  GiltOverlay& overlay() { return overlay_; }
  // Writes the chosen overlay fields into every listed gilt's station record.
  Status ApplyOverlay();

  // --- The medicine list -------------------------------------------------
  // An edit of row `row`: the "Udf." box (checked or not), "Mængde",
  // "Bilag" or "Person". Refused (false) where the row does not allow it.
  Result<bool> EditMedicine(int row, int column, std::string_view text, bool checked);

  // --- Tags --------------------------------------------------------------
  struct TagResult {
    enum Kind { kNoTag, kUnknown, kIgnored, kTicked, kAdded, kAlreadyDone, kMedicineRow, kMedicineNone } kind = kNoTag;
    int row = -1;
    int gilt = -1;
    char light = 0;  // 'e' ticked, 'f' already done
  };
  Result<TagResult> TagRead(int32_t number, std::string_view text);
  // The medicine rows of `gilt` not done yet, from the bottom of the list up.
  std::vector<int> OpenMedicineRows(int gilt) const;

  // --- List files --------------------------------------------------------
  Status Save(const std::filesystem::path& file) const;
  // Replaces the list with the known ids of the file.
  Status Load(const std::filesystem::path& file);

 private:
  GiltRecord GiltOf(int row) const;
  void Recount();
  Result<EventRecord> ReadEvent(int64_t position) const;
  void Tell(std::string_view text, std::string_view caption);

  DataFileSet& set_;
  DataStorePrompts& prompts_;
  std::function<void()> pause_reader_;
  GiltFile gilts_;
  mutable DataFileRecords records_;  // reads only, from const views too
  GiltCourseFile courses_;
  int today_;
  GiltList list_ = GiltList::kFind;
  int shift_ = 0;
  std::vector<GiltWorkRow> rows_;
  int done_ = 0;
  int total_ = 0;
  int next_key_ = 1;
  GiltOverlay overlay_;
};

}  // namespace veltrano::trugo
