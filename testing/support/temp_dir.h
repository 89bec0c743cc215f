// Test helpers shared by every area: temporary folders, the test's input and
// output folders, free loopback ports, and Python peers (see README.md).
#pragma once

#include <filesystem>

namespace veltrano::testsupport {

// A fresh folder under $TMPDIR (/tmp when unset), removed with everything in
// it when the object goes, unless VELTRANO_KEEP_TEMP is set (then its path is
// printed so the files can be looked at).
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }
  // path() / name.
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// $VELTRANO_TEST_OUTPUT (set by CTest for each test), else a temporary folder
// made once per run and kept. For files worth keeping after a run.
std::filesystem::path TestOutputDir();

// $VELTRANO_SOURCE_DIR, else the source tree this was built from.
std::filesystem::path SourceDir();

}  // namespace veltrano::testsupport
