/*
 * Starts the brovik program as a child process and waits for it to finish. BROVIK_PROGRAM_FOLDER
 * points it at the folder holding herdwise.ini, and `display` chooses the Qt platform it runs on.
 */
#include "testing/farrowingdb/run_brovik.h"

#include <chrono>

namespace veltrano::farrowingdb {

Result<process::WaitResult> RunBrovik(const std::filesystem::path& program, const std::filesystem::path& program_folder,
                                      const std::filesystem::path& working_directory,
                                      const std::string& registration_folder, Display display) {
  process::StartOptions options;
  options.working_directory = working_directory;
  options.environment = {{"BROVIK_PROGRAM_FOLDER", program_folder.string()}};
  // Offscreen lets the window open with no screen. kNone asks for xcb and blanks DISPLAY and
  // WAYLAND_DISPLAY, so no display server can be reached.
  if (display == Display::kOffscreen) {
    options.environment.push_back({"QT_QPA_PLATFORM", "offscreen"});
  } else {
    options.environment.insert(options.environment.end(),
                               {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  }
  // The child gets the registration folder, then the literal word "ignored"; process::Run is given
  // a 60-second limit.
  return process::Run({program.string(), registration_folder, "ignored"}, std::chrono::seconds(60), options);
}

}  // namespace veltrano::farrowingdb
