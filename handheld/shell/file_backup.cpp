/*
 * Copies the regular files at the top level of a data folder into a backup folder. It stops at the
 * first failure and reports it as a Status; subfolders are skipped, and nothing already in the
 * backup folder is replaced.
 */
#include "handheld/shell/file_backup.h"

#include <system_error>

namespace veltrano::trugo {

namespace fs = std::filesystem;

Status BackUpDataFiles(const fs::path& data_folder, const fs::path& target) {
  std::error_code ec;
  if (fs::equivalent(data_folder, target, ec)) {
    return Status::InvalidArgument("the backup folder is the data folder: " + target.string());
  }
  fs::create_directories(target, ec);
  if (ec) return Status::IoError("cannot create " + target.string() + ": " + ec.message());
  fs::directory_iterator it(data_folder, ec);
  if (ec) return Status::IoError("cannot read " + data_folder.string() + ": " + ec.message());
  for (const fs::directory_entry& entry : it) {
    if (!entry.is_regular_file()) continue;
    const fs::path destination = target / entry.path().filename();
    // With copy_options::none an existing destination is an error, so a second backup into the
    // same folder fails at the first name it shares.
    if (!fs::copy_file(entry.path(), destination, fs::copy_options::none, ec)) {
      return Status::IoError("cannot copy " + entry.path().filename().string() + " to " + target.string() + ": " +
                             (ec ? ec.message() : std::string("file exists")));
    }
  }
  return Status::Ok();
}

}  // namespace veltrano::trugo
