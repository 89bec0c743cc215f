// Stands in for the Windows data-protection call for the current user
// (CryptProtectData / CryptUnprotectData): AES-256-GCM under a random key of
// the user's own, kept in a file of mode 0600, the result as Base64 text.
//
// Protected text: Base64 of [version 0x01][12-byte nonce][ciphertext]
// [16-byte tag]; the version byte is also authenticated.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/status.h"

namespace veltrano::dpapi {

// $XDG_CONFIG_HOME/veltrano/dpapi.key, or ~/.config/veltrano/dpapi.key when
// XDG_CONFIG_HOME is unset or empty.
std::filesystem::path DefaultKeyPath();

class DataProtector {
 public:
  static constexpr size_t kKeySize = 32;

  // Reads the key file, or creates it (and its folder, mode 0700) with a new
  // random key when it does not exist. Refuses a key file that others may
  // read or write (any group or other mode bit), one owned by another user,
  // and one of the wrong size.
  static Result<DataProtector> Open(const std::filesystem::path& key_file);
  static Result<DataProtector> OpenForCurrentUser() { return Open(DefaultKeyPath()); }

  // The bytes, encrypted and authenticated, as Base64 text.
  Result<std::string> Protect(std::string_view bytes) const;

  // The bytes back; kCorruption when the text is not Base64, not ours, was
  // changed, or was protected under another key.
  Result<std::string> Unprotect(std::string_view text) const;

 private:
  explicit DataProtector(const std::array<unsigned char, kKeySize>& key) : key_(key) {}

  std::array<unsigned char, kKeySize> key_;
};

}  // namespace veltrano::dpapi
