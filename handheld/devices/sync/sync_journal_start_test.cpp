// The program's start after a change to the data folder was cut short, or
// beside a journal that is not what it claims: a switch of the
// synchronisation mode is finished or undone, so the set opens whole; a
// journal that does not fit the files beside it is reported by name and
// nothing is deleted, installed or moved.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <map>

#include "handheld/datastore/power_cut_file_system.h"
#include "handheld/devices/sync/sync_file_set.h"
#include "handheld/devices/sync/sync_journal.h"
#include "handheld/devices/sync/sync_mode_switch.h"
#include "handheld/devices/sync/sync_screen.h"
#include "handheld/devices/sync/testing/sync_test_support.h"
#include "handheld/shell/handheld_app.h"
#include "platform/registry/registry.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/test_application.h"
#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo::sync {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

constexpr int kSows = 30;

// Every file under `folder` but those of `skipped`, by path, with its bytes.
std::map<fs::path, std::string> FilesUnder(const fs::path& folder, const fs::path& skipped = {}) {
  std::map<fs::path, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    if (!skipped.empty() && entry.path().parent_path() == skipped) continue;
    files[entry.path()] = ReadFileBytes(entry.path());
  }
  return files;
}

// The device registry: this device's name and, in network mode, a server;
// `address` "127.0.0.0" leaves the network off.
void PutRegistry(const DeviceRoot& root, std::string_view address) {
  fs::create_directories(root.WindowsFolder());
  registry::Registry reg(root.RegistryFile());
  ASSERT_TRUE(reg.SetValue(kIdentRegistryKey, "Name", registry::RegistryValue::String("PDA1")).ok());
  ASSERT_TRUE(reg.SetValue(kSyncRegistryKey, "Port", registry::RegistryValue::Dword(12345)).ok());
  ASSERT_TRUE(reg.SetValue(kSyncRegistryKey, "Ip", registry::RegistryValue::String(std::string(address))).ok());
}
constexpr std::string_view kNetworkOn = "127.0.0.1";
constexpr std::string_view kNetworkOff = "127.0.0.0";

// A journal's bytes as a hostile or older writer leaves them.
std::string JournalBytes(std::string_view kind, const std::vector<std::string>& names, bool with_file_words = true) {
  std::string bytes = with_file_words ? std::string("Trugo journal 2") + '\0' : std::string();
  bytes += std::string(kind) + '\0';
  for (const std::string& name : names) {
    bytes += name + '\0';
    if (with_file_words) bytes += std::string(16, '\0');
  }
  return bytes;
}

// The files of the set in `folder` as a journal describes them.
FolderChange Journalled(FolderChangeKind kind, const fs::path& folder, std::string_view suffix = {}) {
  FolderChange change{kind, false, {}};
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (!name.ends_with(suffix) || name == "Herdwise.dat") continue;
    auto described = DescribeFile(PosixFileSystem(), entry.path(), name.substr(0, name.size() - suffix.size()));
    EXPECT_TRUE(described.ok());
    change.files.push_back(*described);
  }
  return change;
}

struct JournalCase {
  const char* label;
  bool network;
  // Leaves the journal (and whatever goes with it) beside the set in `data`.
  std::function<void(const DeviceRoot& root, const fs::path& data)> arrange;
  bool set_opens;  // else the folder holds received files only
};

