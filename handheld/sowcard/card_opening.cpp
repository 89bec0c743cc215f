/*
 * Maps the two hand-over values to a CardOpening by three cases: a sow index of 0 or more, the
 * recompute-all index, or any other negative index, which means no sow and a tag is awaited. Also
 * names the page-menu rows and says whether the station page is offered.
 */
#include "handheld/sowcard/card_opening.h"

#include <algorithm>

namespace veltrano::trugo {

CardOpening OpenCard(int card_sow_index, int card_open_mode) {
  CardOpening o;
  o.sow_index = card_sow_index;
  if (card_sow_index >= 0) {
    o.mode_after = card_open_mode;
    // A negative mode names a page and locks the sow; for example, -5 opens page 5. Modes above 5
    // open page mode - 2, so 7 opens page 5.
    if (card_open_mode < 0) {
      o.page = static_cast<int16_t>(-card_open_mode);
      o.mode_after = kCardOpenLocked;
    } else if (card_open_mode <= 5) {
      o.page = kPageOverview;
    } else {
      o.page = static_cast<int16_t>(card_open_mode - 2);
    }
    o.page = std::clamp<int16_t>(o.page, kPageMating, kPageStation);
    o.lock_sow = o.mode_after > 0;
    o.register_at_once = o.mode_after >= 1 && o.mode_after < kCardOpenLocked && card_open_mode > 0;
    return o;
  }
  if (card_sow_index == kCardRecomputeAll) {
    o.sow_index = 0;
    o.page = kPageNone;
    o.mode_after = kCardOpenLocked;
    o.lock_sow = true;
    o.recompute_all = true;
    return o;
  }
  o.sow_index = -1;
  o.page = card_open_mode == kCardOpenAwaitMedicine ? kPageMedicine : kPageOverview;
  o.mode_after = 0;
  o.await_tag = true;
  return o;
}

int PageNameRow(int page, int16_t station_files) {
  static constexpr int kRows[kPageCount] = {2, 3, 4, 0, 6, 7, 8, 10};
  // Station files with bit 0x02, 0x10 or 0x20 set name the page by row 11; otherwise row 10 is
  // used.
  if (page == kPageStation) return (station_files & (0x02 | 0x10 | 0x20)) != 0 ? 11 : 10;
  return page >= 0 && page < kPageCount ? kRows[page] : 0;
}

bool OffersStationPage(int16_t main_station_kind) { return main_station_kind != 0; }

}  // namespace veltrano::trugo
