/*
 * Drives MainMenuDialog through the whole program start-up on a temporary root, with a sample herd
 * written by the test support code or with no data at all. A scripted UI host answers message
 * boxes, pop-up menus and file choosers in the order they are queued, and records each question it
 * was asked. A 50 ms timer, polled while a modal screen runs its own event loop, closes whatever
 * modal screen is active, so that calls such as RunSync and FileBackup return. Tests change the
 * global LanguageIndex, and TearDown restores it.
 */
#include "handheld/shell/main_menu_dialog.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/images/images.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/about_dialog.h"
#include "handheld/shell/error_log_dialog.h"
#include "handheld/shell/handheld_app.h"
#include "handheld/shell/hold_notify_wnd.h"
#include "handheld/shell/interval_settings_dialog.h"
#include "handheld/devices/io_device_links.h"
#include "handheld/shell/language_dialog.h"
#include "handheld/shell/reader_setup_dialog.h"
#include "handheld/shell/sow_entry_option_dialog.h"
#include "handheld/datastore/handheld_settings.h"
#include "handheld/grid/GridCellCheck.h"
#include "platform/registry/registry.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/image_list.h"
#include "platform/ui/main_window.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/test_application.h"
#include "testing/sampleherd/sample_herd.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

namespace fs = std::filesystem;

class MainMenuDialogTest : public ::testing::Test {
 protected:
  // One test application for the whole suite; every dialog below needs it to exist before it is
  // created.
  static void SetUpTestSuite() { ui::TestApplication(); }

  // Writes the sample herd's data files under the temporary root; with `network` set they go where
  // the network-synchronisation layout expects them.
  void WriteHerd(bool network = false) {
    sampleherd::SampleHerdOptions options;
    options.root = temp_.path();
    options.network = network;
    ASSERT_TRUE(sampleherd::WriteSampleHerd(options).ok());
  }

  // Gives the device registry an address and port for the synchronisation service. The tests below
  // expect this to switch the opened set into network-sync mode.
  void SetNetworkSync() {
    registry::Registry reg(DeviceRoot{temp_.path()}.RegistryFile());
    const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trugo\\VeltSync";
    ASSERT_TRUE(reg.SetValue(key, "Ip", registry::RegistryValue::String("127.0.0.1")).ok());
    ASSERT_TRUE(reg.SetValue(key, "Port", registry::RegistryValue::Dword(12345)).ok());
  }

  // Collects a barn slot's caption only when both its caption and its icon control are visible, so
  // hidden places and half-shown slots do not count.
  std::vector<std::string> VisibleBarnCaptions(MainMenuDialog& menu) {
    std::vector<std::string> captions;
    for (int k = 0; k < BarnSlotTable::kPlaces; ++k) {
      if (menu.IsControlVisible(menu_ids::kBarnCaptions[k]) && menu.IsControlVisible(menu_ids::kBarnIcons[k])) {
        captions.push_back(menu.GetDlgItemText(menu_ids::kBarnCaptions[k]).toStdString());
      }
    }
    return captions;
  }

  // The program's start-up on the temporary root; null when it failed.
  std::unique_ptr<HandheldApp> Start() {
    auto app = std::make_unique<HandheldApp>(HandheldOptions{temp_.path()});
    if (!app->StartUp()) return nullptr;
    return app;
  }

