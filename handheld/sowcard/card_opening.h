// How the sow card opens: the page and the sow it starts on from the
// hand-over values an opener set (CardSowIndex, CardOpenMode), what it
// leaves in CardOpenMode, and which page menu it offers. Plain rules; the
// card applies them in its constructor and set-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veltrano::trugo {

// Pages of the card.
enum CardPage : int16_t {
  kPageNone = -1,
  kPageMating = 0,
  kPageFarrowing = 1,
  kPageWeaning = 2,
  kPageOverview = 3,
  kPageSupplementary = 4,
  kPageMedicine = 5,
  kPageWork = 6,
  kPageStation = 7,
  kPageCount = 8,
};

// CardSowIndex of the recompute-all run, and the opening mode of a sow
// work list that waits for a tag on the medicine page.
inline constexpr int kCardRecomputeAll = -999;
inline constexpr int kCardOpenAwaitMedicine = -555;
inline constexpr int kCardOpenLocked = 100;

struct CardOpening {
  int sow_index = -1;          // negative: no sow yet
  int16_t page = kPageOverview;
  int mode_after = 0;          // CardOpenMode while and after the card runs
  bool lock_sow = false;       // the sow-number edit and its spin are disabled
  bool register_at_once = false;  // post the register command for kind `mode_after`
  bool recompute_all = false;
  bool await_tag = false;      // no sow: a number or a tag is awaited
};

// The opening table. A page beyond the card's pages is brought back to the
// last one, so no later opening acts on a page the card does not have.
CardOpening OpenCard(int card_sow_index, int card_open_mode);

// The page menu: TextTable 4 rows of pages 0..7 ("Besøg" or "Foder" for
// the station page), and whether the station page is offered.
int PageNameRow(int page, int16_t station_files);
bool OffersStationPage(int16_t main_station_kind);

}  // namespace veltrano::trugo
