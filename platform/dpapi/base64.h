// Base64 (RFC 4648, standard alphabet, with padding) for protected texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrano::dpapi {

std::string Base64Encode(std::string_view bytes);

// nullopt when the text is not canonical Base64 (wrong alphabet, length or
// padding). No whitespace is accepted.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace veltrano::dpapi