  // Closes every modal screen that opens over the menu (and answers the
  // boxes it asks), as a user tapping its close button would.
  void CloseModalScreens(bool* seen) {
    // Queues twenty OK answers ahead of time, so that message boxes raised while the screens run
    // are answered instead of blocking the test.
    for (int k = 0; k < 20; ++k) host_.AnswerMessageBox(ui::IDOK);
    // Each call adds one more connection to the same timer; every tick closes the active modal
    // widget, if there is one, and marks it as seen.
    QObject::connect(&closer_, &QTimer::timeout, [seen] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        *seen = true;
        modal->close();
      }
    });
    closer_.start(50);
  }

  // Closes every modal screen that opens over the menu and notes its kind.
  void CloseAndNoteModalScreens(std::vector<std::string>* kinds) {
    // Like CloseModalScreens, but it queues no message-box answers and records the order in which
    // screens appeared, telling only the error log apart from every other screen.
    QObject::connect(&closer_, &QTimer::timeout, [kinds] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        // Only ErrorLogDialog is told apart; every other modal screen, including the
        // synchronisation screen, is recorded as "other".
        kinds->push_back(dynamic_cast<ErrorLogDialog*>(modal) != nullptr ? "error log" : "other");
        modal->close();
      }
    });
    closer_.start(50);
  }

  void WriteErrorLog(bool network) {
    // One line of the desktop's error log, in the data folder of the chosen layout; ShowErrorLog
    // and the general menu look for this file.
    std::ofstream out(DeviceRoot{temp_.path()}.DataFolder(network) / "errors.txt", std::ios::binary);
    out << "  4711, farrowing before mating\r\n";
  }

  testsupport::TempDir temp_;
  ui::ScriptedUiHost host_;
  QTimer closer_;
  // Read when the fixture is built for each test, before the test body changes the global
  // language.
  int saved_language_ = ::veltrano::trugo::LanguageIndex;

  void TearDown() override { ::veltrano::trugo::LanguageIndex = saved_language_; }
};

TEST_F(MainMenuDialogTest, SampleHerdShowsItsCellsAndBarnsInEachLanguage) {
  WriteHerd();
  auto app = Start();
  ASSERT_NE(app, nullptr);
  // The menu works on the data-file set that the start-up opened; creating it fills the cells and
  // barn slots from that set.
  MainMenuDialog menu(app->files());
  menu.Create();

  EXPECT_TRUE(menu.IsControlVisible(menu_ids::kGiltsIcon));
  EXPECT_TRUE(menu.IsControlVisible(menu_ids::kGiltWorkListIcon));
  // The sample herd has test batches and orders: every icon shows.
  EXPECT_TRUE(menu.IsControlVisible(menu_ids::kTestBatchIcon));
  EXPECT_TRUE(menu.IsControlVisible(menu_ids::kOrdersIcon));
  EXPECT_TRUE(menu.IsControlVisible(menu_ids::kYoungStockIcon));
  EXPECT_FALSE(menu.IsControlVisible(menu_ids::kProgressBar));
  EXPECT_TRUE(menu.IsControlVisible(menu_ids::kSyncIcon));
  // The sample herd opens StiData and Trans, so FillBarnSlots adds DM5020, Trans and Apollo, in
  // that fixed order.
  ASSERT_EQ(menu.barn_slots().count(), 3);
  EXPECT_EQ(menu.barn_slots().slot(0).name, "DM5020");
  EXPECT_EQ(menu.barn_slots().slot(1).name, "Trans");
  EXPECT_EQ(menu.barn_slots().slot(2).name, "Apollo");
  // 1084 is the icon of barn place 0, so the DM5020 button must have its bitmap loaded.
  EXPECT_FALSE(menu.icon(1084).bitmap().isNull());

  struct Language {
    int index;
    const char* code;
    std::vector<std::string> barns;
    const char* general;
  };
  // German and Russian: the long-text languages, beside the Danish picture.
  const Language languages[] = {{0, "DK", {"Stald 1", "Søer", "Apollo-Multi"}, "Generelt"},
                                {1, "GB", {"Stald 1", "Sows", "Apollo-Multi"}, "General"},
                                {5, "DE", {"Stald 1", "Sauen", "Apollo-Multi"}, "Allgemein"},
                                {13, "RU", {"Stald 1", "Свиноматки", "Apollo-Multi"}, "Общие"}};
  // For each language, SetCaptions and FillBarnSlots run again under the new global index. The
  // first caption is the controller name read from the data, so it stays "Stald 1"; the Trans
  // caption is MenuText(1), so it follows the language; "Apollo-Multi" is a fixed text.
  for (const Language& language : languages) {
    ::veltrano::trugo::LanguageIndex = language.index;
    menu.SetCaptions();
    menu.FillBarnSlots();
    // Control 1052 takes TextTable 1 row 0 according to kCaptionRows.
    EXPECT_EQ(menu.GetDlgItemText(1052).toStdString(), language.general);
    EXPECT_EQ(menu.GetDlgItemText(1115), "VeltSync");  // keeps its template text
    EXPECT_EQ(VisibleBarnCaptions(menu), language.barns) << language.code;
    testsupport::SaveScreenshot(menu, std::string("main_menu_") + language.code + ".png");
  }
  // Every question the menu raised had an answer queued for it.
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(MainMenuDialogTest, EmptyRootGetsEmptyFilesAndAPlainMenu) {
  // Start-up finds no data and asks once whether empty files should be created; the OK answer goes
  // on.
  host_.AnswerMessageBox(ui::IDOK);  // "No data from PC, empty files will be created?"
  auto app = Start();
  ASSERT_NE(app, nullptr);
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].caption, "Trugo");
  EXPECT_EQ(host_.questions()[0].type, ui::MB_OKCANCEL);
  MainMenuDialog menu(app->files());
  menu.Create();
  // Empty files open none of the barn files, so no barn slot is added, and without Polte.dat the
  // gilt, test-batch and order cells stay hidden.
  EXPECT_EQ(menu.barn_slots().count(), 0);
  EXPECT_TRUE(VisibleBarnCaptions(menu).empty());
  for (int id : {menu_ids::kGiltsIcon, menu_ids::kGiltWorkListIcon, menu_ids::kTestBatchIcon, menu_ids::kOrdersIcon}) {
    EXPECT_FALSE(menu.IsControlVisible(id)) << id;
  }
  EXPECT_TRUE(menu.IsControlVisible(menu_ids::kSowsIcon));
  testsupport::SaveScreenshot(menu, "main_menu_empty.png");
}