TEST(JournalStartTest, AJournalThatDoesNotFitItsFilesIsReportedByNameAndNothingChanges) {
  ui::TestApplication();
  const auto put = [](std::string bytes) {
    return [bytes](const DeviceRoot&, const fs::path& data) { WriteFileBytes(data / kJournalName, bytes); };
  };
  const JournalCase cases[] = {
      {"the registry by a relative path", false, put(JournalBytes("delete", {"../Windows/registry.reg"})), true},
      {"the registry by a relative path, an earlier version's journal", false,
       put(JournalBytes("delete", {"../Windows/registry.reg"}, false)), true},
      {"an install from outside by a relative path", true,
       put(JournalBytes("install", {"../../Windows/registry.reg"})), true},
      {"an absolute path", false,
       [](const DeviceRoot& root, const fs::path& data) {
         WriteFileBytes(data / kJournalName, JournalBytes("delete", {(root.root / "outside.dat").string()}));
       },
       true},
      {"the deletion of an earlier set beside one with a pending registration", false,
       [](const DeviceRoot& root, const fs::path& data) {
         ASSERT_TRUE(WriteJournal(PosixFileSystem(), data, Journalled(FolderChangeKind::kDelete, data)).ok());
         testing::AnsweringPrompts prompts;
         DataFileSet set(root, PosixFileSystem(), prompts);
         ASSERT_TRUE(set.OpenDataFiles());
         ASSERT_TRUE(set.AppendRecord(DataFileId::kHaen, std::vector<uint8_t>(kEventRecordSize, 0)).ok());
         set.CloseDataFiles();
       },
       true},
      {"a deletion of an earlier version beside the set", false,
       put(JournalBytes("delete", {"Soer.dat", "Haen.dat", "Ungdyr.dat"}, false)), true},
      {"an install beside a half-received sow file", true,
       [](const DeviceRoot&, const fs::path& data) {
         for (const auto& entry : fs::directory_iterator(data)) {
           if (entry.path().filename() != "Herdwise.dat") fs::rename(entry.path(), entry.path().string() + "__");
         }
         ASSERT_TRUE(WriteJournal(PosixFileSystem(), data, Journalled(FolderChangeKind::kInstall, data, "__")).ok());
         const fs::path sows = data / "Soer.dat__";
         fs::resize_file(sows, fs::file_size(sows) / 2);
       },
       false},
  };
  for (const JournalCase& c : cases) {
    SCOPED_TRACE(c.label);
    testsupport::TempDir dir;
    const DeviceRoot root{dir.path()};
    PutRegistry(root, c.network ? kNetworkOn : kNetworkOff);
    const fs::path data = root.DataFolder(c.network);
    testing::WriteSampleSet(data, kSows);
    WriteFileBytes(root.root / "outside.dat", "not the handheld's");
    c.arrange(root, data);
    const auto outside = FilesUnder(root.root, data);
    auto in_data = FilesUnder(data);
    in_data.erase(data / kJournalName);

    ui::ScriptedUiHost host;
    HandheldApp app(HandheldOptions{root.root});
    ASSERT_TRUE(app.StartUp());
    ASSERT_EQ(host.questions().size(), 1u);
    EXPECT_NE(host.questions()[0].text.toStdString().find((data / kJournalName).string()), std::string::npos)
        << host.questions()[0].text.toStdString();
    EXPECT_EQ(FilesUnder(root.root, data), outside);
    EXPECT_EQ(app.files().LocalDataPending(), c.set_opens);
    EXPECT_EQ(app.files().sow_table().size(), c.set_opens ? kSows : 0);
    app.files().CloseDataFiles();
    // Every file of the set is still there as it was; only the opening's
    // generation raise and young-stock record changed the set's files.
    for (const auto& [path, bytes] : in_data) {
      ASSERT_TRUE(fs::exists(path)) << path;
      if (!c.set_opens) EXPECT_EQ(ReadFileBytes(path), bytes) << path;
    }
    EXPECT_FALSE(fs::exists(data / "Soer.dat") && !c.set_opens);
    EXPECT_FALSE(fs::exists(data / kJournalName));  // reported once, never followed
  }
}

TEST(JournalStartTest, ASwitchOfTheNetworkModeCutShortAtAnyChangeIsFinishedOrUndoneByTheNextStart) {
  ui::TestApplication();
  for (const bool to_network : {true, false}) {
    SCOPED_TRACE(to_network ? "switching on" : "switching off");
    testsupport::TempDir pristine;
    PutRegistry(DeviceRoot{pristine.path()}, to_network ? kNetworkOff : kNetworkOn);
    testing::WriteSampleSet(DeviceRoot{pristine.path()}.DataFolder(!to_network), kSows);
    int undone = 0;
    int finished = 0;
    for (int cut = 0;; ++cut) {
      SCOPED_TRACE("power cut at change " + std::to_string(cut));
      ASSERT_LT(cut, 500);
      testsupport::TempDir dir;
      fs::copy(pristine.path(), dir.path(), fs::copy_options::recursive);
      const DeviceRoot root{dir.path()};
      trugo::testing::PowerCutFileSystem cutting;
      testing::AnsweringPrompts prompts;
      DataFileSet files(root, cutting, prompts);
      files.SetNetworkSyncMode(!to_network);
      ASSERT_TRUE(files.OpenDataFiles());
      files.CloseDataFiles();
      cutting.CutAt(cut);
      registry::Registry reg(root.RegistryFile());
      const Status switched = SwitchDataFolder(cutting, files, to_network, [&] {
        // Storing the mode is lost with the power, as every later change.
        if (cutting.cut()) return Status::IoError("the power is off");
        return reg.SetValue(kSyncRegistryKey, "Ip",
                            registry::RegistryValue::String(std::string(to_network ? kNetworkOn : kNetworkOff)));
      });
      const bool ran_whole = !cutting.cut();
      if (ran_whole) ASSERT_TRUE(switched.ok()) << switched.message();

      ui::ScriptedUiHost host;
      HandheldApp app(HandheldOptions{root.root});
      ASSERT_TRUE(app.StartUp());
      EXPECT_TRUE(host.questions().empty()) << host.questions().front().text.toStdString();
      EXPECT_TRUE(app.files().LocalDataPending());
      EXPECT_EQ(app.files().sow_table().size(), kSows);
      const bool now_network = app.files().NetworkSyncMode();
      app.files().CloseDataFiles();
      (now_network == to_network ? finished : undone) += 1;
      // Nothing of the set and no journal is left in the other folder.
      const fs::path other = root.DataFolder(!now_network);
      if (fs::exists(other)) {
        for (const auto& entry : fs::directory_iterator(other)) {
          const std::string name = entry.path().filename().string();
          EXPECT_TRUE(name == kGenerationRaiseName) << name;
        }
      }
      EXPECT_FALSE(fs::exists(root.DataFolder(now_network) / kJournalName));
      if (ran_whole) {
        EXPECT_EQ(now_network, to_network);
        break;
      }
    }
    EXPECT_GT(undone, 0);
    EXPECT_GT(finished, 0);
  }
}

}  // namespace
}  // namespace veltrano::trugo::sync
