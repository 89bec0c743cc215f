/*
 * Launches a Python script unbuffered as a child with its stdout captured. It then reads lines
 * against one overall deadline until one is a valid PORT line, keeping every other line for the
 * failure message. Stop ends the child and collects how it ended without waiting further.
 */
#include "testing/support/python_peer.h"

#include <charconv>

#include "testing/support/temp_dir.h"

namespace veltrano::testsupport {

Result<PythonPeer> PythonPeer::Start(const std::filesystem::path& script, const std::vector<std::string>& args,
                                     std::chrono::milliseconds ready_timeout) {
  std::filesystem::path full = script.is_absolute() ? script : SourceDir() / script;
  std::vector<std::string> argv = {"/usr/bin/python3", "-u", full.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  process::StartOptions options;
  options.capture_stdout = true;
  Result<process::ChildProcess> child = process::ChildProcess::Start(argv, options);
  if (!child.ok()) return child.status();

  const auto deadline = std::chrono::steady_clock::now() + ready_timeout;
  std::string earlier;
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The remaining time is clamped at zero, so a loop that runs past the deadline still polls
    // once instead of passing a negative timeout.
    Result<std::string> line = child->ReadStdoutLine(std::max(left, std::chrono::milliseconds(0)));
    if (!line.ok()) {
      std::string what = line.status().IsTimedOut() ? "printed no PORT line within " +
                                                          std::to_string(ready_timeout.count()) + " ms"
                                                    : "ended before it printed its PORT line";
      return Status::Unavailable("peer " + full.string() + " " + what + "; it printed: [" + earlier + "]");
    }
    std::string_view text = *line;
    if (text.starts_with("PORT ")) {
      unsigned port = 0;
      auto [end, error] = std::from_chars(text.data() + 5, text.data() + text.size(), port);
      // The whole rest of the line must parse as a number from 1 to 65535; lines such as "PORT 0"
      // or "PORT 80x" count as ordinary output, and waiting goes on.
      if (error == std::errc() && end == text.data() + text.size() && port > 0 && port < 65536) {
        return PythonPeer(std::move(*child), static_cast<uint16_t>(port));
      }
    }
    // Earlier lines are joined with " | ", e.g. [starting | bound].
    earlier += earlier.empty() ? *line : " | " + *line;
  }
}

process::WaitResult PythonPeer::Stop() {
  child_.Stop();
  return child_.Wait(std::chrono::milliseconds(0));
}

}  // namespace veltrano::testsupport
