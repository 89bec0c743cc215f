// Power lost at every change of an install and of a deletion of the set,
// then the next start: the folder holds the old set or the whole new one.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "handheld/datastore/power_cut_file_system.h"
#include "handheld/datastore/write_fault_file_system.h"
#include "handheld/devices/sync/sync_file_set.h"
#include "handheld/devices/sync/sync_journal.h"
#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo::sync {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

using Files = std::map<std::string, std::string>;  // name -> contents

Files FolderFiles(const fs::path& folder) {
  Files files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = ReadFileBytes(entry.path());
  }
  return files;
}

std::string Names(const Files& files) {
  std::string text;
  for (const auto& [name, bytes] : files) text += name + " ";
  return text;
}

class PowerLossTest : public ::testing::Test {
 protected:
  using Change = std::function<void(FileSystem& fs, const fs::path& folder)>;

  // Runs `change` on `before` with power lost at its first change, then at
  // its second, and so on until it runs whole; after each loss the next
  // start finishes or undoes it. Every outcome is `old_set` or `new_set`.
  void LosePowerAtEveryChange(const Files& before, const Change& change, const Files& old_set, const Files& new_set) {
    int old_outcomes = 0;
    int new_outcomes = 0;
    for (int loss_at = 0;; ++loss_at) {
      SCOPED_TRACE("power lost at change " + std::to_string(loss_at));
      fs::remove_all(dir_.path());
      fs::create_directories(dir_.path());
      for (const auto& [name, bytes] : before) WriteFileBytes(dir_ / name, bytes);
      trugo::testing::PowerCutFileSystem failing(loss_at);
      change(failing, dir_.path());
      const bool ran_whole = !failing.cut();

      ASSERT_TRUE(FinishInterruptedChange(PosixFileSystem(), dir_.path()).ok());
      const Files after = FolderFiles(dir_.path());
      if (after == old_set) {
        ++old_outcomes;
      } else {
        ASSERT_EQ(after, new_set) << "left: " << Names(after);
        ++new_outcomes;
      }
      if (ran_whole) break;
    }
    // The losses fell before and after the point of no return.
    EXPECT_GT(old_outcomes, 0);
    EXPECT_GT(new_outcomes, 1);
  }

  testsupport::TempDir dir_;
};

// The station files of a set: more than the name order puts before "Soer.dat".
const std::vector<std::string> kDataNames = {"Aflev.dat",  "Behand.dat", "BigDuSti.dat", "DM6000.dat", "Faring.dat",
                                             "Fravaen.dat", "Haen.dat",   "Soer.dat",     "Trans.dat",  "Ungdyr.dat",
                                             "Vaccin.dat", "koder.txt"};

Files WithBytes(const std::vector<std::string>& names, const std::string& prefix) {
  Files files;
  for (const std::string& name : names) files[name] = prefix + " " + name;
  return files;
}

TEST_F(PowerLossTest, AnInterruptedInstallIsFinishedOrUndoneAtTheNextStart) {
  // A download after the local set was deleted: the old settings, the
  // received set staged as "__" files, one received name that stays staged.
  const std::string old_settings = "Ver154 old settings with a tail";
  const std::string new_settings = "Ver155 new";
  Files before{{"Herdwise.dat", old_settings}, {"Herdwise.dat__", new_settings}, {"readme__", "kept"}};
  Files new_set{{"Herdwise.dat", new_settings + old_settings.substr(new_settings.size())}, {"readme__", "kept"}};
  for (const auto& [name, bytes] : WithBytes(kDataNames, "new")) {
    before[name + "__"] = bytes;
    new_set[name] = bytes;
  }
  std::vector<std::string> received = kDataNames;
  received.insert(received.begin() + 3, "Herdwise.dat");
  received.push_back("readme");

  const Files old_set{{"Herdwise.dat", old_settings}, {"readme__", "kept"}};
  LosePowerAtEveryChange(
      before,
      [&](FileSystem& fs, const fs::path& folder) {
        std::string failed;
        (void)InstallReceivedFiles(fs, folder, received, &failed);
      },
      old_set, new_set);
}

