// The registry file: parsing a hand-edited or damaged file, reading its keys
// and values, and setting a value in it.
//
// Input, parts separated by zero bytes: the file, the key below
// HKEY_LOCAL_MACHINE, the value name, the value (its first byte picks text,
// dword or binary).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_text.h"

namespace {

using veltrano::registry::RegistryValue;

RegistryValue ValueOf(std::span<const uint8_t> part) {
  if (part.empty()) return RegistryValue::String("");
  const std::span<const uint8_t> rest = part.subspan(1);
  switch (part[0] % 3) {
    case 0: return RegistryValue::String(std::string(veltrano::fuzz::AsText(rest)));
    case 1: {
      uint32_t dword = 0;
      for (size_t i = 0; i < rest.size() && i < 4; ++i) dword |= uint32_t{rest[i]} << (8 * i);
      return RegistryValue::Dword(dword);
    }
    default: return RegistryValue::Binary(std::vector<uint8_t>(rest.begin(), rest.end()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  namespace registry = veltrano::registry;
  fuzz::FuzzInput input(data, size);
  const std::span<const uint8_t> file_bytes = input.UpTo(0);
  const std::string key_part(fuzz::AsText(input.UpTo(0)));
  const std::string name(fuzz::AsText(input.UpTo(0)));
  const RegistryValue value = ValueOf(input.Rest());

  const registry::RegistryText parsed = registry::ParseRegistryText(fuzz::AsText(file_bytes));
  fuzz::Check(registry::JoinRegistryText(parsed) == fuzz::AsText(file_bytes), "parsing lost or changed bytes");

  const std::filesystem::path file = fuzz::FreshScratchFolder() / "registry.reg";
  fuzz::WriteFile(file, file_bytes);
  registry::Registry reg(file);
  for (const registry::RegistryLine& line : parsed.lines) {
    if (line.kind != registry::RegistryLine::Kind::kKey) continue;
    (void)reg.EnumValues(line.key);
    (void)reg.EnumKeys(line.key);
  }

  const std::string key = "HKEY_LOCAL_MACHINE\\" + (key_part.empty() ? std::string("Software") : key_part);
  if (reg.SetValue(key, name, value).ok()) {
    // What was set successfully is found again.
    auto found = reg.QueryValue(key, name);
    fuzz::Check(found.ok() && found->has_value() && **found == value, "a value set successfully is not found again");
  }
  return 0;
}
