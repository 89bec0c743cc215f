/*
 * Runs what a barn button on the main menu leads to. OpenBarn chooses by barn kind. Negative kinds
 * open a pen screen directly. For positive kinds it loads the barn's node settings into the
 * process feed-net link, then opens the DM5020 pens offline, the climate view, or a pop-up whose
 * choice runs pens, an update, alarms or activity. UpdateBarn sends data files through the DM5020
 * or transponder exchange, and MainMenuProgress drives the menu's progress bar. The shared card
 * and pen globals are set before each screen opens.
 */
#include "handheld/feeding/ui/feeding_barn_screens.h"

#include <QProgressBar>

#include "handheld/datastore/data_file_set.h"
#include "handheld/feeding/exchange/dm5020_exchange.h"
#include "handheld/feeding/exchange/transponder_exchange.h"
#include "handheld/feeding/ui/barn_menu.h"
#include "handheld/feeding/ui/dm5020_pen_dialog.h"
#include "handheld/feeding/screens/feeding_screens.h"
#include "handheld/feeding/ui/feed_net_setup_dialog.h"
#include "handheld/feeding/ui/maker_pen_dialogs.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_dialog.h"
#include "platform/ui/ui_host.h"

namespace veltrano::trugo {

void MainMenuProgress::ShowProgress(int range) {
  // Every progress call does nothing when the menu has no progress bar.
  if (QProgressBar* bar = menu_.progress()) {
    bar->setRange(0, range);
    bar->setValue(0);
    bar->show();
  }
}

void MainMenuProgress::MoveProgress(int position) {
  if (QProgressBar* bar = menu_.progress()) bar->setValue(position);
}

void MainMenuProgress::HideProgress() {
  if (QProgressBar* bar = menu_.progress()) bar->hide();
}

void MainMenuProgress::ShowMessage(const std::string& text) {
  menu_.MessageBox(QString::fromStdString(text), ui::MB_OK, QStringLiteral(""));
}

void FeedingBarnScreens::RunDm5020Pens(MainMenuDialog& menu, const BarnSlot& barn) {
  // Clears what a sow card left in the shared globals, so the pens open without a preselected sow
  // or pen.
  CardSowIndex = -1;
  PenScreenMode = 0;
  PenScreenPen = 0;
  DM5020PenDialog pens(menu.files(), &menu);
  pens.SetNames(barn.name, barn.caption);
  // "DM5020_2": the second feeding computer's pens.
  if (barn.name.size() > 6) pens.UseSecondDataSet();
  pens.DoModal();
}

bool FeedingBarnScreens::UpdateBarn(MainMenuDialog& menu, const BarnSlot& barn) {
  DataFileSet& files = menu.files();
  DataFileRecords records(files);
  feednet::FeedNetLink& link = feednet::ProcessFeedNetLink();
  // Talks to the node that OpenBarn's LoadNodeSettings put into the process link.
  NodeRegisters node(link, static_cast<uint8_t>(link.node()));
  MainMenuProgress progress(menu);
  const BarnUpdate update = BarnUpdateOf(barn.kind, barn.name);
  const DataFileHeader& sows = files.header(DataFileId::kSoer);
  // Counts both base and added sow records; for example, 120 base plus 5 added gives 125.
  const int sow_count = sows.base_count + sows.added_count;
  if (update.kind == BarnUpdate::kDm5020) {
    Dm5020Exchange exchange(node, records, progress);
    // The pen count is the data file's base records; a file that is not open sends no pens.
    const int pens = records.IsOpen(update.file) ? records.BaseCount(update.file) : 0;
    // Only the first data set carries the sow list and its count; the second gets 0.
    return exchange.Run({update.file, pens, update.with_sow_list, update.with_sow_list ? sow_count : 0});
  }
  // "Trans.dat" gets the sow count. "PTrans.dat" gets the Polte file's base count, or 0 when that
  // file is not open.
  const int animals = update.file == DataFileId::kTrans
                          ? sow_count
                          : (records.IsOpen(DataFileId::kPolte) ? records.BaseCount(DataFileId::kPolte) : 0);
  TransponderExchange exchange(node, records, progress);
  return exchange.Run(update.file, animals, TodayForExchange());
}

void FeedingBarnScreens::OpenBarn(MainMenuDialog& menu, int slot) {
  // Slots outside the menu's barn slots are ignored.
  if (slot < 0 || slot >= menu.barn_slots().count()) return;
  const BarnSlot barn = menu.barn_slots().slot(slot);
  // Negative kinds skip the network: the pen screen runs with the globals cleared.
  if (barn.kind < 0) {
    CardSowIndex = -1;
    PenScreenMode = 0;
    PenScreenPen = 0;
    RunMakerPenScreen(barn.kind, menu.files(), &menu);
    menu.SetNavigationBarText(QStringLiteral("Trugo"));
    return;
  }
  // Kind 0 opens nothing and leaves the navigation bar text as it is.
  if (barn.kind == 0) return;
  feednet::FeedNetLink& link = feednet::ProcessFeedNetLink();
  // Returns false when nothing is stored for the barn's name, and then only DM5020 barns open
  // (their pens). FeedingBarnOf and UpdateBarn take their node from the link after this load.
  const bool configured = link.LoadNodeSettings(registry::Registry(menu.files().root().RegistryFile()), barn.name);
  if (!configured) {
    // The DM5020 pens can be worked on without the network.
    if (barn.kind == kBarnDm5020) RunDm5020Pens(menu, barn);
  } else if (barn.kind == kBarnClimate) {
    // Climate barns go straight to their view, without the pop-up.
    RunClimateView(&menu, FeedingBarnOf(link, barn));
  } else {
    ui::Menu popup;
    for (const BarnMenuItem& item : BarnMenuItems(barn.kind)) {
      popup.AppendItem(item.command, QString::fromStdString(TableTextUtf8(1, item.table_row)));
    }
    ui::PopupRequest request;
    request.menu = &popup;
    // BarnMenuPosition gives the menu's own coordinates, which are converted here to screen
    // coordinates.
    request.position = menu.ClientToScreen(BarnMenuPosition(slot));
    request.owner = &menu;
    // Any result other than the four commands does nothing.
    switch (ui::TrackPopupMenu(request)) {
      case barn_menu::kPens:
        RunDm5020Pens(menu, barn);
        break;
      case barn_menu::kUpdate:
        UpdateBarn(menu, barn);
        break;
      case barn_menu::kAlarms:
        if (barn.kind == kBarnDm5020) {
          RunControllerAlarms(&menu, FeedingBarnOf(link, barn));
        } else {
          RunStationAlarms(&menu, FeedingBarnOf(link, barn));
        }
        break;
      case barn_menu::kActivity:
        RunActivity(menu, barn);
        break;
      default:
        break;
    }
  }
  // Puts "Trugo" back on the navigation bar after whichever screen ran.
  menu.SetNavigationBarText(QStringLiteral("Trugo"));
}

FeedingBarn FeedingBarnScreens::FeedingBarnOf(feednet::FeedNetLink& link, const BarnSlot& barn) {
  // The node number is read from the link at call time, and the barn's name and caption go to the
  // screens.
  return FeedingBarn{&link, static_cast<uint8_t>(link.node()), BarnScreenNames{barn.name, barn.caption}};
}

void FeedingBarnScreens::RunActivity(MainMenuDialog& menu, const BarnSlot& barn) {
  feednet::FeedNetLink& link = feednet::ProcessFeedNetLink();
  DataFileSet& files = menu.files();
  if (barn.kind == kBarnDm5020) {
    // The DM5020's own front panel, bold when the settings ask for it.
    RunControllerScreen(&menu, FeedingBarnOf(link, barn), (files.settings().DisplayFlags & 0x01) != 0);
    return;
  }
  RunStationActivity(&menu, FeedingBarnOf(link, barn), files.root().MyDocuments(),
                     [&menu, &files](const std::string& sow_number) {
                       SowTable& sows = files.sow_table();
                       const int index = sows.FindSowIndex(sow_number);
                       // SowFound reports on the FindSowIndex call just before it, so the two
                       // calls must stay in this order.
                       if (!sows.SowFound()) return false;
                       CardSowIndex = index;
                       CardOpenMode = -3;
                       return RunSowCard(&menu);
                     });
}

void FeedingBarnScreens::SetUpBarnNode(MainMenuDialog& menu, int slot) {
  if (slot < 0 || slot >= menu.barn_slots().count()) return;
  const BarnSlot& barn = menu.barn_slots().slot(slot);
  // Only barns with a positive kind have a network set-up.
  if (barn.kind <= 0) return;
  FeedNetSetupDialog setup(menu.files(), &menu);
  setup.SetMode(barn.kind, barn.name);
  setup.DoModal();
}

}  // namespace veltrano::trugo
