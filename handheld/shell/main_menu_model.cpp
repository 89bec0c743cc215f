/*
 * Turns the opened data-file set into what the main menu shows, with no window involved.
 * MenuFileStateOf reads, once, which files are open, together with a few header values and the
 * controller names. VisibleCells and FillBarnSlots then derive the visible cells and the barn
 * buttons from that state alone. Beside these, IconForKey maps hardware keys to icon ids and
 * BuildGeneralMenu builds the general pop-up menu from two flags.
 */
#include "handheld/shell/main_menu_model.h"

#include "handheld/datastore/data_file_set.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/codepage/codepage.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {

namespace {

// Controller names are 8-bit texts of the device's ANSI code page.
std::string ControllerName(const std::string& bytes) {
  // Controller names are stored as CP1252 bytes and converted to UTF-8, so accented names show
  // correctly in any language.
  return codepage::ToUtf8(bytes, codepage::CodePage::kCp1252);
}

// A TextTable 1 row, converted to QString for the menu entries.
QString Text(int row) { return QString::fromStdString(MenuText(row)); }

}  // namespace

bool BarnSlotTable::Add(std::string name, int16_t kind, int16_t bitmap, std::string caption) {
  // Refuses at kPlaces, so the eighth and every later Add returns false and stores nothing.
  if (count() >= kPlaces) return false;
  slots_.push_back(BarnSlot{kind, bitmap, std::move(name), std::move(caption)});
  return true;
}

MenuFileState MenuFileStateOf(const DataFileSet& set) {
  MenuFileState state;
  state.sti_data = set.is_open(DataFileId::kStiData);
  state.sti_data2 = set.is_open(DataFileId::kStiData2);
  state.funki_pen = set.is_open(DataFileId::kFunkiPen);
  state.big_du_sti = set.is_open(DataFileId::kBigDuSti);
  state.schauer_p = set.is_open(DataFileId::kSchauerP);
  state.pellon_p = set.is_open(DataFileId::kPellonP);
  state.dm6000 = set.is_open(DataFileId::kDm6000);
  state.trans = set.is_open(DataFileId::kTrans);
  state.p_trans = set.is_open(DataFileId::kPTrans);
  state.gilt_files = set.is_open(DataFileId::kPolte);
  state.hold_test_mode = set.hold().test_mode;
  // Without Bestil.dat the count is 0, which hides the orders cell.
  state.order_count = set.is_open(DataFileId::kBestil) ? set.header(DataFileId::kBestil).base_count : 0;
  state.controller_name1 = ControllerName(set.ControllerName1());
  state.controller_name2 = ControllerName(set.ControllerName2());
  return state;
}

MenuCells VisibleCells(const MenuFileState& state) {
  MenuCells cells;
  cells.gilts = state.gilt_files;
  // Test batches need the gilt files and a Hold.dat; without Hold.dat hold_test_mode keeps its
  // default -1.
  cells.test_batches = state.gilt_files && state.hold_test_mode != -1;
  cells.orders = state.gilt_files && state.order_count > 0;
  return cells;
}

void FillBarnSlots(const MenuFileState& state, BarnSlotTable& table) {
  // Clears first, so that refilling after a language change or a reopen replaces the buttons
  // instead of appending to them.
  table.Clear();
  if (state.sti_data) table.Add("DM5020", kBarnDm5020, kBitmapDm5020, state.controller_name1);
  // The second DM5020 button needs both StiData files; StiData2 alone adds nothing.
  if (state.sti_data && state.sti_data2) table.Add("DM5020_2", kBarnDm5020, kBitmapDm5020, state.controller_name2);
  if (state.funki_pen) table.Add("", kBarnFunki, kBitmapPens, PenBarnCaption(kBarnFunki));
  if (state.big_du_sti) table.Add("", kBarnBigDutchman, kBitmapPens, PenBarnCaption(kBarnBigDutchman));
  if (state.schauer_p) table.Add("", kBarnSchauer, kBitmapPens, PenBarnCaption(kBarnSchauer));
  if (state.pellon_p) table.Add("", kBarnPellon, kBitmapPens, PenBarnCaption(kBarnPellon));
  if (state.dm6000) table.Add("", kBarnDm6000, kBitmapPens, PenBarnCaption(kBarnDm6000));
  // Stations and climate buttons take their captions from TextTable 1 rows in the current
  // language; the DM5020 buttons show the controller names.
  if (state.trans) table.Add("Trans", kBarnStations, kBitmapStations, MenuText(1));
  if (state.p_trans) table.Add("PolteTrans", kBarnStations, kBitmapStations, MenuText(17));
  // Apollo follows either StiData or Trans. With both open, as in the sample herd, the table holds
  // DM5020, Trans and Apollo, 3 slots. With all nine files open, the Apollo button would be the
  // tenth slot and Add would drop it.
  if (state.sti_data || state.trans) table.Add("Apollo", kBarnClimate, kBitmapClimate, "Apollo-Multi");
}

std::string PenBarnCaption(int16_t kind) {
  switch (kind) {
    case kBarnFunki: return "Funki";
    case kBarnBigDutchman: return "BigDutch";
    case kBarnSchauer: return "Schauer";
    case kBarnPellon: return "PellonPaja";
    case kBarnDm6000: return "DM6000";
    default: return {};
  }
}

std::string MenuText(int row) { return ::veltrano::trugo::TableTextUtf8(1, row); }

int IconForKey(std::uint32_t message, ui::WPARAM code) {
  // F8 arrives as WM_KEYDOWN and stands for the sync icon; any other key-down maps to 0.
  if (message == ui::WM_KEYDOWN) return code == ui::VK_F8 ? menu_ids::kSyncIcon : 0;
  if (message != ui::WM_CHAR) return 0;
  if (code == '.') return menu_ids::kSyncIcon;
  // These are the first ten icon cells of kIcons: '0' gives 1051, the general icon, and '8' gives
  // 1084, the first barn icon.
  static constexpr int kDigitIcons[10] = {1051, 1053, 1055, 1058, 1060, 1062, 1072, 1074, 1084, 1086};
  if (code >= '0' && code <= '9') return kDigitIcons[code - '0'];
  return 0;
}

ui::Menu BuildGeneralMenu(bool network_sync_mode, bool error_log_exists) {
  ui::Menu menu;
  menu.AppendItem(general_menu::kLanguage, Text(4));
  // The error-log entry needs both network-sync mode and an existing errors.txt.
  if (network_sync_mode && error_log_exists) menu.AppendItem(general_menu::kErrorLog, Text(37));
  // In network-sync mode, backup becomes a submenu that offers the file backup and the backup to
  // the synchronisation service; otherwise a single file-backup entry appears, using a different
  // text row.
  if (network_sync_mode) {
    ui::Menu backup;
    backup.AppendItem(general_menu::kFileBackup, Text(35));
    backup.AppendItem(general_menu::kSyncBackup, QStringLiteral("VeltSync"));
    menu.AppendSubMenu(QStringLiteral("Backup"), std::move(backup));
  } else {
    menu.AppendItem(general_menu::kFileBackup, Text(34));
  }
  menu.AppendItem(general_menu::kBluetooth, QStringLiteral("Bluetooth"));
  menu.AppendItem(general_menu::kDateCheck, Text(5));
  menu.AppendItem(general_menu::kWorkListRules, Text(6));
  menu.AppendItem(general_menu::kAbout, Text(7));
  return menu;
}

}  // namespace veltrano::trugo