TEST_F(MainMenuDialogTest, RefusingEmptyFilesEndsTheStart) {
  // Cancelling the question makes StartUp fail, so Start returns null.
  host_.AnswerMessageBox(ui::IDCANCEL);
  EXPECT_EQ(Start(), nullptr);
}

TEST_F(MainMenuDialogTest, MainMenuRunsModallyUntilItIsClosed) {
  WriteHerd();
  auto app = Start();
  ASSERT_NE(app, nullptr);
  bool shown = false;
  // RunMainMenu calls this from inside the menu's modal run; the posted WM_CLOSE ends that run so
  // the call returns.
  app->RunMainMenu([&](MainMenuDialog& menu) {
    shown = menu.isVisible();
    menu.PostMessage(ui::WM_CLOSE);
  });
  EXPECT_TRUE(shown);
}

TEST_F(MainMenuDialogTest, ScreensOpenOnTheMainMenusClientArea) {
  WriteHerd();
  auto app = Start();
  ASSERT_NE(app, nullptr);
  QRect menu_area;
  QRect screen_place;
  // Ignores the main window itself and records where the first other modal screen opened before
  // closing it.
  QObject::connect(&closer_, &QTimer::timeout, [&screen_place] {
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != ui::MainWindow()) {
      screen_place = ui::ClientAreaOnScreen(*modal);
      modal->close();
    }
  });
  app->RunMainMenu([&](MainMenuDialog& menu) {
    EXPECT_EQ(ui::MainWindow(), &menu);
    // The handheld's client area under the title bar.
    EXPECT_EQ(menu.client_area()->size(), QSize(ui::kScreenClientWidth, ui::kScreenClientHeight));
    menu_area = ui::ClientAreaOnScreen(menu);
    closer_.start(50);
    // The synchronisation screen opens here, and the timer closes it.
    menu.RunSync(0, 0);  // the synchronisation screen, taller than half the screen
    menu.PostMessage(ui::WM_CLOSE);
  });
  // After the menu closes, no main window is registered any more.
  EXPECT_EQ(ui::MainWindow(), nullptr);
  ASSERT_FALSE(screen_place.isEmpty());
  // Screens are placed at the top-left of the menu's client area and must fit inside it.
  EXPECT_EQ(screen_place.topLeft(), menu_area.topLeft());
  EXPECT_TRUE(menu_area.contains(screen_place));
}

