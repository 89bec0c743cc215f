/*
 * Tests the sync file-set helpers against a real temporary folder. The name checks run on literal
 * cases, while the listing and install tests write files with WriteFileBytes, call the code
 * through PosixFileSystem and read the results back. InstallTest gives each install test its own
 * folder and keeps the name a failed install reports in failed_. Received files are written under
 * their name plus "__", as the install expects to find them.
 */
#include "handheld/devices/sync/sync_file_set.h"

#include <gtest/gtest.h>

#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo::sync {
namespace {

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

TEST(SyncFileSetTest, ReceivedNamesMustBePlainNames) {
  struct Case {
    std::string name;
    bool safe;
  };
  // 60 bytes is the longest name accepted and 61 is refused; "x..dat" fails because ".." is
  // refused anywhere in a name, not only as a path part.
  const Case cases[] = {
      {"Soer.dat", true},         {"koder.txt", true},        {"a b.dat", true},
      {std::string(60, 'n'), true}, {std::string(61, 'n'), false}, {"", false},
      {".", false},               {"..", false},              {"../x", false},
      {"..\\x", false},           {"a/b.dat", false},         {"/etc/passwd", false},
      {"\\Windows\\x.dat", false}, {"C:x.dat", false},        {"x..dat", false},
      {std::string("a\nb.dat"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeReceivedName(c.name), c.safe) << c.name;
}

TEST(SyncFileSetTest, OnlyNamesWithAThreeCharacterExtensionAreInstalled) {
  EXPECT_TRUE(IsInstallableName("Soer.dat"));
  EXPECT_TRUE(IsInstallableName("a.txt"));
  EXPECT_FALSE(IsInstallableName("readme"));
  EXPECT_FALSE(IsInstallableName("x.jpeg"));
  // The dot sits fourth from the end, but four bytes are below the five-byte minimum, so the name
  // is refused.
  EXPECT_FALSE(IsInstallableName(".dat"));
}

TEST(SyncFileSetTest, OutgoingFilesAreTheDatThenTheTxtFiles) {
  TempDir dir;
  for (const char* name : {"b.TXT", "Soer.dat", "Herdwise.dat", "a.txt", "notes.doc", "x.dat__"})
    WriteFileBytes(dir / name, "12");
  auto files = ListOutgoingFiles(PosixFileSystem(), dir.path());
  ASSERT_TRUE(files.ok());
  std::vector<std::string> names;
  for (const LocalFile& f : *files) names.push_back(f.name);
  // All ".dat" names come first, sorted, then the ".txt" ones, with the suffix matched regardless
  // of case (b.TXT); "notes.doc" and "x.dat__" match neither suffix.
  EXPECT_EQ(names, (std::vector<std::string>{"Herdwise.dat", "Soer.dat", "a.txt", "b.TXT"}));
  EXPECT_EQ((*files)[0].size, 2u);
}

class InstallTest : public ::testing::Test {
 protected:
  Status Install(const std::vector<std::string>& names) {
    return InstallReceivedFiles(PosixFileSystem(), dir_.path(), names, &failed_);
  }
  TempDir dir_;
  std::string failed_;
};

TEST_F(InstallTest, ReceivedSettingsGoOverTheStartOfTheOldOnes) {
  struct Case {
    std::string old_bytes, received, expected;
  };
  // For the first case the six received bytes replace "Ver154" and the nine bytes "-old-tail"
  // behind them are copied from the old file.
  const Case cases[] = {
      {"Ver154-old-tail", "Ver155", "Ver155-old-tail"},  // shorter: the old tail stays
      {"Ver154", "Ver155-longer", "Ver155-longer"},    // longer: extends
      {"Ver154", "", "Ver154"},                        // empty: nothing changes
  };
  // The folder is reused across cases: each successful install removes the received file, the "~"
  // assembly file and the journal, so the next case starts clean.
  for (const Case& c : cases) {
    WriteFileBytes(dir_ / "Herdwise.dat", c.old_bytes);
    WriteFileBytes(dir_ / "Herdwise.dat__", c.received);
    ASSERT_TRUE(Install({"Herdwise.dat"}).ok());
    EXPECT_EQ(ReadFileBytes(dir_ / "Herdwise.dat"), c.expected);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Herdwise.dat__"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Herdwise.dat~"));
  }
}

// No old settings file exists, so the received one is moved into place instead of being assembled
// over it.
TEST_F(InstallTest, WithoutSettingsTheReceivedOnesBecomeTheSettingsFile) {
  WriteFileBytes(dir_ / "Herdwise.dat__", "Ver154 new");
  WriteFileBytes(dir_ / "Soer.dat__", "sows");
  ASSERT_TRUE(Install({"Soer.dat", "Herdwise.dat"}).ok());
  EXPECT_EQ(ReadFileBytes(dir_ / "Herdwise.dat"), "Ver154 new");
  EXPECT_EQ(ReadFileBytes(dir_ / "Soer.dat"), "sows");
}

TEST_F(InstallTest, AMoveNeverOverwritesAndNamesTheFile) {
  WriteFileBytes(dir_ / "Soer.dat", "old");
  WriteFileBytes(dir_ / "Soer.dat__", "new");
  WriteFileBytes(dir_ / "Herdwise.dat", "Ver154");
  WriteFileBytes(dir_ / "Herdwise.dat__", "Ver999");
  // Soer.dat is already taken, so the install stops before any journal is written or any file
  // moves.
  EXPECT_FALSE(Install({"Soer.dat", "Herdwise.dat"}).ok());
  EXPECT_EQ(failed_, "Soer.dat");
  EXPECT_EQ(ReadFileBytes(dir_ / "Soer.dat"), "old");
  // The settings come last, so a failed set leaves them as they were.
  EXPECT_EQ(ReadFileBytes(dir_ / "Herdwise.dat"), "Ver154");
}

TEST_F(InstallTest, ANameWithoutAThreeCharacterExtensionKeepsItsReceivingName) {
  WriteFileBytes(dir_ / "readme__", "x");
  // "readme" is skipped without error because it has no three-character extension.
  ASSERT_TRUE(Install({"readme"}).ok());
  EXPECT_TRUE(std::filesystem::exists(dir_ / "readme__"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "readme"));
}

}  // namespace
}  // namespace veltrano::trugo::sync
