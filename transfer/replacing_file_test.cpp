/*
 * Tests for ReplacingFile in a fresh temporary folder, checking files on disk with the
 * WriteWholeFile and ReadWholeFile helpers. They cover four things: the target is replaced only on
 * commit, the leftover sweep removes only its own target's unlocked plain temporary files, the new
 * file is flushed before the rename and the folder after it, and a failed flush keeps the old
 * file.
 */
#include "transfer/replacing_file.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>
#include <cerrno>

#include <gtest/gtest.h>

#include "testing/support/temp_dir.h"
#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

namespace fs = std::filesystem;

void WriteAll(int fd, const std::string& bytes) {
  // Writes all of `bytes` in one call through the temporary file's descriptor; a short write fails
  // the test.
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(ReplacingFileTest, ReplacesTheTargetOnlyOnCommit) {
  testsupport::TempDir folder;
  const fs::path target = folder / "t.dat";
  WriteWholeFile(target, "old");
  {
    auto file = ReplacingFile::Create(target);
    ASSERT_TRUE(file.ok()) << file.status().ToString();
    WriteAll(file->fd(), "half");
  }  // given up: the target stays, the temporary file goes
  EXPECT_EQ(ReadWholeFile(target), "old");
  auto file = ReplacingFile::Create(target);
  ASSERT_TRUE(file.ok());
  WriteAll(file->fd(), "new");
  ASSERT_TRUE(file->Commit().ok());
  EXPECT_EQ(ReadWholeFile(target), "new");
  // Only "t.dat" is left: the committed temporary file was renamed onto it, and the abandoned one
  // was removed at the end of the first block.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// A download cut off by a crash leaves its temporary file; the next download
// to the same target removes it, and nothing else.
TEST(ReplacingFileTest, RemovesOnlyItsTargetsLeftoversNotInUse) {
  testsupport::TempDir folder;
  const fs::path target = folder / "t.dat";
  // Each of these is the prefix ".t.dat.veltftp-" followed by six letters or digits, with no lock
  // on it, so the sweep must remove it.
  const char* stale[] = {".t.dat.veltftp-AbC123", ".t.dat.veltftp-zzzzzz"};
  const char* others[] = {
      ".t.dat.veltftp-AbC12",    // not six characters
      ".t.dat.veltftp-AbC1234",
      ".t.dat.veltftp-AbC-23",   // not letters and digits
      ".u.dat.veltftp-AbC123",   // another target's
      ".t.dat.veltftp-AbC123.bak",
      "t.dat.veltftp-AbC123",
      ".x.t.dat.veltftp-AbC123",
  };
  for (const char* name : stale) WriteWholeFile(folder / name, "cut off");
  for (const char* name : others) WriteWholeFile(folder / name, "someone's");
  // A folder and a symbolic link carry names the sweep would accept, but they are not plain files;
  // the link is refused because the sweep opens with O_NOFOLLOW.
  fs::create_directory(folder / ".t.dat.veltftp-Dir123");
  fs::create_symlink(folder / ".u.dat.veltftp-AbC123", folder / ".t.dat.veltftp-Lnk123");

  // A download to the same target still running keeps its file.
  auto running = ReplacingFile::Create(target);
  ASSERT_TRUE(running.ok());
  for (const char* name : stale) EXPECT_FALSE(fs::exists(folder / name)) << name;
  fs::path running_temp;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    // 21 is the 15 characters of ".t.dat.veltftp-" plus the six that mkostemp chose.
    if (name.starts_with(".t.dat.veltftp-") && name.size() == 21 && fs::is_regular_file(entry.symlink_status())) {
      running_temp = entry.path();
    }
  }
  ASSERT_FALSE(running_temp.empty());

  // flock locks belong to the open file description, so the sweep's fresh open cannot take the
  // lock held by `running`, even in the same process.
  auto next = ReplacingFile::Create(target);
  ASSERT_TRUE(next.ok());
  EXPECT_TRUE(fs::exists(running_temp));
  for (const char* name : others) EXPECT_EQ(ReadWholeFile(folder / name), "someone's") << name;
  EXPECT_TRUE(fs::is_directory(folder / ".t.dat.veltftp-Dir123"));
  EXPECT_TRUE(fs::is_symlink(folder / ".t.dat.veltftp-Lnk123"));

  WriteAll(next->fd(), "whole");
  ASSERT_TRUE(next->Commit().ok());
  EXPECT_EQ(ReadWholeFile(target), "whole");
}

// Records what was on disk at each flush, and fails the flush it is told to.
class RecordingFlush : public DeviceFlush {
 public:
  // `fail_file` is returned by FlushFile as an errno value; 0 means success.
  explicit RecordingFlush(fs::path target, int fail_file = 0) : target_(std::move(target)), fail_file_(fail_file) {}
  int FlushFile(int fd) override {
    char bytes[16] = {};
    // pread at offset 0 reads the start of the file whatever the descriptor's position, which is
    // at the end after WriteAll. It reads at most 16 bytes.
    const ssize_t got = ::pread(fd, bytes, sizeof bytes, 0);
    steps.push_back("file " + std::string(bytes, got > 0 ? static_cast<size_t>(got) : 0) + ", target " +
                    ReadWholeFile(target_));
    return fail_file_;
  }
  int FlushFolder(const fs::path& folder) override {
    // Only the last path component is recorded, which is why the next test puts the target in a
    // folder named "out".
    steps.push_back("folder " + folder.filename().string() + ", target " + ReadWholeFile(target_));
    return 0;
  }
  std::vector<std::string> steps;

 private:
  fs::path target_;
  int fail_file_;
};

TEST(ReplacingFileTest, FlushesTheNewFileBeforeTheRenameAndItsFolderAfter) {
  testsupport::TempDir folder;
  fs::create_directory(folder / "out");
  const fs::path target = folder / "out" / "t.dat";
  WriteWholeFile(target, "old");
  RecordingFlush flush(target);
  auto file = ReplacingFile::Create(target, flush);
  ASSERT_TRUE(file.ok());
  WriteAll(file->fd(), "new");
  ASSERT_TRUE(file->Commit().ok());
  // The file flush still sees the target as "old" and the folder flush sees "new", so the rename
  // happened between the two flushes.
  EXPECT_EQ(flush.steps, (std::vector<std::string>{"file new, target old", "folder out, target new"}));
}

// A device that cannot take the data: the download fails and the old file stays.
TEST(ReplacingFileTest, AFailedFlushLeavesTheTargetAsItWas) {
  testsupport::TempDir folder;
  const fs::path target = folder / "t.dat";
  WriteWholeFile(target, "old");
  // Every FlushFile call returns EIO, so Commit fails before it renames anything.
  RecordingFlush flush(target, EIO);
  Status committed;
  {
    auto file = ReplacingFile::Create(target, flush);
    ASSERT_TRUE(file.ok());
    WriteAll(file->fd(), "new");
    committed = file->Commit();
  }
  EXPECT_EQ(committed.kind(), StatusKind::kIoError);
  // Commit puts the returned error into errno before formatting it, so the message carries
  // strerror(EIO).
  EXPECT_NE(committed.message().find("Input/output error"), std::string::npos) << committed.message();
  EXPECT_EQ(ReadWholeFile(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace veltrano::transfer
