// The sow card's station page (page 7): by the main station kind, the
// sow's visits to the Trans stations or a small feed table of her Nedap,
// Big Dutchman, ManneBck or Velos record; the edits of its feed cells go
// into the card's record copy and are written through with their change bit.
#pragma once

#include <cstdint>
#include <string_view>

#include "handheld/feeding/common/record_files.h"
#include "handheld/sowcard/event_editing.h"
#include "handheld/sowcard/feeding_rows.h"
#include "handheld/sowcard/page_layout.h"

namespace veltrano::trugo {

// MainStationKind values.
inline constexpr int kStationKindVisits = 1;
inline constexpr int kStationKindNedap = 2;
inline constexpr int kStationKindBigDutchman = 4;
inline constexpr int kStationKindManneBck = 16;
inline constexpr int kStationKindVelos = 32;

class StationPage {
 public:
  // REQUIRES: the arguments outlive this object.
  StationPage(SowCardModel& model, FeedingRows& rows, RecordFiles& files)
      : model_(model), rows_(rows), files_(files) {}

  // The page for `main_station_kind`; with `scroll` and a data row the focus
  // goes to (1, 1). An unknown kind builds an empty page.
  Result<PageLayout> Build(int main_station_kind, bool scroll) const;

  // The end of an edit of (row, column): `text` as typed, `checked` the
  // check state. `rebuild` asks for the page to be built again (a lock
  // change).
  EditOutcome EndEdit(int main_station_kind, int row, int column, std::string_view text, bool checked);

 private:
  Result<PageLayout> Visits() const;
  PageLayout FeedTable(StationSystem system, int feeds) const;
  PageLayout BigDutchman() const;
  PageLayout ManneBck() const;
  EditOutcome Store(StationSystem system, int field, int32_t value, bool rebuild);

  SowCardModel& model_;
  FeedingRows& rows_;
  RecordFiles& files_;
};

}  // namespace veltrano::trugo
