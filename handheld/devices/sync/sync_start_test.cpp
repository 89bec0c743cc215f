// The automatic synchronisation at start: a handheld in network mode without
// data opens the synchronisation screen from its main menu by itself, fetches
// the set the desktop prepared and goes on with it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <optional>

#include "handheld/devices/sync/sync_screen.h"
#include "handheld/devices/sync/sync_test_support.h"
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

}  // namespace
}  // namespace veltrano::trugo::sync