TEST_F(MainMenuDialogTest, TemplateNamesTheCaptionsTheMenuSets) {
  // The layout check measures what the template names; it must be what
  // SetCaptions writes.
  const ui::DialogTemplate& tmpl = DialogTemplateById(kMainMenuTemplate);
  // Every caption SetCaptions writes must be declared in template 122 as exactly one run-time text
  // taken from table 1, at the same row.
  for (const CaptionRow& caption : kCaptionRows) {
    const auto ct = std::find_if(tmpl.controls.begin(), tmpl.controls.end(), [&](const auto& c) { return c.id == caption.control; });
    ASSERT_NE(ct, tmpl.controls.end()) << caption.control;
    ASSERT_EQ(ct->run_time_texts.size(), 1u) << caption.control;
    EXPECT_EQ(ct->run_time_texts[0].table, 1) << caption.control;
    EXPECT_EQ(ct->run_time_texts[0].row, caption.row) << caption.control;
  }
}

TEST_F(MainMenuDialogTest, KeyZeroOpensTheGeneralMenu) {
  WriteHerd();
  auto app = Start();
  ASSERT_NE(app, nullptr);
  ::veltrano::trugo::LanguageIndex = 1;
  MainMenuDialog menu(app->files());
  menu.Create();
  QApplication::setActiveWindow(&menu);
  menu.setFocus();
  // The first entry is the queued answer, so the menu opens and is then left without running any
  // command.
  host_.AnswerMenu(0);
  // IconForKey turns WM_CHAR '0' into a tap on 1051, the general icon.
  QTest::keyClick(&menu, Qt::Key_0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !host_.questions().empty(); }, 5000));
  EXPECT_EQ(host_.questions()[0].kind, ui::ScriptedUiHost::Kind::kPopupMenu);
  // Without network-sync mode and without an error log, BuildGeneralMenu offers language 1, file
  // backup 2, Bluetooth 4, date check 5, work-list rules 6 and about 7; there is no sync-backup
  // entry 3 and no error-log entry 37.
  EXPECT_EQ(host_.questions()[0].menu_ids, (std::vector<int>{1, 2, 4, 5, 6, 7}));
  EXPECT_EQ(host_.questions()[0].position, menu.ClientToScreen(QPoint(2, 54)));
  EXPECT_FALSE(menu.ended());
}

TEST_F(MainMenuDialogTest, GeneralMenuOpensTheErrorLogInNetworkMode) {
  WriteHerd(true);
  SetNetworkSync();
  WriteErrorLog(true);
  auto app = Start();
  ASSERT_NE(app, nullptr);
  // A network herd written with sync settings leaves local data waiting to be synchronised.
  ASSERT_TRUE(app->files().LocalDataPending());
  MainMenuDialog menu(app->files());
  menu.Create();
  std::vector<std::string> closed;
  CloseAndNoteModalScreens(&closed);
  host_.AnswerMenu(general_menu::kErrorLog);
  menu.ShowGeneralMenu();
  // BuildGeneralMenu adds the error-log entry only when both network-sync mode and errors.txt are
  // present.
  const std::vector<int>& offered = host_.questions()[0].menu_ids;
  EXPECT_NE(std::find(offered.begin(), offered.end(), general_menu::kErrorLog), offered.end());
  EXPECT_EQ(closed, (std::vector<std::string>{"error log"}));
}

