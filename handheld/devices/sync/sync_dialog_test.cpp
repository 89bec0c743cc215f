// The synchronisation screen as the user sees it, offscreen, against the
// desktop service's stand-in.
#include "handheld/devices/sync/sync_dialog.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QtTest/QTest>
#include <optional>

#include "handheld/resources/dialogs/sync_ids.h"
#include "handheld/devices/sync/testing/sync_test_support.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/soft_input_panel.h"
#include "platform/ui/test_application.h"
#include "platform/ui/window_messages.h"
#include "testing/support/file_text.h"
#include "testing/support/python_peer.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo::sync {
namespace {

namespace fs = std::filesystem;
namespace ids = sync_ids;
using testsupport::PythonPeer;
using testsupport::TempDir;
using namespace std::chrono_literals;

constexpr const char* kDevice = "PDA1";

class SyncDialogTest : public ::testing::Test {
 protected:
  SyncDialogTest() : files_(DeviceRoot{root_.path()}, PosixFileSystem(), prompts_) {
    ui::TestApplication();
    ui::SoftInputPanel::Reset();
    fs::create_directories(DeviceRoot{root_.path()}.WindowsFolder());
    EXPECT_TRUE(Registry().SetValue(kIdentRegistryKey, "Name", registry::RegistryValue::String(kDevice)).ok());
  }
  registry::Registry Registry() const { return registry::Registry(DeviceRoot{root_.path()}.RegistryFile()); }

  void StartPeer(const std::string& state) {
    auto peer = testing::StartSyncPeer(desk_.path(), {"--device", std::string(kDevice) + "=" + state});
    ASSERT_TRUE(peer.ok()) << peer.status().ToString();
    peer_.emplace(std::move(*peer));
  }
  // Network synchronisation configured to the peer, as the start-up reads it.
  void Configure() {
    registry::Registry reg = Registry();
    ASSERT_TRUE(reg.SetValue(kSyncRegistryKey, "Ip", registry::RegistryValue::String("127.0.0.1")).ok());
    ASSERT_TRUE(reg.SetValue(kSyncRegistryKey, "Port", registry::RegistryValue::Dword(peer_->port())).ok());
    // Long: a loaded machine must not make the peer look silent.
    ASSERT_TRUE(reg.SetValue(kSyncRegistryKey, "Timeout", registry::RegistryValue::Dword(60)).ok());
    files_.SetNetworkSyncMode(ReadSyncSettings(reg).NetworkSyncMode);
    fs::create_directories(DeviceRoot{root_.path()}.ProgramFolder());
  }
  void PrepareOutbox() { testing::WriteSampleSet(desk_.path() / kDevice / "outbox", 30); }
  // Runs the screen modally; a screen that never closes is ended after a minute.
  int RunModal(SyncDialog& dialog) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&dialog] { dialog.EndDialog(-1); });
    guard.start(60s);
    return dialog.DoModal();
  }

  TempDir root_;
  TempDir desk_;
  ui::ScriptedUiHost host_;
  testing::AnsweringPrompts prompts_;
  DataFileSet files_;
  std::optional<PythonPeer> peer_;
};

TEST_F(SyncDialogTest, OpenedWithoutDataItDownloadsAndCloses) {
  StartPeer("2");
  Configure();
  PrepareOutbox();
  SyncDialog dialog(files_);
  EXPECT_EQ(RunModal(dialog), ui::IDOK);
  EXPECT_EQ(host_.unexpected(), 0) << host_.questions().front().text.toStdString();
  EXPECT_EQ(dialog.job_list().GetCellText(1, 0), kDevice);
  EXPECT_EQ(dialog.job_list().GetCellText(1, 1), "PDA is receiving");
  EXPECT_EQ(dialog.job_list().GetCellText(0, 1), "Status");
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDeviceName), kDevice);
  EXPECT_EQ(dialog.GetDlgItemInt(ids::kPort), peer_->port());
  ASSERT_TRUE(files_.OpenDataFiles());
  EXPECT_TRUE(files_.LocalDataPending());
  files_.CloseDataFiles();
}

TEST_F(SyncDialogTest, SetUpModeTestsTheLinkAndStartsPolling) {
  StartPeer("0");
  Configure();
  SyncDialog dialog(files_);
  dialog.setUpMode = 1;
  dialog.Create();
  EXPECT_TRUE(dialog.IsControlVisible(ids::kTest));
  EXPECT_FALSE(dialog.IsControlVisible(ids::kJobList));
  EXPECT_TRUE(ui::SoftInputPanel::IsUp());
  EXPECT_EQ(dialog.GetDlgItemText(ids::kLoad), "Load");

  // An out-of-range port is refused by the standard check and tests nothing.
  dialog.SetDlgItemText(ids::kPort, "0");
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kTest, 0), 0);
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].text, "Please enter an integer between 1 and 65535.");
  EXPECT_TRUE(dialog.IsControlVisible(ids::kTest));

  dialog.SetDlgItemInt(ids::kPort, peer_->port());
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kTest, 0), 0);
  EXPECT_EQ(host_.questions().size(), 1u);
  EXPECT_FALSE(dialog.IsControlVisible(ids::kTest));
  EXPECT_TRUE(dialog.IsControlVisible(ids::kJobList));
  EXPECT_FALSE(ui::SoftInputPanel::IsUp());
  // The first poll fills the list; the device's state "Empty" starts nothing.
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.job_list().GetRowCount() == 2; }, 20000));
  EXPECT_EQ(dialog.job_list().GetCellText(1, 1), "Empty");
  EXPECT_FALSE(dialog.ended());
  dialog.EndDialog(ui::IDOK);
}

// A device name of 15 characters shows whole in the job list beside its
// state and date, without scrolling: every cell of its row lies inside the
// list's window.
TEST_F(SyncDialogTest, JobListShowsALongDeviceNameWithItsStateAndDate) {
  const std::string name = "Farestald-PDA-7";
  ASSERT_EQ(name.size(), 15u);
  ASSERT_TRUE(Registry().SetValue(kIdentRegistryKey, "Name", registry::RegistryValue::String(name)).ok());
  auto peer = testing::StartSyncPeer(desk_.path(), {"--device", name + "=0"});
  ASSERT_TRUE(peer.ok()) << peer.status().ToString();
  peer_.emplace(std::move(*peer));
  Configure();
  SyncDialog dialog(files_);
  dialog.Create();
  grid::CGridCtrl& list = dialog.job_list();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.GetRowCount() == 2 && !list.GetCellText(1, 0).empty(); }, 20000));
  EXPECT_EQ(list.GetCellText(1, 0), name);
  testsupport::SaveScreenshot(dialog, "sync_job_list_long_name.png");
  EXPECT_FALSE(list.IsHorzBarShown());
  const grid::GridRect client = list.GetClientRect();
  for (int col = 0; col < 3; ++col) {
    grid::GridRect cell;
    ASSERT_TRUE(list.GetCellBounds(1, col, &cell)) << col;
    EXPECT_LT(cell.right, client.right) << col;
  }
  EXPECT_EQ(list.GetColumnWidth(0), 90);
  dialog.EndDialog(ui::IDOK);
}

}  // namespace
}  // namespace veltrano::trugo::sync
