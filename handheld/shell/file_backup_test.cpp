/*
 * Checks BackUpDataFiles on a temporary folder. A first backup copies both top-level files byte
 * for byte and skips the subfolder; a second backup into the same folder fails and leaves the
 * earlier copy as it was; a folder backed up into itself is refused.
 */
#include "handheld/shell/file_backup.h"

#include <fstream>

#include <gtest/gtest.h>

#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

namespace fs = std::filesystem;

// Binary mode writes the bytes as given, so the "\r\n" and the zero byte reach the file unchanged.
void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FileBackupTest, CopiesEveryFileAndNeverOverwrites) {
  testsupport::TempDir temp;
  const fs::path data = temp / "data";
  fs::create_directories(data / "sub");
  // The explicit length of 3 keeps the embedded zero byte, which a plain C string would end at.
  Write(data / "Soer.dat", std::string("\x01\x00\x02", 3));
  Write(data / "koder.txt", "11, Halt\r\n");
  const fs::path target = temp / "backups" / "monday";

  ASSERT_TRUE(BackUpDataFiles(data, target).ok());
  EXPECT_EQ(Read(target / "Soer.dat"), std::string("\x01\x00\x02", 3));
  EXPECT_EQ(Read(target / "koder.txt"), "11, Halt\r\n");
  EXPECT_FALSE(fs::exists(target / "sub"));

  Write(data / "Soer.dat", "changed");
  const Status again = BackUpDataFiles(data, target);
  EXPECT_FALSE(again.ok());
  EXPECT_EQ(Read(target / "Soer.dat"), std::string("\x01\x00\x02", 3));  // the old backup is intact

  EXPECT_FALSE(BackUpDataFiles(data, data).ok());
}

}  // namespace
}  // namespace veltrano::trugo
