// Pictures of the screens a person sees besides the main menu, in Danish and
// English, written to the test output folder beside the main menu's: the
// about box and the synchronisation screen in set-up and in status mode.
// Each screen also opens on the main window's client area.
#include <QTest>
#include <QWidget>
#include <optional>

#include <gtest/gtest.h>

#include "handheld/devices/sync/sync_dialog.h"
#include "handheld/devices/sync/testing/sync_test_support.h"
#include "handheld/grid/GridTextFit.h"
#include "handheld/resources/dialogs/sync_ids.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/about_dialog.h"
#include "platform/registry/registry.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/main_window.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/soft_input_panel.h"
#include "platform/ui/test_application.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

namespace fs = std::filesystem;
namespace sync_ids = sync::sync_ids;
using namespace std::chrono_literals;

constexpr const char* kDevice = "PDA1";

struct Language {
  int index;
  const char* code;
  const char* load;  // TextTable 1 row 23
  const char* test;  // TextTable 2 row 33
};
constexpr Language kLanguages[] = {{0, "DK", "Hent", "Test"}, {1, "GB", "Load", "Test"}};

class ScreenshotsTest : public ::testing::Test {
 protected:
  // Before the fixture's main window is made, also when this test runs alone.
  static void SetUpTestSuite() { ui::TestApplication(); }
  ScreenshotsTest() : files_(DeviceRoot{root_.path()}, PosixFileSystem(), prompts_) {
    ui::TestApplication();
    ui::SoftInputPanel::Reset();
    fs::create_directories(DeviceRoot{root_.path()}.WindowsFolder());
    fs::create_directories(DeviceRoot{root_.path()}.ProgramFolder());
    EXPECT_TRUE(Registry().SetValue(sync::kIdentRegistryKey, "Name", registry::RegistryValue::String(kDevice)).ok());
    main_.setFixedSize(ui::kScreenClientWidth, ui::kScreenClientHeight);
    main_.move(40, 30);
    main_.show();
    ui::SetMainWindow(&main_);
  }
  ~ScreenshotsTest() override {
    ui::SetMainWindow(nullptr);
    LanguageIndex = saved_language_;
  }

  registry::Registry Registry() const { return registry::Registry(DeviceRoot{root_.path()}.RegistryFile()); }

  // Network synchronisation to a desktop peer that holds this device in `state`.
  void ConfigurePeer(const std::string& state) {
    auto peer = sync::testing::StartSyncPeer(desk_.path(), {"--device", std::string(kDevice) + "=" + state});
    ASSERT_TRUE(peer.ok()) << peer.status().ToString();
    peer_.emplace(std::move(*peer));
    registry::Registry reg = Registry();
    ASSERT_TRUE(reg.SetValue(sync::kSyncRegistryKey, "Ip", registry::RegistryValue::String("127.0.0.1")).ok());
    ASSERT_TRUE(reg.SetValue(sync::kSyncRegistryKey, "Port", registry::RegistryValue::Dword(peer_->port())).ok());
    files_.SetNetworkSyncMode(ReadSyncSettings(reg).NetworkSyncMode);
  }

  // The screen opened on the handheld's screen: its client area on the main window's.
  void ExpectOnTheMainWindow(const QWidget& screen) {
    const QRect client(main_.mapToGlobal(QPoint(0, 0)), main_.size());
    EXPECT_EQ(ui::ClientAreaOnScreen(screen).topLeft(), client.topLeft());
    EXPECT_TRUE(client.contains(ui::ClientAreaOnScreen(screen)));
  }


  testsupport::TempDir root_;
  testsupport::TempDir desk_;
  ui::ScriptedUiHost host_;
  sync::testing::AnsweringPrompts prompts_;
  DataFileSet files_;
  std::optional<testsupport::PythonPeer> peer_;
  QWidget main_;
  int saved_language_ = LanguageIndex;
};

TEST_F(ScreenshotsTest, AboutBox) {
  for (const Language& language : kLanguages) {
    LanguageIndex = language.index;
    AboutDialog about;
    about.Create();
    EXPECT_EQ(about.GetDlgItemText(1202), "Version 1.54n");
    const QRect client(main_.mapToGlobal(QPoint(0, 0)), main_.size());
    EXPECT_TRUE(client.contains(ui::ClientAreaOnScreen(about)));  // centred on the handheld's screen
    testsupport::SaveScreenshot(about, std::string("about_") + language.code + ".png");
  }
}

TEST_F(ScreenshotsTest, SyncScreenInSetUpMode) {
  for (const Language& language : kLanguages) {
    LanguageIndex = language.index;
    sync::SyncDialog dialog(files_);
    dialog.setUpMode = 1;
    dialog.Create();
    ExpectOnTheMainWindow(dialog);
    EXPECT_TRUE(dialog.IsControlVisible(sync_ids::kTest));
    EXPECT_FALSE(dialog.IsControlVisible(sync_ids::kJobList));
    EXPECT_EQ(dialog.GetDlgItemText(sync_ids::kTest), language.test);
    testsupport::SaveScreenshot(dialog, std::string("sync_setup_") + language.code + ".png");
    dialog.EndDialog(ui::IDOK);
  }
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(ScreenshotsTest, SyncScreenInStatusMode) {
  ConfigurePeer("6");  // ready for the handheld to load: the Load button shows
  for (const Language& language : kLanguages) {
    LanguageIndex = language.index;
    sync::SyncDialog dialog(files_);
    dialog.Create();
    ExpectOnTheMainWindow(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.IsControlVisible(sync_ids::kLoad); }, 20000)) << language.code;
    EXPECT_FALSE(dialog.IsControlVisible(sync_ids::kTest));
    EXPECT_TRUE(dialog.IsControlVisible(sync_ids::kJobList));
    EXPECT_EQ(dialog.GetDlgItemText(sync_ids::kLoad), language.load);
    EXPECT_EQ(dialog.job_list().GetCellText(1, 0), kDevice);
    // The date column shows the server's date whole; columns that pass the
    // list's window are reached with its sideways bar.
    EXPECT_EQ(grid::CellTextProblem(dialog.job_list(), 1, 2), std::nullopt) << dialog.job_list().GetCellText(1, 2);
    EXPECT_EQ(dialog.job_list().IsHorzBarShown(), grid::ColumnsFitProblem(dialog.job_list()).has_value());
    testsupport::SaveScreenshot(dialog, std::string("sync_status_") + language.code + ".png");
    dialog.EndDialog(ui::IDOK);
  }
  EXPECT_EQ(host_.unexpected(), 0);
}

}  // namespace
}  // namespace veltrano::trugo
