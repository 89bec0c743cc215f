/*
 * Tests the process layer by starting real programs (sh, printf, sleep, touch) and checking what
 * reaches them and what comes back. Run is checked for exit codes, start failures and the time
 * bound. ChildProcess is checked for stopping, argument passing, environment and working folder,
 * line reading with time-outs and reaping on destruction. StartDetached is checked through a
 * marker file and a scan of /proc for zombie children.
 */
#include "platform/process/process.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/support/temp_dir.h"

namespace veltrano::process {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Long enough that a slow machine does not turn a passing case into a time-out.
constexpr milliseconds kGenerous = std::chrono::duration_cast<milliseconds>(seconds(20));

// All lines of the child's captured output until it ends.
std::vector<std::string> ReadAllLines(ChildProcess& child) {
  std::vector<std::string> lines;
  while (true) {
    // Stops at the first error; anything other than kNotFound, the end of output, fails the test.
    Result<std::string> line = child.ReadStdoutLine(kGenerous);
    if (!line.ok()) {
      EXPECT_TRUE(line.status().IsNotFound()) << line.status().ToString();
      return lines;
    }
    lines.push_back(*line);
  }
}

TEST(RunTest, ReturnsTheExitCode) {
  // 255 is the largest exit code a process can report, so it checks the top of the range survives
  // decoding.
  for (int code : {0, 1, 7, 255}) {
    Result<WaitResult> result = process::Run({"/bin/sh", "-c", "exit " + std::to_string(code)}, kGenerous);
    ASSERT_TRUE(result.ok()) << result.status().ToString();
    EXPECT_EQ(result->outcome, Outcome::kExited);
    EXPECT_EQ(result->exit_code, code);
  }
}

TEST(RunTest, ProgramThatCannotStartIsNotAnExitCode) {
  // A name without a slash is looked up in PATH; its absence must be kNotFound with "could not
  // start" in the message, not an exit code such as a shell's 127.
  Result<WaitResult> missing = process::Run({"veltrano-no-such-program"}, kGenerous);
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.status().IsNotFound());
  EXPECT_NE(missing.status().message().find("could not start veltrano-no-such-program"), std::string::npos)
      << missing.status().message();

  // A regular file that is not executable; only failure is checked, as its error is not ENOENT.
  Result<WaitResult> not_executable = process::Run({"/etc/hostname"}, kGenerous);
  EXPECT_FALSE(not_executable.ok());

  // An empty argv is rejected before any spawn.
  Result<WaitResult> empty = process::Run({}, kGenerous);
  EXPECT_FALSE(empty.ok());
}

TEST(RunTest, MissingWorkingDirectoryCannotStart) {
  StartOptions options;
  options.working_directory = "/nonexistent/veltrano";
  Result<WaitResult> result = process::Run({"/bin/true"}, kGenerous, options);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.status().message().find("/nonexistent/veltrano"), std::string::npos) << result.status().message();
}

TEST(RunTest, ProgramOutlivingTheBoundIsStoppedAndReported) {
  auto started = std::chrono::steady_clock::now();
  // sleep 60 against a 200 ms bound; the 30 s check shows Run returned without waiting for the
  // program to finish.
  Result<WaitResult> result = process::Run({"/bin/sleep", "60"}, milliseconds(200));
  ASSERT_TRUE(result.ok()) << result.status().ToString();
  EXPECT_EQ(result->outcome, Outcome::kStillRunning);
  EXPECT_LT(std::chrono::steady_clock::now() - started, seconds(30));
}

TEST(ChildProcessTest, StopEndsAProgramThatIgnoresSigterm) {
  StartOptions options;
  options.capture_stdout = true;
  Result<ChildProcess> child =
      ChildProcess::Start({"/bin/sh", "-c", "trap '' TERM; echo ready; while :; do sleep 1; done"}, options);
  ASSERT_TRUE(child.ok()) << child.status().ToString();
  Result<std::string> ready = child->ReadStdoutLine(kGenerous);
  ASSERT_TRUE(ready.ok());
  EXPECT_EQ(*ready, "ready");
  pid_t pid = child->pid();
  child->Stop(milliseconds(100));
  // A 0 ms Wait returns the result cached when Stop reaped the child.
  WaitResult result = child->Wait(milliseconds(0));
  EXPECT_EQ(result.outcome, Outcome::kSignalled);
  EXPECT_EQ(result.exit_code, SIGKILL);
  // kill(pid, 0) still succeeds on a zombie, so failing here shows the child was reaped.
  EXPECT_NE(kill(pid, 0), 0) << "the stopped child must be reaped";
}

