// The sow card's feeding rows: the shown sow's records of every feeding
// system present (the card's copies), which rows and values the strip
// between the master data and the page grid shows, the commit of a typed or
// clicked value into its record, the record writers, and how a main event
// moves the sow along the feeding curves (ApplyEventToFeeding).
//
// Every commit writes the whole record through at once with the field's
// change bit; a failed write is returned and the copy is put back as stored.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "handheld/feeding/common/record_files.h"
#include "handheld/feeding/stations/station_record.h"
#include "handheld/sowcard/sow_card_model.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

enum FeedingRow : int {
  kTransRow,
  kTransDetail,
  kPenFeedingRow,
  kPenFeedingDetail,
  kFunkiRow,
  kNedapRow,
  kBigDutchmanRow,
  kSchauerRow,
  kManneBckRow,
  kVelosRow,
  kFeedingRowCount,
};

// Controls of the rows whose state is more than a value.
namespace feeding_control {
inline constexpr int kInStation = 1001, kStation = 1011, kCurveDay = 1012, kPlan = 1013, kDeviation = 1014;
inline constexpr int kRation = 1015, kRest = 1016, kHeat = 1017, kOutMark = 1018;
inline constexpr int kPenNumber = 1020, kPiglets = 1021, kGroup = 1022, kFunkiPen = 1033;
inline constexpr int kRestLabel = 1118, kPenLabel = 1121, kPenPicture = 1129;
inline constexpr int kMasterPen = 1009;
}  // namespace feeding_control

// What the rows show.
struct FeedingView {
  std::array<bool, kFeedingRowCount> shown{};
  std::optional<bool> master_pen_shown;  // edit 1009; unset: left as it was
  bool pen_side_by_side = false;         // 1121 and 1020 moved to x = 46
  bool deviation_shown = false;          // 1014
  bool ration_read_only = false;         // 1015 read-only and out of the Tab order
  bool pen_picture_shown = false;        // 1129
  std::string rest_label;                // label 1118
  std::map<int, std::string> texts;      // text edits by control id (8-bit)
  std::map<int, int32_t> values;         // integer edits, check boxes and the combo by control id
};

// The field a control edits.
struct FeedingControl {
  int control;
  StationSystem system;
  int field;       // the record's field number; 0 shown only
  bool text;       // a text edit (parsed and clamped); else an integer edit or check (range-checked)
  bool last;       // the row's last field: Enter moves the focus back
};
const FeedingControl* FindFeedingControl(int control);
// The range of a range-checked integer control (an integer edit is refused
// outside it); nullopt for the text fields, whose typing is clamped.
std::optional<std::pair<int32_t, int32_t>> FeedingControlRange(int control);

class FeedingRows {
 public:
  // REQUIRES: `model` and `files` outlive this object.
  FeedingRows(SowCardModel& model, RecordFiles& files);

  bool Present(StationSystem system) const;
  StationRecord& record(StationSystem system) { return records_[Slot(system)]; }
  const StationRecord& record(StationSystem system) const { return records_[Slot(system)]; }

  // The shown sow's records (no sow: the no-sow values).
  Status Load();
  FeedingView Show() const;

  // Enter in a feeding field, a click on a check box or a combo change:
  // `typed` is the control's text (checks "0"/"1", the combo its index).
  // False: refused (outside the field's range, a pen that takes no sows);
  // nothing was written.
  Result<bool> Commit(int control, std::string_view typed);

  // The writer with n >= 0: bit n set (not for the DM5020 record, whose
  // bits the pen operations set) and the record written.
  Status Write(StationSystem system, int bit);

  // Brings the pen-feeding and station records in line with the sow's state
  // after her latest main event (kind 1..5, its day, the piglets of a
  // farrowing). A failed write puts the copies back as stored.
  Status ApplyEventToFeeding(int kind, int16_t day, int piglets);
  // The same from the sow record's stored status, status day and piglets
  // (the card's run over every sow).
  Status ApplyStoredStatus();

 private:
  static size_t Slot(StationSystem system) { return static_cast<size_t>(system); }
  int64_t SowIndex() const { return model_.sow().file_number() - 1; }
  Status WriteRecord(StationSystem system);
  Status SetSowPen(std::string_view pen);
  std::string StationPenText() const;
  Result<bool> CommitField(const FeedingControl& c, std::string_view typed);
  Status ApplyEvent(int kind, int16_t day, int piglets);

  SowCardModel& model_;
  RecordFiles& files_;
  std::array<StationRecord, 9> records_;
};

}  // namespace veltrano::trugo
