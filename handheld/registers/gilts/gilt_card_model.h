// The gilt card's rules apart from any window: which gilt is shown, its
// status and order, its station record, its supplementary and medicine
// events and feeder visits, and every write the card makes. GiltCardDialog
// wires these to its controls; tests drive them directly.
//
// Every change reads nothing back from the screen: the model keeps the
// gilt's whole record, changes the named fields and flags, and writes the
// whole record at once. A failed write is returned and the shown copy is
// loaded again from the file, so nothing unsaved is shown as saved.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/data_store_prompts.h"
#include "handheld/datastore/event_record.h"
#include "handheld/feeding/common/record_files.h"
#include "handheld/feeding/stations/station_record.h"
#include "handheld/feeding/stations/visit_cell.h"
#include "handheld/registers/gilts/gilt_file.h"
#include "handheld/registers/gilts/gilt_course_file.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

enum class GiltView : int { kSupplementary = 0, kMedicine = 1, kVisits = 2 };

// Each list holds at most this many events of its kind.
inline constexpr size_t kGiltListRows = 50;

struct GiltEventRow {
  EventRecord record;
  int64_t position = -1;  // in "PHaen.dat"
};

// The status drop-down: its entries (text table 6 rows), the one shown, and
// whether the user may choose.
struct GiltStatusChoice {
  std::vector<int> rows;
  int selected = -1;
  bool enabled = false;
};
GiltStatusChoice StatusChoiceOf(const GiltRecord& gilt);

// Grid columns of the card's list (column 0 is hidden).
namespace gilt_card_columns {
inline constexpr int kDay = 1, kCode = 2, kCount = 3, kCodeText = 4;                    // view 0
inline constexpr int kJournal = 2, kAmount = 3, kVoucher = 4, kPerson = 5;             // view 1
}  // namespace gilt_card_columns

class GiltCardModel {
 public:
  // `pause_reader` runs before each message a read tag causes (the reader on
  // standby with its alarm light on); may be empty.
  GiltCardModel(DataFileSet& set, DataStorePrompts& prompts, std::function<void()> pause_reader = {});

  GiltFile& gilts() { return gilts_; }
  DataFileSet& set() { return set_; }
  const DataFileSet& set() const { return set_; }
  int today() const { return today_; }
  void set_today(int day) { today_ = day; }

  // --- The shown gilt ---------------------------------------------------
  int index() const { return index_; }
  bool has_gilt() const { return index_ >= 0; }
  const GiltRecord& gilt() const { return gilt_; }
  // Reads gilt `index`, its events and its station record. An index outside
  // the file loads nothing and fails.
  Status Load(int index);
  // The gilt the spin or the arrow keys go to (the current one at the ends;
  // the last one from no gilt).
  int NextIndex() const;
  int PreviousIndex() const;
  // Searches by animal id or running number; tells the user when none is
  // found (captioned "IsoReader") and returns -1.
  Result<int> Search(std::string_view text);

  // --- Master data ------------------------------------------------------
  std::string TransponderText() const;
  int AgeWeeks() const;
  // Customer and day of the order the gilt is on; empty when it is on none.
  std::string OrderText() const;
  // The status day shown: -(+32) for a dead gilt with a day, else 0.
  int StatusDay() const;

  Status SetPen(std::string_view text);
  // False (nothing changed, the user told "Fejl i Trans") for a text that is
  // no transponder.
  Result<bool> SetTransponder(std::string_view text);
  // False (the user told why) for a text that is no day or a day before the
  // birth day.
  Result<bool> SetStatusDay(std::string_view text);
  GiltStatusChoice status_choice() const { return StatusChoiceOf(gilt_); }
  // The user chose entry `entry` of the status list. Choosing the entry
  // already shown changes nothing.
  Status ChooseStatus(int entry);
  Status ToggleSex();

  // --- Station record ("PTrans.dat") -------------------------------------
  bool has_station_file() const { return set_.is_open(DataFileId::kPTrans); }
  bool has_station_place() const;
  // "Indsæt" (give a place) is offered to a gilt without a place that has a transponder.
  bool offers_station_place() const;
  const StationRecord& station() const { return station_; }
  // The typed value of field `number` (1 Sy., 2 St., 4 Fp, 5 Afv, 6 FEs,
  // 9 U) by its rule; false when station files are absent (value dropped).
  Result<bool> CommitStationField(int number, std::string_view text);
  Status GiveStationPlace();
  std::string StationFieldText(int number) const;
  // The "Rest" heading: the rest at the day change once it reaches the
  // limit, else the heading's own text.
  std::string RestHeading() const;

  // --- Tags -------------------------------------------------------------
  enum class TagOutcome { kCurrent, kLoaded, kOwnedByOther, kAssigned, kUnknown, kNoTag };
  // A tag read while the card uses the reader; `assign` is the state of the
  // "assign transponders" box. Messages are shown here.
  Result<TagOutcome> TagRead(int32_t number, std::string_view text, bool assign);

  // --- Event and visit lists --------------------------------------------
  std::vector<GiltView> views() const;
  GiltView view() const { return view_; }
  void set_view(GiltView v) { view_ = v; }
  // The view the grid shows: visits without "PHaen.dat".
  GiltView shown_view() const;
  const std::vector<GiltEventRow>& rows(GiltView v) const {
    return v == GiltView::kMedicine ? medicine_ : supplementary_;
  }
  // Views 0 and 1 end with an empty row for a new event, except for a dead
  // or slaughtered gilt.
  bool has_new_row() const;
  Result<std::vector<VisitCell>> Visits();
  std::string CellText(int list_row, int column) const;
  bool CellReadOnly(int list_row, int column) const;

  enum class EditResult { kRefused, kStored, kRebuild };
  // An edit of the cell at `list_row` (0-based; rows().size() is the new
  // row) in the shown view.
  Result<EditResult> EditCell(int list_row, int column, std::string_view text);
  // A code or journal number chosen in a pick list for `list_row`.
  Result<EditResult> ChooseCode(int list_row, std::string_view code);
  Result<EditResult> ChooseJournal(int list_row, int32_t journal);
  // Delete is offered for the last row of its list only, and only for an
  // event appended on the handheld.
  bool CanDelete(int list_row) const;
  Status DeleteRow(int list_row);

 private:
  Status Reload();
  Status WriteGilt();
  Status WriteStation(uint32_t bits);
  Status LoadEvents();
  Result<EditResult> StoreJournal(GiltEventRow& row, int32_t journal);
  Result<EditResult> Rewrite(GiltEventRow& row);
  void Tell(std::string_view text, std::string_view caption);
  bool courses_open() const { return courses_.is_open(); }

  DataFileSet& set_;
  DataStorePrompts& prompts_;
  std::function<void()> pause_reader_;
  GiltFile gilts_;
  DataFileRecords records_;
  GiltCourseFile courses_;
  int today_;
  int index_ = -1;
  GiltRecord gilt_;
  StationRecord station_;
  GiltView view_ = GiltView::kSupplementary;
  std::vector<GiltEventRow> supplementary_;
  std::vector<GiltEventRow> medicine_;
};

}  // namespace veltrano::trugo
