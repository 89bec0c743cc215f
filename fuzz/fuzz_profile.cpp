// Profile files ("*.ini"): reading a value from any file, and writing one.
//
// Input, parts separated by zero bytes: the file, the section, the key, the
// value to write.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/base/text.h"
#include "platform/profile/profile.h"

namespace {

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// How a written value reads back: without its outer blanks and without a
// pair of quotes around it.
std::string ReadBack(std::string_view written) {
  std::string_view value = veltrano::TrimBlanks(written);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return std::string(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  fuzz::FuzzInput input(data, size);
  const std::span<const uint8_t> file_bytes = input.UpTo(0);
  const std::string section(fuzz::AsText(input.UpTo(0)));
  const std::string key(fuzz::AsText(input.UpTo(0)));
  const std::string value(fuzz::AsText(input.Rest()));

  const std::filesystem::path file = fuzz::FreshScratchFolder() / "settings.ini";
  fuzz::WriteFile(file, file_bytes);

  const std::optional<std::string> read = profile::ReadProfileValue(section, key, file);
  fuzz::Check(!read || !HasLineBreak(*read), "a value read holds a line break");
  char buffer[16];
  (void)profile::GetPrivateProfileString(section, key, "default", buffer, sizeof buffer, file);
  (void)profile::GetPrivateProfileInt(section, key, -1, file);

  if (profile::WritePrivateProfileString(section, key, value, file)) {
    const std::optional<std::string> again = profile::ReadProfileValue(section, key, file);
    fuzz::Check(again.has_value() && *again == ReadBack(value), "a value written is not read back");
  }
  return 0;
}
