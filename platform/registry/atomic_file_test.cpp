#include "platform/registry/atomic_file.h"

#include <sys/stat.h>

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

  ASSERT_TRUE(ReplaceFile(file, std::string("one\0two", 7)).ok());
  EXPECT_EQ(**ReadWholeFile(file), std::string("one\0two", 7));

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
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"settings.txt", "settings.txt.lock"}));

  EXPECT_FALSE(ReplaceFile("/proc/veltrano/none.txt", "x").ok());
}

}  // namespace
}  // namespace veltrano::atomicfile
