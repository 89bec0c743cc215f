/*
 * Runs the handheld's full-screen main menu: icon buttons whose captions, visible cells and barn
 * slots follow the open data files and the language in force. A tap or a mapped key on an icon
 * opens its screen, and a hold opens its setup screen; the General icon pops up a menu. Sync and
 * backup close the data files first and reopen them afterwards; when reopening fails or leaves no
 * local data, the menu posts itself a close. On start the menu attaches the feeding alert poster,
 * starts the feeding worker and, in network sync mode with no local data pending, arms a timer for
 * a sync.
 */
#include "handheld/shell/main_menu_dialog.h"

#include <QProgressBar>

#include "handheld/datastore/data_file_set.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/devices/sync/sync_dialog.h"
#include "handheld/feeding/link/feed_net_link.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/about_dialog.h"
#include "handheld/shell/barn_screens.h"
#include "handheld/shell/error_log_dialog.h"
#include "handheld/shell/feed_net_alert_poster.h"
#include "handheld/shell/file_backup.h"
#include "handheld/shell/file_dialog_request.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/hold_notify_wnd.h"
#include "handheld/shell/interval_settings_dialog.h"
#include "handheld/shell/language_codec.h"
#include "handheld/shell/language_dialog.h"
#include "handheld/shell/reader_setup_dialog.h"
#include "handheld/shell/sow_entry_option_dialog.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/ui_host.h"

namespace veltrano::trugo {

namespace {

// Returns the position of the id among the 16 icon ids, or -1. OnCommand and OnNotify use it to
// tell icons from other controls.
int IconIndex(int id) {
  for (int i = 0; i < 16; ++i) {
    if (menu_ids::kIcons[i] == id) return i;
  }
  return -1;
}

}  // namespace

// Called after each reopening, so the text column and the grids' code page follow the stored byte.
void ApplyLanguageOf(const DataFileSet& files) { UseLanguage(files.settings().LanguageIndex); }

MainMenuDialog::MainMenuDialog(DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kMainMenuTemplate), parent), files_(files) {
  // The menu is the program's one main window: the handheld's whole client
  // area under the title bar.
  SetClientSize(ui::kScreenClientWidth, ui::kScreenClientHeight);
  // Only controls whose id is an icon id get a bitmap and a bound button.
  for (const ui::ControlTemplate& ct : dialog_template().controls) {
    const int index = IconIndex(ct.id);
    if (index < 0) continue;
    icons_[static_cast<size_t>(index)].SetBitmap(ui::LoadBitmap(ct.bitmap));
    BindControl(ct.id, icons_[static_cast<size_t>(index)]);
  }
}

// Undoes the Attach made in StartFeedingWorker.
MainMenuDialog::~MainMenuDialog() { ProcessFeedNetAlerts().Detach(hwnd()); }

IconButton& MainMenuDialog::icon(int id) { return icons_.at(static_cast<size_t>(IconIndex(id))); }

QProgressBar* MainMenuDialog::progress() const { return Progress(menu_ids::kProgressBar); }

bool MainMenuDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  StartFeedingWorker();
  SetCaptions();
  FillBarnSlots();
  // OnTimer turns this timer into a tap on the sync icon after kStartSyncDelayMs.
  if (files_.NetworkSyncMode() && !files_.LocalDataPending()) SetTimer(kStartSyncTimer, kStartSyncDelayMs);
  return true;
}

void MainMenuDialog::StartFeedingWorker() {
  // The worker's boxes reach the user through this menu. The poster is made
  // before the link so that it outlives the worker.
  ProcessFeedNetAlerts().Attach(hwnd());
  feednet::FeedNetLink& link = feednet::ProcessFeedNetLink();
  // The worker runs until the program ends; a second menu finds it running.
  if (!link.worker_running()) link.set_alerts(&ProcessFeedNetAlerts());
  if (!link.StartFeedNetWorker()) {
    ui::MessageBox(nullptr, QStringLiteral("Unable to create the read thread!"), ui::MB_OK, QStringLiteral("Error"));
  }
}