TEST_F(MainMenuDialogTest, SynchronisationShowsTheErrorLogTheDesktopLeft) {
  WriteHerd();
  WriteErrorLog(false);
  auto app = Start();
  ASSERT_NE(app, nullptr);
  MainMenuDialog menu(app->files());
  menu.Create();
  std::vector<std::string> closed;
  CloseAndNoteModalScreens(&closed);
  menu.RunSync(0, 0);
  // The sync screen closes first ("other"); after that the error log the desktop left is shown.
  EXPECT_EQ(closed, (std::vector<std::string>{"other", "error log"}));
  // A backup to the synchronisation service leaves the menu as it is.
  closed.clear();
  // Backup mode 1 still opens the sync screen, but no error log is shown after it.
  menu.RunSync(0, 1);
  EXPECT_EQ(closed, (std::vector<std::string>{"other"}));
}

TEST_F(MainMenuDialogTest, FileBackupCopiesTheSetAndReopensIt) {
  WriteHerd();
  auto app = Start();
  ASSERT_NE(app, nullptr);
  MainMenuDialog menu(app->files());
  menu.Create();
  // The backup folder does not exist yet when the file chooser's answer names it.
  const fs::path backup = temp_ / "backup";
  host_.AnswerFile(QString::fromStdString(backup.string()));
  menu.FileBackup();
  // Both Soer.dat and Herdwise.dat must be copied into the chosen folder.
  EXPECT_TRUE(fs::exists(backup / "Soer.dat"));
  EXPECT_TRUE(fs::exists(backup / "Herdwise.dat"));
  // After the copy the set is open again, as LocalDataPending and Soer.dat being open show.
  EXPECT_TRUE(app->files().LocalDataPending());
  EXPECT_TRUE(app->files().is_open(DataFileId::kSoer));

  // A second backup into the same folder refuses to overwrite, says so, and
  // still reopens the set.
  host_.AnswerFile(QString::fromStdString(backup.string()));
  menu.FileBackup();
  // The last question is the refusal to overwrite the existing backup, shown as a message box.
  ASSERT_EQ(host_.questions().back().kind, ui::ScriptedUiHost::Kind::kMessageBox);
  EXPECT_TRUE(host_.questions().back().text.contains("cannot copy"));
  EXPECT_TRUE(app->files().is_open(DataFileId::kSoer));
  // Lets posted messages run, so a close posted by a failed reopen would show up in ended().
  QTest::qWait(10);
  EXPECT_FALSE(menu.ended());
}

TEST_F(MainMenuDialogTest, SynchronisationReopensTheFilesWhenItsScreenCloses) {
  WriteHerd();
  auto app = Start();
  ASSERT_NE(app, nullptr);
  MainMenuDialog menu(app->files());
  menu.Create();
  // No desktop is configured, so the screen waits in set-up mode; the user
  // closes it.
  bool screen_seen = false;
  CloseModalScreens(&screen_seen);
  menu.RunSync(0, 0);
  EXPECT_TRUE(screen_seen);
  EXPECT_TRUE(app->files().is_open(DataFileId::kSoer));
  // Reopening refills the barn slots, giving the same three as before the synchronisation.
  EXPECT_EQ(menu.barn_slots().count(), 3);
  QTest::qWait(10);
  EXPECT_FALSE(menu.ended());
}

TEST_F(MainMenuDialogTest, NetworkModeWithoutDataStartsTheSynchronisationAtOnce) {
  SetNetworkSync();
  auto app = Start();
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(app->files().NetworkSyncMode());
  EXPECT_FALSE(app->files().LocalDataPending());
  MainMenuDialog menu(app->files());
  bool screen_seen = false;
  CloseModalScreens(&screen_seen);
  // The timer is connected before Create, because creating the menu starts kStartSyncTimer, which
  // opens the synchronisation at once.
  menu.Create();
  // The timer opens the synchronisation; the desktop does not answer, the
  // user closes the screen, and with still no data the program ends.
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu.ended(); }, 60000));
  EXPECT_TRUE(screen_seen);
}

