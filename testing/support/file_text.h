// Whole files as byte strings, for tests that write fixtures and compare
// what the code wrote byte for byte.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace veltrano::testsupport {

// The file's bytes; fails the current test and returns "" when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& file);

// Writes `bytes` as the whole file; fails the current test when it cannot.
void WriteFileBytes(const std::filesystem::path& file, std::string_view bytes);

}  // namespace veltrano::testsupport
