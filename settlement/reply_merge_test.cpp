#include "settlement/reply_merge.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::settlement {
namespace {

namespace fs = std::filesystem;

TEST(ReplyMergeTest, SizeOfFile) {
  testsupport::TempDir dir;
  EXPECT_EQ(SizeOfFile(dir / "none"), -1);
  testsupport::WriteFileBytes(dir / "r", std::string(201, 'x'));
  EXPECT_EQ(SizeOfFile(dir / "r"), 201);
}

TEST(ReplyMergeTest, SeparatorsBetweenReplies) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir / "r", "first\r\nsecond\n");
  ASSERT_TRUE(MergeWithSeparators(dir / "r", dir / "b").ok());
  testsupport::WriteFileBytes(dir / "r", "third\r\nlast without end");
  ASSERT_TRUE(MergeWithSeparators(dir / "r", dir / "b").ok());
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "b"),
            "first\r\nsecond\r\n\r\n<sep>\r\n\r\n"
            "third\r\nlast without end\r\n<sep>\r\n\r\n");
}

TEST(ReplyMergeTest, LongLinesAreKeptWhole) {
  testsupport::TempDir dir;
  std::string long_line(5000, 'L');
  testsupport::WriteFileBytes(dir / "r", "a\r\n" + long_line + "\r\nafter\r\n");
  ASSERT_TRUE(MergeWithSeparators(dir / "r", dir / "b").ok());
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "b"), "a\r\n" + long_line + "\r\nafter\r\n\r\n<sep>\r\n\r\n");

  bool pending = true;
  testsupport::WriteFileBytes(dir / "s", "\"H\";\"Fakturabel\xF8" "b\"\"1\";\"2\"\r\n\"" + long_line + "\"\r\n\"x\"\r\n");
  ASSERT_TRUE(MergeByHeaderRule(dir / "s", dir / "c", pending).ok());
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "c"),
            "\"H\";\"Fakturabel\xF8" "b\"\r\n\"1\";\"2\"\r\n\"" + long_line + "\"\r\n\"x\"\r\n\r\n");
}

TEST(ReplyMergeTest, HeaderRuleWritesTheHeaderOnce) {
  testsupport::TempDir dir;
  const std::string header = "\"Lev\";\"Dato\";\"Fakturabel\xF8" "b\"";
  bool pending = true;
  testsupport::WriteFileBytes(dir / "r", header + "\"111\";\"01-10-2002\";\"5\"\r\n\"111\";\"02-10-2002\";\"6\"\r\n");
  ASSERT_TRUE(MergeByHeaderRule(dir / "r", dir / "b", pending).ok());
  EXPECT_FALSE(pending);
  testsupport::WriteFileBytes(dir / "r", header + "\"222\";\"03-10-2002\";\"7\"\r\n");
  ASSERT_TRUE(MergeByHeaderRule(dir / "r", dir / "b", pending).ok());
  // A first line without the column is all head: dropped once the header is out.
  testsupport::WriteFileBytes(dir / "r", "\"no header here\"\r\n\"333\";\"04-10-2002\";\"8\"\r\n");
  ASSERT_TRUE(MergeByHeaderRule(dir / "r", dir / "b", pending).ok());
  EXPECT_EQ(testsupport::ReadFileBytes(dir / "b"), header +
                                    "\r\n"
                                    "\"111\";\"01-10-2002\";\"5\"\r\n\"111\";\"02-10-2002\";\"6\"\r\n\r\n"
                                    "\"222\";\"03-10-2002\";\"7\"\r\n\r\n"
                                    "\"333\";\"04-10-2002\";\"8\"\r\n\r\n");
}

TEST(ReplyMergeTest, UnwritableBuiltFileIsReported) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir / "r", "x\r\n");
  fs::create_directory(dir / "b");  // a folder where the built file should be
  EXPECT_FALSE(MergeWithSeparators(dir / "r", dir / "b").ok());
  bool pending = true;
  EXPECT_FALSE(MergeByHeaderRule(dir / "r", dir / "b", pending).ok());
  EXPECT_FALSE(MergeWithSeparators(dir / "missing", dir / "c").ok());
}

TEST(ReplyMergeTest, ReplyWordsStandOnOneLine) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir / "r", "HTTP/1.1 500  Internal\r\n\tServer Error\r\n");
  EXPECT_EQ(ReplyWords(dir / "r"), "HTTP/1.1 500 Internal Server Error ");
}

}  // namespace
}  // namespace veltrano::settlement
