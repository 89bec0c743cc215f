// Stands in for the Win32 profile-file calls (GetPrivateProfileString,
// GetPrivateProfileInt, WritePrivateProfileString) on plain INI text files.
// Section and key names match case-insensitively, the first match wins,
// values are trimmed, a missing file, section or key gives the default.
// Writing changes the one line of the key (or adds it) and keeps every other
// line of the file, comments and line ends included.
// A value in matching quotes ("..." or '...') reads without them. Lines
// starting with ';' are comments. Writes are atomic (temporary file and
// rename) under a lock on "<file>.lock", so concurrent writers lose nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veltrano::profile {

// Copies the value (or `default_value`) into `buffer` of `size` bytes,
// truncated to size - 1 bytes and always NUL-terminated when size > 0.
// Returns the number of bytes copied, not counting the NUL.
uint32_t GetPrivateProfileString(std::string_view section, std::string_view key,
                                 std::string_view default_value, char* buffer, uint32_t size,
                                 const std::filesystem::path& file);

// The value read as a decimal integer (optional sign, leading digits; a value
// that does not begin with a number reads 0); `default_value` when missing.
int32_t GetPrivateProfileInt(std::string_view section, std::string_view key, int32_t default_value,
                             const std::filesystem::path& file);

// Sets the key to `value`, or removes the key (every line of it in the
// section) when `value` is nullopt. Creates the file (with CRLF line ends,
// as Windows writes them) and the section when needed; a new key goes behind
// the last key of its section. Returns false when the file could not be
// written, and for a section, key or value that would break the file's lines
// (a line break, "]" in a section, "=" in a key, an empty name).
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value, const std::filesystem::path& file);

// The value of the key without length limit, or nullopt when missing.
std::optional<std::string> ReadProfileValue(std::string_view section, std::string_view key,
                                            const std::filesystem::path& file);

}  // namespace veltrano::profile
