// What a barn button offers: the pop-up menu of a networked barn and where
// it opens, and which screen each choice runs.
#pragma once

#include <QPoint>
#include <cstdint>
#include <string>
#include <vector>

#include "handheld/feeding/common/record_files.h"

namespace veltrano::trugo {

namespace barn_menu {
inline constexpr int kPens = 1;      // "Stier"
inline constexpr int kAlarms = 2;    // "Alarmer"
inline constexpr int kActivity = 3;  // "Aktivitet"
inline constexpr int kUpdate = 4;    // "Opdatere"
}  // namespace barn_menu

struct BarnMenuItem {
  int command;
  int table_row;  // text table 1
};

// "Stier" first for a DM5020, then "Opdatere", "Alarmer", "Aktivitet".
std::vector<BarnMenuItem> BarnMenuItems(int16_t type);

// Slots 0-3 open their menu at (slot × 60 + 2, 164), slots 4-6 at
// ((slot - 4) × 60 + 42, 220), in the menu's coordinates.
QPoint BarnMenuPosition(int slot);

// The files "Opdatere" sends for a barn.
struct BarnUpdate {
  enum Kind { kDm5020, kStations } kind = kDm5020;
  DataFileId file = DataFileId::kStiData;
  bool with_sow_list = false;  // DM5020: the sows too
};
// DM5020: the first data set with the sow list for "DM5020", the second
// without it for another kind name; stations: "Trans.dat" for "Trans",
// "PTrans.dat" for another kind name.
BarnUpdate BarnUpdateOf(int16_t type, const std::string& kind_name);

}  // namespace veltrano::trugo
