// The synchronisation screen as the user sees it, offscreen, against the
// desktop service's stand-in.
#include "handheld/devices/sync/sync_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "handheld/grid/GridTextFit.h"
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

  void StartPeer(const std::string& state) { StartPeerIn(desk_.path(), {"--device", std::string(kDevice) + "=" + state}); }
  void StartPeerIn(const fs::path& store, std::vector<std::string> args) {
    peer_.reset();
    peer_log_.clear();
    auto peer = testing::StartSyncPeer(store, std::move(args));
    ASSERT_TRUE(peer.ok()) << peer.status().ToString();
    peer_.emplace(std::move(*peer));
  }
  // Lets the screen run until the peer has printed `count` lines starting
  // with `prefix` ("HELLO 0 ": a hello with command Test); false when they
  // do not come within a minute.
  bool RunUntilPeerPrinted(std::string_view prefix, int count) {
    return QTest::qWaitFor([&] { return PeerLines(prefix) >= count; }, 60000);
  }
  // The lines the peer has printed so far that start with `prefix`.
  int PeerLines(std::string_view prefix) {
    for (auto line = peer_->ReadLine(0ms); line.ok(); line = peer_->ReadLine(0ms)) peer_log_.push_back(*line);
    return static_cast<int>(std::count_if(peer_log_.begin(), peer_log_.end(),
                                          [prefix](const std::string& line) { return line.starts_with(prefix); }));
  }
  // Shows the screen as the active window, as the user works on it.
  static void Show(SyncDialog& dialog) {
    dialog.Create();
    QApplication::setActiveWindow(&dialog);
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
  std::vector<std::string> peer_log_;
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
// state and date; columns that pass the list's window bring its sideways bar.
TEST_F(SyncDialogTest, JobListShowsALongDeviceNameWithItsStateAndDate) {
  const std::string name = "Farestald-PDA-7";
  ASSERT_EQ(name.size(), 15u);
  ASSERT_TRUE(Registry().SetValue(kIdentRegistryKey, "Name", registry::RegistryValue::String(name)).ok());
  StartPeerIn(desk_.path(), {"--device", name + "=0"});
  Configure();
  SyncDialog dialog(files_);
  dialog.Create();
  grid::CGridCtrl& list = dialog.job_list();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.GetRowCount() == 2 && !list.GetCellText(1, 0).empty(); }, 20000));
  EXPECT_EQ(list.GetCellText(1, 0), name);
  EXPECT_FALSE(list.GetCellText(1, 2).empty());
  testsupport::SaveScreenshot(dialog, "sync_job_list_long_name.png");
  for (const grid::CellTextFault& cell : grid::CheckShownTexts(list)) {
    ADD_FAILURE() << "cell (" << cell.row << ", " << cell.col << ") \"" << cell.text << "\": " << cell.problem;
  }
  const int least[3] = {90, 80, 70};
  for (int col = 0; col < 3; ++col) EXPECT_GE(list.GetColumnWidth(col), least[col]) << col;
  EXPECT_EQ(list.IsHorzBarShown(), list.GetTotalWidth() > list.GetClientRect().Width());
  dialog.EndDialog(ui::IDOK);
}

// One tap on Test (press and release on the button) tests the link once:
// one Test hello, at most one question, one registration of a new device.
TEST_F(SyncDialogTest, OneTapOnTestTestsTheLinkOnce) {
  struct Case {
    const char* what;
    bool device_listed;
    bool reachable;
    int questions;  // the creation question, or the failure box
    int test_hellos;
    int create_hellos;
  };
  const Case cases[] = {
      {"a device the desktop knows", true, true, 0, 1, 0},
      {"a new device, created on OK", false, true, 1, 1, 1},
      {"an unreachable desktop", true, false, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir store;
    std::vector<std::string> args;
    if (c.device_listed) args = {"--device", std::string(kDevice) + "=0"};
    StartPeerIn(store.path(), args);
    Configure();
    if (!c.reachable) peer_->Stop();  // nothing listens on its port now
    ui::ScriptedUiHost host;
    if (c.questions > 0) host.AnswerMessageBox(ui::IDOK);
    SyncDialog dialog(files_);
    dialog.setUpMode = 1;
    Show(dialog);

    QTest::mouseClick(dialog.GetDlgItem(ids::kTest), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();  // what the tap posted besides the click
    EXPECT_EQ(host.questions().size(), static_cast<size_t>(c.questions));
    if (c.questions > 0 && !c.reachable) {
      EXPECT_EQ(host.questions()[0].type, ui::MB_OK);
    }
    if (c.questions > 0 && c.reachable) {
      EXPECT_EQ(host.questions()[0].text, "Create PDA in VeltSync ?");
    }
    if (c.reachable) {
      // The test passed: polling began. Everything the tap did lies before
      // the first poll in the peer's log.
      ASSERT_TRUE(RunUntilPeerPrinted("HELLO 5 ", 1));
      EXPECT_EQ(PeerLines("HELLO 0 "), c.test_hellos);
      EXPECT_EQ(PeerLines("HELLO 3 "), c.create_hellos);
      EXPECT_FALSE(dialog.screen().setup_mode());
    } else {
      EXPECT_TRUE(dialog.IsControlVisible(ids::kTest));
      EXPECT_TRUE(dialog.screen().setup_mode());
    }
    EXPECT_EQ(host.questions().size(), static_cast<size_t>(c.questions));
    EXPECT_EQ(host.unused_answers(), 0);
    dialog.EndDialog(ui::IDOK);
  }
}

// A folder's files, by name, with their bytes.
std::map<std::string, std::string> FilesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = testsupport::ReadFileBytes(entry.path());
  }
  return files;
}

