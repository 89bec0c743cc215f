// The program's start after a change to the data folder was cut short, or
// beside a journal that is not what it claims: a switch of the
// synchronisation mode is finished or undone, whatever became of its
// journal, so the set opens whole in the registry's mode; a journal that does
// not fit the files beside it is reported by name and nothing is deleted or
// installed.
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

void AppendLe(std::string& bytes, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A journal's bytes as a hostile writer leaves them, whole (the mark, the
// kind, the count, each name with a zero size and checksum, the closing
// 64-bit FNV-1a checksum), or as the first version of the program wrote
// them (the kind and bare names).
std::string JournalBytes(std::string_view kind, const std::vector<std::string>& names, bool with_file_words = true) {
  std::string bytes = with_file_words ? std::string("Trugo journal 3") + '\0' : std::string();
  bytes += std::string(kind) + '\0';
  if (with_file_words) AppendLe(bytes, names.size(), 4);
  for (const std::string& name : names) {
    bytes += name + '\0';
    if (with_file_words) bytes += std::string(16, '\0');
  }
  if (!with_file_words) return bytes;
  uint64_t checksum = 14695981039346656037ull;
  for (const char c : bytes) checksum = (checksum ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  AppendLe(bytes, checksum, 8);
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
  {
    // The hostile journals below are whole: their names alone refuse them.
    testsupport::TempDir dir;
    WriteFileBytes(dir / kJournalName, JournalBytes("delete", {"Soer.dat", "Haen.dat"}));
    auto read = ReadJournal(PosixFileSystem(), dir.path());
    ASSERT_TRUE(read.ok()) << read.status().message();
    ASSERT_TRUE(read->has_value());
    EXPECT_EQ((*read)->files.size(), 2u);
  }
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
      if (!c.set_opens) {
        EXPECT_EQ(ReadFileBytes(path), bytes) << path;
      }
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
      if (ran_whole) {
        ASSERT_TRUE(switched.ok()) << switched.message();
      }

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

// The power goes just before move `before` of a switch: that move and every
// change after it are lost.
class CutBeforeMove : public trugo::testing::PowerCutFileSystem {
 public:
  explicit CutBeforeMove(int before) : before_(before) {}
  Status Move(const fs::path& from, const fs::path& to) override {
    if (moves_++ == before_) CutAt(0);
    return PowerCutFileSystem::Move(from, to);
  }

 private:
  int before_;
  int moves_ = 0;
};

// What became of the journal a cut switch left, by the time of the start.
struct JournalFate {
  const char* label;
  std::function<void(const fs::path& journal)> apply;
  bool reported;
};

// Where the entry of `name` ends in the journal's bytes: its name, the zero
// byte, its size and its checksum.
size_t EntryEnd(const std::string& journal, std::string_view name) {
  const size_t at = journal.find(std::string(name) + '\0');
  EXPECT_NE(at, std::string::npos) << name;
  return at + name.size() + 1 + 16;
}

const JournalFate kJournalFates[] = {
    {"left whole", [](const fs::path&) {}, false},
    {"lost", [](const fs::path& journal) { fs::remove(journal); }, false},
    {"emptied", [](const fs::path& journal) { WriteFileBytes(journal, ""); }, true},
    {"a bit flipped",
     [](const fs::path& journal) {
       std::string bytes = ReadFileBytes(journal);
       bytes[bytes.size() / 2] ^= 0x10;
       WriteFileBytes(journal, bytes);
     },
     true},
    {"cut inside an entry",
     [](const fs::path& journal) {
       const std::string bytes = ReadFileBytes(journal);
       WriteFileBytes(journal, bytes.substr(0, EntryEnd(bytes, "Haen.dat") - 5));
     },
     true},
    {"cut at an entry's end",
     [](const fs::path& journal) {
       const std::string bytes = ReadFileBytes(journal);
       WriteFileBytes(journal, bytes.substr(0, EntryEnd(bytes, "Haen.dat")));
     },
     true},
    {"rewritten in the earlier layout, without count and closing checksum",
     [](const fs::path& journal) {
       std::string bytes = ReadFileBytes(journal);
       const std::string_view mark = "Trugo journal 3";
       ASSERT_TRUE(bytes.starts_with(mark));
       const size_t kind_end = bytes.find('\0', mark.size() + 1);
       bytes.erase(kind_end + 1, 4);
       bytes.resize(bytes.size() - 8);
       bytes.replace(0, mark.size(), "Trugo journal 2");
       WriteFileBytes(journal, bytes);
     },
     true},
};

constexpr int kPendingRegistrations = 20;

TEST(JournalStartTest, ASwitchCutBeforeAnyMoveStartsWithTheWholeSetInTheRegistrysModeWhateverBecameOfItsJournal) {
  ui::TestApplication();
  for (const bool to_network : {true, false}) {
    SCOPED_TRACE(to_network ? "switching on" : "switching off");
    // A set with registrations that wait for upload.
    testsupport::TempDir pristine;
    const DeviceRoot pristine_root{pristine.path()};
    PutRegistry(pristine_root, to_network ? kNetworkOff : kNetworkOn);
    testing::WriteSampleSet(pristine_root.DataFolder(!to_network), kSows);
    std::vector<std::string> set_names;
    int32_t pending = 0;  // the sample's registrations and ours
    {
      testing::AnsweringPrompts prompts;
      DataFileSet files(pristine_root, PosixFileSystem(), prompts);
      files.SetNetworkSyncMode(!to_network);
      ASSERT_TRUE(files.OpenDataFiles());
      for (int i = 0; i < kPendingRegistrations; ++i) {
        ASSERT_TRUE(files.AppendRecord(DataFileId::kHaen, std::vector<uint8_t>(kEventRecordSize, 0)).ok());
      }
      pending = files.header(DataFileId::kHaen).added_count;
      files.CloseDataFiles();
      for (const std::string& name : files.SetFileNames()) {
        if (fs::exists(pristine_root.DataFolder(!to_network) / name)) set_names.push_back(name);
      }
    }
    const int moves = static_cast<int>(set_names.size());
    ASSERT_GE(moves, 10);

    // Cut before move 0 .. moves - 1, as the mode is stored, after it was stored.
    for (int cut = 0; cut <= moves + 1; ++cut) {
      SCOPED_TRACE("power cut at step " + std::to_string(cut) + " of " + std::to_string(moves));
      const bool mode_stored = cut == moves + 1;
      const bool registry_mode = mode_stored ? to_network : !to_network;
      for (const JournalFate& fate : kJournalFates) {
        SCOPED_TRACE(std::string("the journal ") + fate.label);
        testsupport::TempDir dir;
        fs::copy(pristine.path(), dir.path(), fs::copy_options::recursive);
        const DeviceRoot root{dir.path()};
        {
          CutBeforeMove cutting(cut);
          testing::AnsweringPrompts prompts;
          DataFileSet files(root, cutting, prompts);
          files.SetNetworkSyncMode(!to_network);
          ASSERT_TRUE(files.OpenDataFiles());
          files.CloseDataFiles();
          registry::Registry reg(root.RegistryFile());
          const Status switched = SwitchDataFolder(cutting, files, to_network, [&]() -> Status {
            if (cut == moves) {
              cutting.CutAt(0);
              return Status::IoError("the power is off");
            }
            const std::string address(to_network ? kNetworkOn : kNetworkOff);
            const Status stored = reg.SetValue(kSyncRegistryKey, "Ip", registry::RegistryValue::String(address));
            cutting.CutAt(0);  // the journal's removal is lost
            return stored;
          });
          ASSERT_EQ(switched.ok(), mode_stored) << switched.message();
        }
        const fs::path journal = root.DataFolder(!to_network) / kJournalName;
        ASSERT_TRUE(fs::exists(journal));
        fate.apply(journal);

        ui::ScriptedUiHost host;
        HandheldApp app(HandheldOptions{root.root});
        ASSERT_TRUE(app.StartUp());
        if (fate.reported) {
          ASSERT_EQ(host.questions().size(), 1u);
          EXPECT_NE(host.questions()[0].text.toStdString().find(journal.string()), std::string::npos)
              << host.questions()[0].text.toStdString();
        } else {
          EXPECT_TRUE(host.questions().empty()) << host.questions().front().text.toStdString();
        }
        EXPECT_EQ(app.files().NetworkSyncMode(), registry_mode);
        EXPECT_TRUE(app.files().LocalDataPending());
        EXPECT_EQ(app.files().sow_table().size(), kSows);
        EXPECT_EQ(app.files().header(DataFileId::kHaen).added_count, pending);
        app.files().CloseDataFiles();
        // One set, in the folder the registry names; no journal anywhere.
        for (const std::string& name : set_names) {
          EXPECT_TRUE(fs::exists(root.DataFolder(registry_mode) / name)) << name;
        }
        for (const std::string_view name : AnySetFileNames()) {
          EXPECT_FALSE(fs::exists(root.DataFolder(!registry_mode) / name)) << name;
        }
        for (const bool network : {false, true}) EXPECT_FALSE(fs::exists(root.DataFolder(network) / kJournalName));
      }
    }
  }
}

TEST(JournalStartTest, AFileOfTheSetInBothFoldersIsKeptInBothAndReportedAndASetThatCannotBeGatheredIsNotOpened) {
  ui::TestApplication();
  testsupport::TempDir dir;
  const DeviceRoot root{dir.path()};
  PutRegistry(root, kNetworkOff);
  testing::WriteSampleSet(root.MyDocuments(), kSows);
  fs::create_directories(root.ProgramFolder());
  WriteFileBytes(root.ProgramFolder() / "Haen.dat", "an event file of an older set");
  const std::string own_events = ReadFileBytes(root.MyDocuments() / "Haen.dat");
  {
    ui::ScriptedUiHost host;
    HandheldApp app(HandheldOptions{root.root});
    ASSERT_TRUE(app.StartUp());
    ASSERT_EQ(host.questions().size(), 1u);
    const std::string text = host.questions()[0].text.toStdString();
    EXPECT_NE(text.find((root.ProgramFolder() / "Haen.dat").string()), std::string::npos) << text;
    EXPECT_NE(text.find((root.MyDocuments() / "Haen.dat").string()), std::string::npos) << text;
    EXPECT_EQ(app.files().sow_table().size(), kSows);
    app.files().CloseDataFiles();
  }
  EXPECT_EQ(ReadFileBytes(root.ProgramFolder() / "Haen.dat"), "an event file of an older set");
  EXPECT_EQ(ReadFileBytes(root.MyDocuments() / "Haen.dat").size(), own_events.size());

  // Part of the set in the program folder, and the card takes no change:
  // the start says so and opens nothing.
  fs::remove(root.ProgramFolder() / "Haen.dat");
  for (const char* name : {"Soer.dat", "Haen.dat", "Ungdyr.dat"}) {
    fs::rename(root.MyDocuments() / name, root.ProgramFolder() / name);
  }
  const auto before = FilesUnder(root.root);
  trugo::testing::PowerCutFileSystem failing(0);
  ui::ScriptedUiHost host;
  HandheldApp app(HandheldOptions{root.root}, failing);
  EXPECT_FALSE(app.StartUp());
  ASSERT_EQ(host.questions().size(), 1u);
  EXPECT_NE(host.questions()[0].text.toStdString().find("cannot be moved"), std::string::npos)
      << host.questions()[0].text.toStdString();
  EXPECT_FALSE(app.files().LocalDataPending());
  EXPECT_EQ(FilesUnder(root.root), before);
}

}  // namespace
}  // namespace veltrano::trugo::sync