ui::LRESULT MainMenuDialog::OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) {
  if (message != WM_FEEDNET_ALERT) return Dialog::OnPrivateMessage(message, wParam, lParam);
  // The alert message is only a wake-up; the poster holds the pending boxes and shows them over
  // this menu.
  ProcessFeedNetAlerts().ShowPending(this);
  return 0;
}

void MainMenuDialog::ChooseLanguage() {
  {
    LanguageDialog dialog(files_, this);
    dialog.DoModal();
  }
  // Re-applies whatever index the dialog left in force, stored or not, then redraws the captions
  // in that language.
  UseLanguage(::veltrano::trugo::LanguageIndex);
  SetCaptions();
  // The stations' barn captions are table texts too.
  FillBarnSlots();
}

void MainMenuDialog::SetCaptions() {
  for (const CaptionRow& caption : kCaptionRows) {
    SetDlgItemText(caption.control, QString::fromStdString(MenuText(caption.row)));
  }
}

void MainMenuDialog::FillBarnSlots() {
  // Which cells show depends on the files found.
  const MenuFileState state = MenuFileStateOf(files_);
  const MenuCells cells = VisibleCells(state);
  for (int id : {menu_ids::kGiltsCaption, menu_ids::kGiltsIcon, menu_ids::kGiltWorkListCaption,
                 menu_ids::kGiltWorkListIcon}) {
    ShowControl(id, cells.gilts);
  }
  ShowControl(menu_ids::kTestBatchCaption, cells.test_batches);
  ShowControl(menu_ids::kTestBatchIcon, cells.test_batches);
  ShowControl(menu_ids::kOrdersCaption, cells.orders);
  ShowControl(menu_ids::kOrdersIcon, cells.orders);

  // The wanted slots are collected first, then added one by one; each AddBarnSlot fills the next
  // icon and caption.
  BarnSlotTable wanted;
  trugo::FillBarnSlots(state, wanted);
  slots_.Clear();
  for (const BarnSlot& slot : wanted.all()) AddBarnSlot(slot.name, slot.kind, slot.bitmap, slot.caption);
  // Places past the last slot added are hidden, so no slot from before a refresh stays visible;
  // with 3 slots, places 3 up to kPlaces-1 are hidden.
  for (int k = slots_.count(); k < BarnSlotTable::kPlaces; ++k) {
    ShowControl(menu_ids::kBarnCaptions[k], false);
    ShowControl(menu_ids::kBarnIcons[k], false);
  }
}

bool MainMenuDialog::AddBarnSlot(const std::string& name, int16_t kind, int16_t bitmap, const std::string& caption) {
  // A slot the table refuses leaves the controls untouched. k is the index of the slot just added.
  if (!slots_.Add(name, kind, bitmap, caption)) return false;
  const int k = slots_.count() - 1;
  icon(menu_ids::kBarnIcons[k]).SetBitmap(ui::LoadBitmap(bitmap));
  ShowControl(menu_ids::kBarnIcons[k], true);
  SetDlgItemText(menu_ids::kBarnCaptions[k], QString::fromStdString(caption));
  ShowControl(menu_ids::kBarnCaptions[k], true);
  return true;
}

void MainMenuDialog::OnTimer(unsigned id) {
  // Each timer fires once.
  KillTimer(id);
  // Posting the command makes the start-up sync run like a tap on the sync icon, after
  // OnInitDialog has returned.
  if (id == kStartSyncTimer) PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(menu_ids::kSyncIcon, 0), 0);
}

bool MainMenuDialog::PreTranslateMessage(const ui::Message& msg) {
  // 0 means the key maps to no icon.
  const int icon_id = IconForKey(msg.message, msg.wParam);
  if (icon_id == 0) return Dialog::PreTranslateMessage(msg);
  // A key whose cell is hidden does nothing: the files behind it are absent.
  if (IsControlVisible(icon_id)) {
    // The key is posted as a click, so it takes the same path through OnCommand as a tap.
    PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(static_cast<std::uint16_t>(icon_id), ui::STN_CLICKED), 0);
  }
  // The key is consumed even when its icon is hidden.
  return true;
}