TEST_F(MainMenuDialogTest, AddBarnSlotShowsAtMostSevenButtons) {
  host_.AnswerMessageBox(ui::IDOK);
  auto app = Start();
  ASSERT_NE(app, nullptr);
  MainMenuDialog menu(app->files());
  menu.Create();
  for (int i = 0; i < 7; ++i) {
    // Each of the seven places accepts one slot.
    EXPECT_TRUE(menu.AddBarnSlot("", kBarnFunki, kBitmapPens, "Barn " + std::to_string(i)));
  }
  // The eighth slot is refused; BarnSlotTable::Add returns false once kPlaces is reached.
  EXPECT_FALSE(menu.AddBarnSlot("", kBarnFunki, kBitmapPens, "Barn 7"));
  EXPECT_EQ(VisibleBarnCaptions(menu).size(), 7u);
  // The refused eighth slot is never shown, so the last visible caption is that of the seventh.
  EXPECT_EQ(VisibleBarnCaptions(menu).back(), "Barn 6");
}

TEST_F(MainMenuDialogTest, EveryBitmapOfTheProgramLoads) {
  for (int number : kBitmapNumbers) EXPECT_FALSE(ui::LoadBitmap(number).isNull()) << number;
  // The command-bar bitmap is a horizontal strip cut into images of kCommandBarImageWidth pixels;
  // it must yield 16 of them.
  const ui::ImageList strip = ui::ImageList::FromStrip(ui::LoadBitmap(kCommandBarBitmap), kCommandBarImageWidth);
  EXPECT_EQ(strip.count(), 16);
}

TEST_F(MainMenuDialogTest, AboutBoxShowsNameAndVersion) {
  AboutDialog about;
  about.Create();
  EXPECT_EQ(about.windowTitle(), "About Trugo");
  EXPECT_EQ(about.GetDlgItemText(1201), "Herdwise Darive");
  EXPECT_EQ(about.GetDlgItemText(1202), "Version 1.54n");
  // An IDOK command ends the about box with IDOK as its result.
  about.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_TRUE(about.ended());
  EXPECT_EQ(about.dialog_result(), ui::IDOK);
}

TEST_F(MainMenuDialogTest, HoldOnTheGeneralIconOpensTheLanguageScreen) {
  WriteHerd();
  auto app = Start();
  ASSERT_NE(app, nullptr);
  ::veltrano::trugo::LanguageIndex = 0;
  MainMenuDialog menu(app->files());
  menu.Create();
  ASSERT_EQ(menu.GetDlgItemText(1052), "Generelt");
  // The user ticks English and leaves without OK: the captions follow the
  // language in force, the settings file keeps its byte.
  bool seen = false;
  QObject::connect(&closer_, &QTimer::timeout, [&seen] {
    auto* screen = dynamic_cast<LanguageDialog*>(QApplication::activeModalWidget());
    if (screen == nullptr) return;
    seen = true;
    // Ticks a box in the language grid, then closes the screen without OK; a missing or
    // differently typed cell is left alone.
    auto* box = dynamic_cast<grid::CGridCellCheck*>(screen->language_grid().GetCell(0, 3));
    if (box != nullptr) box->SetCheck(1, true);
    screen->close();
  });
  closer_.start(50);
  const fs::path settings = app->files().DataFilePath(kSettingsFileName);
  // Reads the single byte at the language-index offset of the settings file, so the file can be
  // compared before and after the screen.
  const auto StoredByte = [&settings] {
    std::ifstream in(settings, std::ios::binary);
    in.seekg(settings_layout::kLanguageIndex);
    return in.get();
  };
  const int stored = StoredByte();
  // A tap-and-hold notification from the general icon, built by hand and sent as WM_NOTIFY,
  // reaches OnIconHold.
  ui::NotifyHeader hold{&menu.icon(menu_ids::kGeneralIcon), static_cast<std::uintptr_t>(menu_ids::kGeneralIcon),
                        kHoldActivateCode};
  menu.SendMessage(ui::WM_NOTIFY, menu_ids::kGeneralIcon, reinterpret_cast<ui::LPARAM>(&hold));
  EXPECT_TRUE(seen);
  // The in-force language changes and the captions are rewritten in it, while the stored byte
  // stays as it was.
  EXPECT_EQ(::veltrano::trugo::LanguageIndex, 1);
  EXPECT_EQ(menu.GetDlgItemText(1052), "General");
  EXPECT_EQ(StoredByte(), stored);
}

