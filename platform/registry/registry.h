// Stands in for the Windows registry (RegOpenKeyEx and kin, TRegistry): typed
// keys and values kept in one text file in the registry-export format
//   Windows Registry Editor Version 5.00
//   [HKEY_LOCAL_MACHINE\Software\Veltrano\Trugo\VeltSync]
//   "Ip"="192.168.1.10"
//   "Port"=dword:00003039
//   "Blob"=hex:01,02
//   @="default value"
// Every call reads the file afresh; every change is written to a temporary
// file and renamed under an exclusive lock, so two processes never lose each
// other's changes. Key and value names match case-insensitively and keep the
// spelling they were created with.
//
// A line that cannot be read is reported (kCorruption, "<file>:<line>: what")
// only by the calls that need it; writes keep such lines byte for byte, so a
// hand edit gone wrong is never lost. See docs/format.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/status.h"

namespace veltrano::registry {

enum class ValueType { kString, kDword, kBinary };

struct RegistryValue {
  ValueType type = ValueType::kString;
  std::string text;              // kString: the 8-bit text
  uint32_t dword = 0;            // kDword
  std::vector<uint8_t> binary;   // kBinary

  static RegistryValue String(std::string text);
  static RegistryValue Dword(uint32_t value);
  static RegistryValue Binary(std::vector<uint8_t> bytes);

  bool operator==(const RegistryValue&) const = default;
};

// The handheld's registry lies in DIR/Windows/registry.reg of its device
// root; the desktop programs use DesktopRegistryFile().
class Registry {
 public:
  explicit Registry(std::filesystem::path file);

  const std::filesystem::path& file() const { return file_; }

  // Key paths are full paths with backslashes, e.g.
  // "HKEY_LOCAL_MACHINE\\Software\\Veltrano\\Trugo\\VeltSync".
  // Every reading call fails with kCorruption (naming the file and the line)
  // only when the line it needs cannot be read; malformed lines elsewhere do
  // not hide the rest of the file.
  Result<bool> KeyExists(std::string_view key) const;

  // kNotFound when the key is missing; nullopt when the key exists but has no
  // such value. The unnamed default value is the name "".
  Result<std::optional<RegistryValue>> QueryValue(std::string_view key, std::string_view name) const;

  // Creates the key and its parents; no change when it exists. The parents
  // exist through the key's path (as in regedit files, a key line implies
  // the keys above it). The predefined roots (HKEY_LOCAL_MACHINE and kin)
  // always exist.
  Status CreateKey(std::string_view key);

  // Creates the key when needed and sets the value. kInvalidArgument for a
  // name or text holding a line break, which the file cannot carry.
  Status SetValue(std::string_view key, std::string_view name, const RegistryValue& value);

  // Names (last path part) of the direct subkeys, in file order; kNotFound
  // when the key is missing.
  Result<std::vector<std::string>> EnumKeys(std::string_view key) const;

  // Values of the key in file order; kNotFound when the key is missing.
  Result<std::vector<std::pair<std::string, RegistryValue>>> EnumValues(std::string_view key) const;

  // kNotFound when the key or the value is missing.
  Status DeleteValue(std::string_view key, std::string_view name);

  // Deletes the key with all its subkeys; kNotFound when it is missing.
  Status DeleteTree(std::string_view key);

 private:
  std::filesystem::path file_;
};

// $VELTRANO_REGISTRY when set, else $XDG_CONFIG_HOME/veltrano/registry.reg
// (with ~/.config for an unset XDG_CONFIG_HOME).
std::filesystem::path DesktopRegistryFile();

}  // namespace veltrano::registry
