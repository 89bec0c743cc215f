/*
 * Builds the pop-up menu of a networked barn, places it by slot and picks what "Opdatere" sends.
 * The three functions are pure, and feeding_barn_screens.cpp calls them from OpenBarn and
 * UpdateBarn.
 */
#include "handheld/feeding/ui/barn_menu.h"

namespace veltrano::trugo {

std::vector<BarnMenuItem> BarnMenuItems(int16_t type) {
  std::vector<BarnMenuItem> items;
  if (type == 5020) items.push_back({barn_menu::kPens, 14});
  items.push_back({barn_menu::kUpdate, 31});
  items.push_back({barn_menu::kAlarms, 32});
  items.push_back({barn_menu::kActivity, 33});
  return items;
}

QPoint BarnMenuPosition(int slot) {
  if (slot < 4) return QPoint(slot * 60 + 2, 164);
  // Slot 3 gives (182, 164) and slot 5 gives (1 × 60 + 42, 220) = (102, 220).
  return QPoint((slot - 4) * 60 + 42, 220);
}

BarnUpdate BarnUpdateOf(int16_t type, const std::string& kind_name) {
  if (type == 5020) {
    // Only the exact name "DM5020" counts as the first data set; "DM5020_2" or any other name
    // selects the second.
    const bool first = kind_name == "DM5020";
    return {BarnUpdate::kDm5020, first ? DataFileId::kStiData : DataFileId::kStiData2, first};
  }
  return {BarnUpdate::kStations, kind_name == "Trans" ? DataFileId::kTrans : DataFileId::kPTrans, false};
}

}  // namespace veltrano::trugo