TEST_F(MainMenuDialogTest, SettingsAndReaderScreensOpenFromHoldsAndTheGeneralMenu) {
  WriteHerd();
  auto app = Start();
  ASSERT_NE(app, nullptr);
  MainMenuDialog menu(app->files());
  menu.Create();
  std::vector<std::string> opened;
  QObject::connect(&closer_, &QTimer::timeout, [&opened] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (dynamic_cast<IntervalSettingsDialog*>(modal) != nullptr) opened.push_back("date check");
    if (dynamic_cast<SowEntryOptionDialog*>(modal) != nullptr) opened.push_back("sow entry");
    if (dynamic_cast<ReaderSetupDialog*>(modal) != nullptr) opened.push_back("reader set-up");
    modal->close();
  });
  closer_.start(50);
  // Holds on the sows icon, then on the gilts icon.
  for (int icon : {menu_ids::kSowsIcon, menu_ids::kGiltsIcon}) {
    ui::NotifyHeader hold{&menu.icon(icon), static_cast<std::uintptr_t>(icon), kHoldActivateCode};
    menu.SendMessage(ui::WM_NOTIFY, icon, reinterpret_cast<ui::LPARAM>(&hold));
  }
  // Each tap on the general icon opens the pop-up menu, and the queued answer picks Bluetooth
  // first and the date check second.
  for (int entry : {general_menu::kBluetooth, general_menu::kDateCheck}) {
    host_.AnswerMenu(entry);
    menu.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(menu_ids::kGeneralIcon, ui::STN_CLICKED), 0);
  }
  // Expected order: the sows hold opens the date-check settings, the gilts hold opens the
  // sow-entry options, Bluetooth opens the reader set-up and the date-check entry opens the
  // date-check settings again.
  EXPECT_EQ(opened, (std::vector<std::string>{"date check", "sow entry", "reader set-up", "date check"}));
}

TEST_F(MainMenuDialogTest, ReaderSettingsChangedByASynchronisationTakeEffectAtOnce) {
  WriteHerd();
  auto app = Start();
  ASSERT_NE(app, nullptr);
  // No Tarq7IO device exists until the settings name one.
  ASSERT_EQ(theTarq7IO, nullptr);
  MainMenuDialog menu(app->files());
  menu.Create();
  const fs::path settings = app->files().DataFilePath(kSettingsFileName);
  // While the synchronisation screen is open the desktop's settings file
  // arrives: it names the Tarq7IO device.
  QObject::connect(&closer_, &QTimer::timeout, [&settings] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    std::fstream file(settings, std::ios::binary | std::ios::in | std::ios::out);
    // Writes the value 2 into the reader's I/O-device field as two bytes, low byte first, while
    // the sync screen is open, as the desktop would.
    file.seekp(settings_layout::kReaderSettings + settings_layout::kReaderIoDevice);
    file.put(2).put(0);
    file.close();
    modal->close();
  });
  closer_.start(50);
  menu.RunSync(0, 0);
  // Reopening after the sync reads the new settings and creates the named device at once.
  EXPECT_EQ(app->files().settings().reader.io_device, 2);
  EXPECT_NE(theTarq7IO, nullptr);
}

}  // namespace
}  // namespace veltrano::trugo
