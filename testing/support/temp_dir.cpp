/*
 * Creates uniquely named folders with mkdtemp under TMPDIR or /tmp. A TempDir's folder is removed
 * when it is destroyed unless VELTRANO_KEEP_TEMP is set. The test output and source folders come
 * from environment variables, with fallbacks.
 */
#include "testing/support/temp_dir.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace veltrano::testsupport {
namespace {

std::filesystem::path MakeFolder(const char* prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  // mkdtemp replaces the six Xs in place, so pattern then holds the created folder's path.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
    return {};
  }
  return pattern;
}

}  // namespace

TempDir::TempDir() : path_(MakeFolder("veltrano")) {}

TempDir::~TempDir() {
  if (path_.empty()) return;
  if (std::getenv("VELTRANO_KEEP_TEMP") != nullptr) {
    std::fprintf(stderr, "kept temporary folder %s\n", path_.c_str());
    return;
  }
  // Errors are ignored, so a failed removal cannot throw from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TestOutputDir() {
  const char* folder = std::getenv("VELTRANO_TEST_OUTPUT");
  if (folder != nullptr && *folder != '\0') {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
  }
  // Static, so every call in a process without VELTRANO_TEST_OUTPUT gets the same folder, created
  // once.
  static const std::filesystem::path fallback = MakeFolder("veltrano-output");
  return fallback;
}

std::filesystem::path SourceDir() {
  const char* folder = std::getenv("VELTRANO_SOURCE_DIR");
  if (folder != nullptr && *folder != '\0') return folder;
  return VELTRANO_BUILT_FROM_SOURCE_DIR;
}

}  // namespace veltrano::testsupport
