/*
 * Tests ReplaceFile, ReadWholeFile and FileLock against real files in a temporary folder,
 * including a forked process that holds the lock.
 */
#include "platform/registry/atomic_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>

#include <gtest/gtest.h>

#include "testing/support/temp_dir.h"

namespace veltrano::atomicfile {
namespace {

TEST(AtomicFileTest, ReplaceCreatesFolderKeepsModeAndLeavesNoTemporary) {
  testsupport::TempDir folder;
  std::filesystem::path file = folder / "sub" / "settings.txt";

  auto missing = ReadWholeFile(file);
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());

  // The embedded NUL checks that contents are written and read by length, not as C strings.
  ASSERT_TRUE(ReplaceFile(file, std::string("one\0two", 7)).ok());
  EXPECT_EQ(**ReadWholeFile(file), std::string("one\0two", 7));

  // A mode set between replacements must survive the next replacement.
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceFile(file, "three").ok());
  EXPECT_EQ(**ReadWholeFile(file), "three");
  struct stat info;
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  {
    auto lock = FileLock::Acquire(file);
    ASSERT_TRUE(lock.ok()) << lock.status().ToString();
  }
  // Once the lock is released, the folder holds only the file and its lock file: no temporary from
  // either replacement remains.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"settings.txt", "settings.txt.lock"}));

  // No folder can be created under /proc, so the replacement must fail.
  EXPECT_FALSE(ReplaceFile("/proc/veltrano/none.txt", "x").ok());
}

// The lock is held by an open file, not by a process: a second holder, in
// this process or another, finds it taken, and it is free again once the
// holder lets go or is killed.
TEST(AtomicFileTest, TryAcquireFindsTheLockTakenUntilItsHolderEnds) {
  testsupport::TempDir folder;
  const std::filesystem::path file = folder / "work";
  {
    auto held = FileLock::TryAcquire(file);
    ASSERT_TRUE(held.ok() && held->has_value()) << held.status().ToString();
    // A second open of the lock file is a separate flock holder, so it fails even in the same
    // process.
    auto second = FileLock::TryAcquire(file);
    ASSERT_TRUE(second.ok()) << second.status().ToString();
    EXPECT_FALSE(second->has_value());
  }

  int locked[2];
  ASSERT_EQ(pipe(locked), 0);
  const pid_t holder = fork();
  // The child takes the lock, reports through the pipe whether it got it, then waits in pause
  // until killed, so the parent tests while the lock is held.
  if (holder == 0) {
    auto held = FileLock::TryAcquire(file);
    const char byte = held.ok() && held->has_value() ? 'y' : 'n';
    if (write(locked[1], &byte, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(locked[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'y');
  auto taken = FileLock::TryAcquire(file);
  ASSERT_TRUE(taken.ok());
  EXPECT_FALSE(taken->has_value()) << "held by the other process";
  kill(holder, SIGKILL);
  // Waiting for the child ensures its descriptors are closed before the lock is tried again.
  waitpid(holder, nullptr, 0);
  auto free_again = FileLock::TryAcquire(file);
  ASSERT_TRUE(free_again.ok());
  EXPECT_TRUE(free_again->has_value()) << "a killed holder leaves no lock";
  close(locked[0]);
  close(locked[1]);

  EXPECT_FALSE(FileLock::TryAcquire(folder / "missing" / "work").ok());
  EXPECT_FALSE(std::filesystem::exists(folder / "missing")) << "no folder is made";
}

}  // namespace
}  // namespace veltrano::atomicfile
