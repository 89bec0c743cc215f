// The synchronisation screen of the herd's handheld, polling a stand-in of
// the desktop service whose job list holds this device, named with fifteen
// of the widest letters of the list's font, and one device in each job
// state, each with the date of its last change: the widest texts the list
// shows.
#pragma once

#include <QFontMetrics>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "handheld/datastore/data_file_set.h"
#include "handheld/devices/sync/sync_dialog.h"
#include "handheld/devices/sync/sync_screen.h"
#include "handheld/devices/sync/sync_wire.h"
#include "handheld/devices/sync/testing/sync_test_support.h"
#include "handheld/grid/GridCtrl.h"
#include "platform/registry/registry.h"
#include "testing/support/python_peer.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {

class SyncJobListDesk {
 public:
  static constexpr int kStates = static_cast<int>(sync::SyncJobState::kBackup) + 1;
  // The heading, this device, one device per state.
  static constexpr int kRows = 2 + kStates;

  // Starts the desk and points the handheld's registry at it.
  explicit SyncJobListDesk(DataFileSet& files) : files_(files), device_name_(WidestName()) {
    std::vector<std::string> args = {"--quiet", "--device", device_name_ + "=0"};
    for (int state = 0; state < kStates; ++state) {
      args.push_back("--device");
      args.push_back("State" + std::to_string(state) + "=" + std::to_string(state));
    }
    auto peer = sync::testing::StartSyncPeer(store_.path(), args);
    EXPECT_TRUE(peer.ok()) << peer.status().ToString();
    if (!peer.ok()) return;
    peer_.emplace(std::move(*peer));
    std::filesystem::create_directories(files.root().WindowsFolder());
    registry::Registry reg(files.root().RegistryFile());
    EXPECT_TRUE(reg.SetValue(sync::kIdentRegistryKey, "Name", registry::RegistryValue::String(device_name_)).ok());
    EXPECT_TRUE(reg.SetValue(sync::kSyncRegistryKey, "Ip", registry::RegistryValue::String("127.0.0.1")).ok());
    EXPECT_TRUE(reg.SetValue(sync::kSyncRegistryKey, "Port", registry::RegistryValue::Dword(peer_->port())).ok());
    // Long: a loaded machine must not make the desk look silent.
    EXPECT_TRUE(reg.SetValue(sync::kSyncRegistryKey, "Timeout", registry::RegistryValue::Dword(60)).ok());
  }

  const std::string& device_name() const { return device_name_; }

  // The screen opened in the current language as network synchronisation
  // opens it, once its first poll has filled the list.
  std::unique_ptr<sync::SyncDialog> Open() {
    // The mode counts as the screen opens; the herd's other screens keep theirs.
    const bool mode = files_.NetworkSyncMode();
    files_.SetNetworkSyncMode(true);
    auto dialog = std::make_unique<sync::SyncDialog>(files_);
    dialog->Create();
    files_.SetNetworkSyncMode(mode);
    grid::CGridCtrl& list = dialog->job_list();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return list.GetRowCount() == kRows && !list.GetCellText(kRows - 1, 2).empty(); }, 20000))
        << "the job list holds " << list.GetRowCount() << " rows";
    return dialog;
  }

 private:
  // Fifteen times the widest capital or digit of the job list's font.
  static std::string WidestName() {
    const grid::CGridCtrl probe;
    const QFontMetrics metrics(probe.GridFont());
    char widest = 'A';
    for (char c : std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
      if (metrics.horizontalAdvance(QLatin1Char(c)) > metrics.horizontalAdvance(QLatin1Char(widest))) widest = c;
    }
    return std::string(15, widest);
  }

  DataFileSet& files_;
  testsupport::TempDir store_;
  std::string device_name_;
  std::optional<testsupport::PythonPeer> peer_;
};

}  // namespace veltrano::trugo
