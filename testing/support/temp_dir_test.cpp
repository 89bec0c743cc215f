/*
 * Checks the shared test helpers. TempDir must delete its folder, including nested files, when it
 * goes out of scope, keep it while VELTRANO_KEEP_TEMP is set, and give each object its own path.
 * TestOutputDir must exist and match $VELTRANO_TEST_OUTPUT when set. FreeLoopbackPort must return
 * a nonzero port that a fresh socket can bind at once.
 */
#include "testing/support/temp_dir.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "testing/support/loopback_port.h"

namespace veltrano::testsupport {
namespace {

TEST(TempDirTest, RemovedAtTheEndUnlessKept) {
  std::filesystem::path removed;
  {
    TempDir folder;
    removed = folder.path();
    ASSERT_TRUE(std::filesystem::is_directory(removed));
    std::filesystem::create_directories(folder / "a" / "b");
    std::ofstream(folder / "a" / "b" / "file.txt") << "x";
  }
  EXPECT_FALSE(std::filesystem::exists(removed));

  std::filesystem::path kept;
  // The variable is read when the TempDir is destroyed, so it must stay set until the inner scope
  // closes, and be unset afterwards so later folders are removed again.
  setenv("VELTRANO_KEEP_TEMP", "1", 1);
  {
    TempDir folder;
    kept = folder.path();
  }
  unsetenv("VELTRANO_KEEP_TEMP");
  EXPECT_TRUE(std::filesystem::is_directory(kept));
  // Nothing else removes a kept folder, so the test deletes it itself.
  std::filesystem::remove_all(kept);

  TempDir one;
  TempDir two;
  EXPECT_NE(one.path(), two.path());
}

TEST(TestPathsTest, FollowTheEnvironmentCTestSets) {
  std::filesystem::path output = TestOutputDir();
  EXPECT_TRUE(std::filesystem::is_directory(output));
  if (const char* set = std::getenv("VELTRANO_TEST_OUTPUT")) {
    EXPECT_EQ(output, set);
  }
  // Proves SourceDir points at this tree by finding a file that lives beside these helpers.
  EXPECT_TRUE(std::filesystem::exists(SourceDir() / "testing" / "support" / "echo_peer.py")) << SourceDir();
}

TEST(FreeLoopbackPortTest, GivesAPortThatCanBeBound) {
  uint16_t port = FreeLoopbackPort();
  ASSERT_NE(port, 0);
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in address = LoopbackAddress(port);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

}  // namespace
}  // namespace veltrano::testsupport