// Switching network synchronisation on where the data folder takes the
// switch's journal but the settings cannot be stored: "Create", then what
// failed and that the data files were not moved.
TEST_F(SyncDialogTest, ASwitchOnWhoseSettingsCannotBeStoredSaysWhatFailedAndThatNothingMoved) {
  StartPeer("0");
  const DeviceRoot root{root_.path()};
  testing::WriteSampleSet(root.MyDocuments(), 30);
  ASSERT_TRUE(files_.OpenDataFiles());
  files_.CloseDataFiles();
  const auto before = FilesIn(root.MyDocuments());
  // No write reaches the registry: a folder holds the name of its lock file.
  fs::path lock = root.RegistryFile();
  lock += ".lock";
  fs::remove(lock);
  fs::create_directory(lock);
  SyncDialog dialog(files_);
  Show(dialog);  // without network synchronisation: set-up mode
  const int server[] = {127, 0, 0, 1};
  for (int i = 0; i < 4; ++i) dialog.SetDlgItemInt(ids::kAddress[i], server[i]);
  dialog.SetDlgItemInt(ids::kPort, peer_->port());

  QTest::mouseClick(dialog.GetDlgItem(ids::kTest), Qt::LeftButton);
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(host_.questions().size(), 2u);
  EXPECT_EQ(host_.questions()[0].text, "Create");
  const std::string told = host_.questions()[1].text.toStdString();
  EXPECT_NE(told.find(lock.string()), std::string::npos) << told;
  EXPECT_NE(told.find("The data files were not moved."), std::string::npos) << told;
  EXPECT_TRUE(dialog.IsControlVisible(ids::kTest));
  EXPECT_FALSE(files_.NetworkSyncMode());
  EXPECT_EQ(FilesIn(root.MyDocuments()), before);
  EXPECT_TRUE(FilesIn(root.ProgramFolder()).empty());
  dialog.EndDialog(ui::IDOK);
}

// Moving the focus onto Load asks for nothing; a tap on it downloads once.
TEST_F(SyncDialogTest, FocusOnLoadAsksNothingAndATapDownloadsOnce) {
  StartPeer("6");  // ReadyForPc: the desktop has a set for the handheld
  Configure();
  PrepareOutbox();
  SyncDialog dialog(files_);
  Show(dialog);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.IsControlVisible(ids::kLoad); }, 60000));

  dialog.GotoDlgCtrl(ids::kOk);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  ASSERT_EQ(dialog.GetFocusId(), ids::kLoad);
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(dialog.screen().load_requested());
  // Two more polling steps: still no download.
  ASSERT_TRUE(RunUntilPeerPrinted("SHORT 0", PeerLines("SHORT 0") + 2));
  EXPECT_FALSE(dialog.ended());
  EXPECT_EQ(PeerLines("DOWNLOADED"), 0);
  EXPECT_EQ(host_.questions().size(), 0u);

  QTest::mouseClick(dialog.GetDlgItem(ids::kLoad), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.ended(); }, 60000));
  EXPECT_EQ(dialog.dialog_result(), ui::IDOK);
  ASSERT_TRUE(RunUntilPeerPrinted("DOWNLOADED", 1));
  EXPECT_EQ(PeerLines("HELLO 5 "), 1);
  EXPECT_EQ(host_.unexpected(), 0);
  ASSERT_TRUE(files_.OpenDataFiles());
  EXPECT_TRUE(files_.LocalDataPending());
  files_.CloseDataFiles();
}

}  // namespace
}  // namespace veltrano::trugo::sync
