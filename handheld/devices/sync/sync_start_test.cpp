// The synchronisation at start: a handheld in network mode without data
// opens the synchronisation screen from its main menu by itself, fetches the
// set the desktop prepared and goes on with it; a start after a power loss
// finishes the install it cut short before the set opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <optional>

#include "handheld/datastore/power_cut_file_system.h"
#include "handheld/devices/sync/sync_file_set.h"
#include "handheld/devices/sync/sync_journal.h"
#include "handheld/devices/sync/sync_screen.h"
#include "handheld/devices/sync/testing/sync_test_support.h"
#include "handheld/shell/handheld_app.h"
#include "handheld/shell/main_menu_dialog.h"
#include "platform/registry/registry.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/test_application.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo::sync {
namespace {

TEST(SyncStartTest, AnEmptyHandheldInNetworkModeFetchesItsDataAtStart) {
  ui::TestApplication();
  ui::ScriptedUiHost host;
  testsupport::TempDir root;
  testsupport::TempDir desk;
  testing::WriteSampleSet(desk / "PDA1" / "outbox", 50);
  auto peer = testing::StartSyncPeer(desk.path(), {"--device", "PDA1=2"});
  ASSERT_TRUE(peer.ok()) << peer.status().ToString();
  {
    std::filesystem::create_directories(DeviceRoot{root.path()}.WindowsFolder());
    registry::Registry reg(DeviceRoot{root.path()}.RegistryFile());
    ASSERT_TRUE(reg.SetValue(kIdentRegistryKey, "Name", registry::RegistryValue::String("PDA1")).ok());
    ASSERT_TRUE(reg.SetValue(kSyncRegistryKey, "Ip", registry::RegistryValue::String("127.0.0.1")).ok());
    ASSERT_TRUE(reg.SetValue(kSyncRegistryKey, "Port", registry::RegistryValue::Dword(peer->port())).ok());
    // Long: a loaded machine must not make the peer look silent.
    ASSERT_TRUE(reg.SetValue(kSyncRegistryKey, "Timeout", registry::RegistryValue::Dword(60)).ok());
  }

  HandheldApp app(HandheldOptions{root.path()});
  ASSERT_TRUE(app.StartUp());
  ASSERT_TRUE(app.files().NetworkSyncMode());
  ASSERT_FALSE(app.files().LocalDataPending());

  // A screen that never closes is closed after a minute, so the test ends.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  guard.start(60000);

  MainMenuDialog menu(app.files());
  menu.Create();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app.files().LocalDataPending(); }, 90000));
  EXPECT_EQ(host.unexpected(), 0) << host.questions().front().text.toStdString();
  EXPECT_EQ(app.files().sow_table().size(), 50);
  EXPECT_EQ(testing::NextPeerLine(*peer, "DOWNLOADED").substr(0, 10), "DOWNLOADED");
  QTest::qWait(20);
  EXPECT_FALSE(menu.ended());
  EXPECT_GT(menu.barn_slots().count(), 0);
  app.files().CloseDataFiles();
}

TEST(SyncStartTest, AStartFinishesAnInstallThatAPowerLossCutShort) {
  ui::TestApplication();
  ui::ScriptedUiHost host;
  testsupport::TempDir root;
  testsupport::TempDir received;
  testing::WriteSampleSet(received.path(), 50);
  const std::filesystem::path data = DeviceRoot{root.path()}.DataFolder(false);
  std::filesystem::create_directories(data);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(received.path())) {
    names.push_back(entry.path().filename().string());
    std::filesystem::copy_file(entry.path(), data / (names.back() + "__"));
  }
  // The flushes of the received files and their folder, the journal (five
  // changes) and four moves reached the device.
  trugo::testing::PowerCutFileSystem failing(static_cast<int>(names.size()) + 1 + 5 + 4);
  std::string failed;
  ASSERT_FALSE(InstallReceivedFiles(failing, data, names, &failed).ok());
  ASSERT_TRUE(std::filesystem::exists(data / kJournalName));

  HandheldApp app(HandheldOptions{root.path()});
  ASSERT_TRUE(app.StartUp());
  EXPECT_EQ(host.unexpected(), 0);
  EXPECT_TRUE(app.files().LocalDataPending());
  EXPECT_EQ(app.files().sow_table().size(), 50);
  app.files().CloseDataFiles();
  for (const std::string& name : names) EXPECT_TRUE(std::filesystem::exists(data / name)) << name;
  for (const auto& entry : std::filesystem::directory_iterator(data)) {
    EXPECT_FALSE(entry.path().filename().string().ends_with("__")) << entry.path();
  }
  EXPECT_FALSE(std::filesystem::exists(data / kJournalName));
}

}  // namespace
}  // namespace veltrano::trugo::sync