TEST(ChildProcessTest, ArgumentsArriveUnchanged) {
  // Quotes, shell metacharacters, a glob and an empty string must arrive verbatim since no shell
  // is involved; printf "%s\n" prints each on its own line.
  const std::vector<std::string> arguments = {"two words", "\"quoted\"", "it's", "a;b", "$HOME", "*", "`id`", "", "x|y>z"};
  std::vector<std::string> argv = {"/usr/bin/printf", "%s\\n"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  StartOptions options;
  options.capture_stdout = true;
  Result<ChildProcess> child = ChildProcess::Start(argv, options);
  ASSERT_TRUE(child.ok()) << child.status().ToString();
  EXPECT_EQ(ReadAllLines(*child), arguments);
  WaitResult result = child->Wait(kGenerous);
  EXPECT_EQ(result.outcome, Outcome::kExited);
  EXPECT_EQ(result.exit_code, 0);
}

TEST(ChildProcessTest, WorkingDirectoryAndEnvironmentAdditions) {
  testsupport::TempDir folder;
  // KEPT checks that inherited variables pass through; REPLACED checks that an addition overrides
  // an inherited entry.
  setenv("VELTRANO_PROCESS_TEST_KEPT", "kept", 1);
  setenv("VELTRANO_PROCESS_TEST_REPLACED", "old", 1);
  StartOptions options;
  options.capture_stdout = true;
  options.working_directory = folder.path();
  options.environment = {{"VELTRANO_PROCESS_TEST_ADDED", "a b;c"}, {"VELTRANO_PROCESS_TEST_REPLACED", "new"}};
  Result<ChildProcess> child = ChildProcess::Start(
      {"/bin/sh", "-c",
       "pwd; echo \"$VELTRANO_PROCESS_TEST_ADDED\"; echo \"$VELTRANO_PROCESS_TEST_REPLACED\"; "
       "echo \"$VELTRANO_PROCESS_TEST_KEPT\"; env | grep -c '^VELTRANO_PROCESS_TEST_REPLACED='"},
      options);
  ASSERT_TRUE(child.ok()) << child.status().ToString();
  std::vector<std::string> lines = ReadAllLines(*child);
  ASSERT_EQ(lines.size(), 5u);
  // Both sides are made canonical, as the temporary path may run through symlinks.
  EXPECT_EQ(std::filesystem::canonical(lines[0]), std::filesystem::canonical(folder.path()));
  EXPECT_EQ(lines[1], "a b;c");
  EXPECT_EQ(lines[2], "new");
  EXPECT_EQ(lines[3], "kept");
  EXPECT_EQ(lines[4], "1");
}

TEST(ChildProcessTest, ReadStdoutLineTimesOutThenReadsTheLastLine) {
  testsupport::TempDir folder;
  std::filesystem::path go = folder / "go";
  StartOptions options;
  options.capture_stdout = true;
  // The last line comes only once we have seen the time-out and created the
  // file, and it ends without a line end.
  Result<ChildProcess> child = ChildProcess::Start(
      {"/bin/sh", "-c", "echo first; while [ ! -e \"$1\" ]; do sleep 0.01; done; printf last", "sh", go.string()},
      options);
  ASSERT_TRUE(child.ok());
  EXPECT_EQ(*child->ReadStdoutLine(kGenerous), "first");
  // The child is still waiting for the file, so a 50 ms read must time out.
  Result<std::string> nothing = child->ReadStdoutLine(milliseconds(50));
  ASSERT_FALSE(nothing.ok());
  EXPECT_TRUE(nothing.status().IsTimedOut());
  // Creating the file ends the child's wait loop.
  std::ofstream(go).put('x');
  Result<std::string> last = child->ReadStdoutLine(kGenerous);
  ASSERT_TRUE(last.ok()) << last.status().ToString();
  EXPECT_EQ(*last, "last");
  // After the last fragment, the output has ended and stays ended.
  EXPECT_TRUE(child->ReadStdoutLine(kGenerous).status().IsNotFound());
  EXPECT_EQ(child->Wait(kGenerous).outcome, Outcome::kExited);
}

TEST(ChildProcessTest, DestroyingARunningChildReapsIt) {
  pid_t pid;
  {
    Result<ChildProcess> child = ChildProcess::Start({"/bin/sleep", "60"});
    ASSERT_TRUE(child.ok());
    pid = child->pid();
    // The move leaves *child empty, so only `moved` stops the child at the end of the scope.
    ChildProcess moved = std::move(*child);
    EXPECT_EQ(moved.pid(), pid);
  }
  EXPECT_NE(kill(pid, 0), 0);
}

// Children of this process that are zombies.
int ZombieChildren() {
  int zombies = 0;
  // Entries of /proc that are not processes have no readable stat and are skipped by the getline
  // check.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    // The command name in parentheses may hold spaces or ')', so parsing starts after the last
    // ')'.
    size_t close_paren = text.rfind(')');
    if (close_paren == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    // State and parent pid are the first two fields after the name.
    if (std::sscanf(text.c_str() + close_paren + 1, " %c %d", &state, &parent) == 2 && parent == getpid() &&
        state == 'Z') {
      ++zombies;
    }
  }
  return zombies;
}

TEST(StartDetachedTest, StartsWithoutLeavingAZombie) {
  testsupport::TempDir folder;
  std::filesystem::path marker = folder / "started";
  ASSERT_TRUE(StartDetached({"/usr/bin/touch", marker.string()}).ok());
  auto deadline = std::chrono::steady_clock::now() + seconds(20);
  while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_TRUE(std::filesystem::exists(marker));
  // The reaper thread may not have waited yet, so zombies are polled for until the deadline.
  while (ZombieChildren() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  EXPECT_EQ(ZombieChildren(), 0);

  // Even a detached start reports a missing program at once, as kNotFound.
  Status missing = StartDetached({"veltrano-no-such-program"});
  EXPECT_TRUE(missing.IsNotFound()) << missing.ToString();
}

}  // namespace
}  // namespace veltrano::process