bool MainMenuDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  // Only a click code on an icon id counts as a tap; other commands go to the base dialog.
  if (code == ui::STN_CLICKED && IconIndex(id) >= 0) {
    OnIconTap(id);
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

ui::LRESULT MainMenuDialog::OnNotify(int id, ui::NotifyHeader* header) {
  // Every notice returns 0 here; only a hold notice on an icon acts.
  if (header != nullptr && header->code == kHoldActivateCode && IconIndex(id) >= 0) OnIconHold(id);
  return 0;
}

int MainMenuDialog::BarnSlotOfIcon(int id) {
  for (int k = 0; k < BarnSlotTable::kPlaces; ++k) {
    if (menu_ids::kBarnIcons[k] == id) return k;
  }
  return -1;
}

void MainMenuDialog::OpenBarn(int slot) {
  // A slot at or past the filled count is ignored, and nothing opens if no barn screens are
  // installed.
  if (slot < 0 || slot >= slots_.count()) return;
  if (BarnScreens* screens = InstalledBarnScreens()) screens->OpenBarn(*this, slot);
}

void MainMenuDialog::SetUpBarnNode(int slot) {
  if (slot < 0 || slot >= slots_.count()) return;
  if (BarnScreens* screens = InstalledBarnScreens()) screens->SetUpBarnNode(*this, slot);
}

void MainMenuDialog::OnIconTap(int id) {
  // Barn icons are matched before the switch, so they never reach its default.
  if (BarnSlotOfIcon(id) >= 0) {
    OpenBarn(BarnSlotOfIcon(id));
    return;
  }
  switch (id) {
    case menu_ids::kGeneralIcon:
      ShowGeneralMenu();
      return;
    case menu_ids::kSowsIcon:
      // The card's globals are reset before it opens: -1 for the sow index and 0 for the pen and
      // the mode.
      CardSowIndex = -1;
      PenScreenPen = 0;
      PenScreenMode = 0;
      RunSowCard(this);
      return;
    case menu_ids::kGiltsIcon:
      CardGiltIndex = -1;
      CardOpenMode = 0;
      RunMenuScreen(id, false, this);
      return;
    case menu_ids::kSyncIcon:
      // The first argument is the set-up mode and the second the backup flag: a tap passes (0,0),
      // a hold (1,0), and the General menu's backup (0,1).
      RunSync(0, 0);
      return;
    default:
      // The work lists and registers installed by the program.
      RunMenuScreen(id, false, this);
      return;
  }
}

void MainMenuDialog::OnIconHold(int id) {
  if (BarnSlotOfIcon(id) >= 0) {
    SetUpBarnNode(BarnSlotOfIcon(id));
    return;
  }
  switch (id) {
    case menu_ids::kGeneralIcon:
      ChooseLanguage();
      return;
    case menu_ids::kSowsIcon: {
      // The sow icon's hold and the General menu's date-check item open the same interval screen.
      IntervalSettingsDialog dialog(files_, this);
      dialog.DoModal();
      return;
    }
    case menu_ids::kGiltsIcon: {
      SowEntryOptionDialog dialog(files_, this);
      dialog.DoModal();
      return;
    }
    case menu_ids::kSyncIcon:
      RunSync(1, 0);
      return;
    default:
      // The rule editor and the other screens installed by the program.
      RunMenuScreen(id, true, this);
      return;
  }
}

void MainMenuDialog::ShowGeneralMenu() {
  const bool network = files_.NetworkSyncMode();
  const bool error_log = network && files_.DataFileExists(kErrorLogName);
  const ui::Menu menu = BuildGeneralMenu(network, error_log);
  ui::PopupRequest request;
  request.menu = &menu;
  request.position = ClientToScreen(QPoint(2, 54));
  request.owner = this;
  // When no item is chosen, the result matches no case below.
  const int chosen = ui::TrackPopupMenu(request);
  switch (chosen) {
    case general_menu::kLanguage:
      ChooseLanguage();
      break;
    case general_menu::kErrorLog:
      ShowErrorLog();
      break;
    case general_menu::kFileBackup:
      FileBackup();
      break;
    case general_menu::kSyncBackup:
      RunSync(0, 1);
      break;
    case general_menu::kWorkListRules:
      RunMenuScreen(menu_ids::kSowWorkListIcon, true, this);
      break;
    case general_menu::kBluetooth: {
      ReaderSetupDialog dialog(files_, this);
      dialog.DoModal();
      break;
    }
    case general_menu::kDateCheck: {
      IntervalSettingsDialog dialog(files_, this);
      dialog.DoModal();
      break;
    }
    case general_menu::kAbout: {
      AboutDialog about(this);
      about.DoModal();
      break;
    }
    default:
      // Nothing chosen, or a screen that is not part of the program yet.
      break;
  }
}

void MainMenuDialog::FileBackup() {
  // The files stay closed while the user picks a target and while they are copied, and they are
  // reopened whether or not a backup was made.
  files_.CloseDataFiles();
  const ui::FileDialogRequest request = HandheldFileRequest(
      this, QString::fromStdString(MenuText(34)), QString::fromStdString(files_.root().MyDocuments().string()));
  const std::optional<QString> chosen = ui::CurrentUiHost().GetSaveFileName(request);
  if (chosen.has_value() && !chosen->isEmpty()) {
    const Status status =
        BackUpDataFiles(files_.root().DataFolder(files_.NetworkSyncMode()), chosen->toStdString());
    if (!status.ok()) MessageBox(QString::fromStdString(status.message()), ui::MB_OK | ui::MB_ICONEXCLAMATION);
  }
  // With false, the captions and barn slots are not redrawn; only the language is applied again.
  ReopenDataFiles(false);
}

void MainMenuDialog::RunSync(int set_up_mode, int backup) {
  // These are captured before closing, so that a change brought in by the sync can be detected
  // afterwards.
  const ReaderSettings readers_before = files_.settings().reader;
  const std::string address_before = files_.settings().BluetoothAddress;
  files_.CloseDataFiles();
  {
    sync::SyncDialog dialog(files_, this);
    dialog.setUpMode = static_cast<uint8_t>(set_up_mode);
    dialog.backup = static_cast<uint8_t>(backup);
    dialog.DoModal();
  }
  // After a backup the menu is not redrawn. If reopening fails, a close has already been posted
  // and nothing more is done.
  if (!ReopenDataFiles(backup == 0)) return;
  // The desktop may have sent other reader settings: the readers follow them now.
  if (files_.settings().reader != readers_before || files_.settings().BluetoothAddress != address_before) {
    SetUpReaders(files_.settings().reader, files_.settings().BluetoothAddress);
  }
  // After a download the desktop's remarks on the data come first.
  if (backup == 0 && files_.DataFileExists(kErrorLogName)) ShowErrorLog();
}

bool MainMenuDialog::ReopenDataFiles(bool refresh) {
  // A failure to open the files, or no local data pending, ends the program.
  if (!files_.OpenDataFiles() || !files_.LocalDataPending()) {
    // Nothing to work on: the program ends.
    PostMessage(ui::WM_CLOSE);
    return false;
  }
  // The reopened settings may hold another language byte, so it is put in force again.
  ApplyLanguageOf(files_);
  if (refresh) {
    SetCaptions();
    FillBarnSlots();
  }
  return true;
}

void MainMenuDialog::ShowErrorLog() {
  ErrorLogDialog log(files_, this);
  log.DoModal();
}

}  // namespace veltrano::trugo
