/*
 * Reads and writes whole files in binary mode, so bytes pass unchanged. A file that cannot be
 * opened or written marks the current gtest test failed instead of throwing, and a failed read
 * returns an empty string.
 */
#include "testing/support/file_text.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace veltrano::testsupport {

std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << file;
    return {};
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << file;
}

}  // namespace veltrano::testsupport
