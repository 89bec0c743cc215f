// What the main menu shows, apart from any window: which cells are visible,
// which barn buttons it offers and with which captions, which icon a key
// stands for, and the entries of the general pop-up menu. MainMenuDialog wires
// these rules to its controls; tests drive them directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/menu.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {

class DataFileSet;

// Icon and caption controls of template 122.
namespace menu_ids {
inline constexpr int kGeneralIcon = 1051;
inline constexpr int kSowsIcon = 1053;
inline constexpr int kSowWorkListIcon = 1055;
inline constexpr int kYoungStockIcon = 1058;
inline constexpr int kGiltsIcon = 1060;
inline constexpr int kGiltWorkListIcon = 1062;
inline constexpr int kTestBatchIcon = 1072;
inline constexpr int kOrdersIcon = 1074;
inline constexpr int kSyncIcon = 1116;
inline constexpr int kGiltsCaption = 1059;
inline constexpr int kGiltWorkListCaption = 1061;
inline constexpr int kTestBatchCaption = 1071;
inline constexpr int kOrdersCaption = 1073;
inline constexpr int kProgressBar = 1003;
// Barn slot k shows its caption in kBarnCaptions[k] and its icon in kBarnIcons[k].
inline constexpr int kBarnCaptions[7] = {1083, 1085, 1087, 1089, 1117, 1119, 1121};
inline constexpr int kBarnIcons[7] = {1084, 1086, 1088, 1090, 1118, 1120, 1122};
// All 16 icons, cell by cell.
inline constexpr int kIcons[16] = {1051, 1053, 1055, 1058, 1060, 1062, 1072, 1074,
                                   1084, 1086, 1088, 1090, 1116, 1118, 1120, 1122};
}  // namespace menu_ids

// The main menu's timer that starts the first synchronisation.
inline constexpr unsigned kStartSyncTimer = 12345;
inline constexpr unsigned kStartSyncDelayMs = 10;

// Commands of the general pop-up menu.
namespace general_menu {
inline constexpr int kLanguage = 1;
inline constexpr int kFileBackup = 2;
inline constexpr int kSyncBackup = 3;
inline constexpr int kBluetooth = 4;
inline constexpr int kDateCheck = 5;
inline constexpr int kWorkListRules = 6;
inline constexpr int kAbout = 7;
inline constexpr int kErrorLog = 37;
}  // namespace general_menu

// Barn kinds.
inline constexpr int16_t kBarnDm5020 = 5020;
inline constexpr int16_t kBarnFunki = -1;
inline constexpr int16_t kBarnBigDutchman = -2;
inline constexpr int16_t kBarnSchauer = -3;
inline constexpr int16_t kBarnPellon = -4;
inline constexpr int16_t kBarnDm6000 = -5;
inline constexpr int16_t kBarnStations = 4000;
inline constexpr int16_t kBarnClimate = 1;

// Bitmaps of the barn icons.
inline constexpr int16_t kBitmapDm5020 = 156;
inline constexpr int16_t kBitmapPens = 151;
inline constexpr int16_t kBitmapStations = 157;
inline constexpr int16_t kBitmapClimate = 171;

// One barn button.
struct BarnSlot {
  int16_t kind = 0;
  int16_t bitmap = 0;
  std::string name;     // kind name (registry key of a networked barn); empty for pen kinds
  std::string caption;  // UTF-8, shown under the icon
};

// The barn buttons: as many as the menu has places for. Slots beyond the
// places are refused, so a herd with more barn kinds than places shows the
// first seven in table order.
class BarnSlotTable {
 public:
  static constexpr int kPlaces = 7;

  // Appends a slot; false (nothing stored) when all places are taken.
  bool Add(std::string name, int16_t kind, int16_t bitmap, std::string caption);
  void Clear() { slots_.clear(); }
  int count() const { return static_cast<int>(slots_.size()); }
  const BarnSlot& slot(int index) const { return slots_.at(static_cast<size_t>(index)); }
  const std::vector<BarnSlot>& all() const { return slots_; }

 private:
  std::vector<BarnSlot> slots_;
};

// The parts of the opened data-file set the menu looks at.
struct MenuFileState {
  bool sti_data = false;     // "StiData.dat"
  bool sti_data2 = false;    // "StiData2.dat"
  bool funki_pen = false;
  bool big_du_sti = false;
  bool schauer_p = false;
  bool pellon_p = false;
  bool dm6000 = false;
  bool trans = false;        // "Trans.dat"
  bool p_trans = false;      // "PTrans.dat"
  bool gilt_files = false;   // "Polte.dat"
  int32_t hold_test_mode = -1;  // -1 without "Hold.dat"
  int32_t order_count = 0;      // baseCount of "Bestil.dat"
  std::string controller_name1;  // UTF-8, stored behind the "StiData.dat" records
  std::string controller_name2;  // UTF-8, behind the "StiData2.dat" records
};

MenuFileState MenuFileStateOf(const DataFileSet& set);

struct MenuCells {
  bool gilts = false;        // cells 1059/1060 and 1061/1062
  bool test_batches = false;  // 1071/1072
  bool orders = false;        // 1073/1074
};

MenuCells VisibleCells(const MenuFileState& state);

// Adds the barn slots of the state in their fixed order (table captions in
// the current language).
void FillBarnSlots(const MenuFileState& state, BarnSlotTable& table);

// The caption of a pen barn's button (kinds -1..-5: "Funki", "BigDutch",
// "Schauer", "PellonPaja", "DM6000"), which its pen screen also shows as
// its title; empty for any other kind.
std::string PenBarnCaption(int16_t kind);

// The eight captions the language decides: control id and TextTable 1 row.
struct CaptionRow {
  int control;
  int row;
};
inline constexpr CaptionRow kCaptionRows[8] = {{1052, 0},  {1054, 1},  {1056, 6},  {1057, 2},
                                               {1059, 17}, {1061, 6},  {1071, 29}, {1073, 18}};

// The text of TextTable 1 `row` in the current language, as UTF-8.
std::string MenuText(int row);

// The icon whose tap a key stands for: WM_CHAR '0'-'9' and '.', WM_KEYDOWN F8.
// 0 for every other message.
int IconForKey(std::uint32_t message, ui::WPARAM code);

// The general pop-up menu in the current language.
ui::Menu BuildGeneralMenu(bool network_sync_mode, bool error_log_exists);

}  // namespace veltrano::trugo