TEST_F(PowerLossTest, AFirstDownloadWithoutSettingsIsFinishedOrUndone) {
  Files before{{"Herdwise.dat__", "Ver155"}, {"Soer.dat__", "sows"}, {"Haen.dat__", "boars"}};
  LosePowerAtEveryChange(
      before,
      [](FileSystem& fs, const fs::path& folder) {
        std::string failed;
        (void)InstallReceivedFiles(fs, folder, {"Soer.dat", "Herdwise.dat", "Haen.dat"}, &failed);
      },
      Files{}, Files{{"Herdwise.dat", "Ver155"}, {"Soer.dat", "sows"}, {"Haen.dat", "boars"}});
}

TEST_F(PowerLossTest, AnInterruptedDeletionOfAnUploadedSetIsFinishedAtTheNextStart) {
  Files before = WithBytes(kDataNames, "local");
  before["Herdwise.dat"] = "Ver154";
  before["picture.bmp"] = "not part of the set";
  LosePowerAtEveryChange(
      before, [](FileSystem& fs, const fs::path& folder) { (void)DeleteFileSet(fs, folder, kDataNames); }, before,
      Files{{"Herdwise.dat", "Ver154"}, {"picture.bmp", "not part of the set"}});
}

TEST_F(PowerLossTest, AnInstallWhoseNameIsTakenStopsBeforeItsJournalAndAStaleJournalMovesNothing) {
  // An old file that could not be deleted holds a received file's name: the
  // install stops, naming it, before anything is journalled or moved.
  const Files before{{"Herdwise.dat", "Ver154"}, {"Herdwise.dat__", "Ver155"}, {"Haen.dat__", "new boars"},
                     {"Soer.dat__", "new sows"}, {"Soer.dat", "old sows"}};
  for (const auto& [name, bytes] : before) WriteFileBytes(dir_ / name, bytes);
  std::string failed;
  EXPECT_FALSE(InstallReceivedFiles(PosixFileSystem(), dir_.path(), {"Haen.dat", "Herdwise.dat", "Soer.dat"}, &failed).ok());
  EXPECT_EQ(failed, "Soer.dat");
  EXPECT_EQ(FolderFiles(dir_.path()), before);

  // A journal of that install left from elsewhere does not fit the taken
  // name: the start reports it and moves or deletes nothing.
  FolderChange install{FolderChangeKind::kInstall, false, {}};
  for (const char* name : {"Haen.dat", "Soer.dat", "Herdwise.dat"}) {
    install.files.push_back(*DescribeFile(PosixFileSystem(), dir_ / (std::string(name) + "__"), name));
  }
  ASSERT_TRUE(WriteJournal(PosixFileSystem(), dir_.path(), install).ok());
  const Status finished = FinishInterruptedChange(PosixFileSystem(), dir_.path());
  EXPECT_FALSE(finished.ok());
  EXPECT_NE(finished.message().find("Sync.journal: the journal does not fit the files beside it (Soer.dat)"),
            std::string::npos)
      << finished.message();
  EXPECT_EQ(FolderFiles(dir_.path()), before);
}

TEST_F(PowerLossTest, ADeletionWhoseJournalCannotBeWrittenStillStartsWithTheSowFile) {
  // A full device refuses the journal; the set is deleted all the same, the
  // sow file first, and nothing of the journal stays behind.
  bool full = true;
  trugo::testing::WriteFaultFileSystem no_room("Sync.journal~", &full);
  for (const auto& [name, bytes] : WithBytes(kDataNames, "local")) WriteFileBytes(dir_ / name, bytes);
  WriteFileBytes(dir_ / "Herdwise.dat", "Ver154");
  EXPECT_TRUE(DeleteFileSet(no_room, dir_.path(), kDataNames).empty());
  EXPECT_EQ(FolderFiles(dir_.path()), (Files{{"Herdwise.dat", "Ver154"}}));

  // The order of the deletions without a journal.
  for (const auto& [name, bytes] : WithBytes(kDataNames, "local")) WriteFileBytes(dir_ / name, bytes);
  class RecordingRemovals : public trugo::testing::WriteFaultFileSystem {
   public:
    using WriteFaultFileSystem::WriteFaultFileSystem;
    Status Remove(const fs::path& p) override {
      removed.push_back(p.filename().string());
      return WriteFaultFileSystem::Remove(p);
    }
    std::vector<std::string> removed;
  } recording("Sync.journal~", &full);
  (void)DeleteFileSet(recording, dir_.path(), kDataNames);
  ASSERT_FALSE(recording.removed.empty());
  EXPECT_EQ(recording.removed.front(), "Soer.dat");
}

}  // namespace
}  // namespace veltrano::trugo::sync
