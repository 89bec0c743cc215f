/*
 * Reads and writes keys of the Internet section of herdwise.ini through the profile helpers. The
 * stall timeout and the proxy pair are built from those keys with their fallbacks.
 */
#include "transfer/internet_settings.h"

#include <cstdlib>
#include <vector>

#include "platform/profile/profile.h"
#include "transfer/program_folder.h"

namespace veltrano::transfer {

std::optional<std::string> ReadInternetValue(const char* key, uint32_t max_chars) {
  auto value = profile::ReadProfileValue(kInternetSection, key, HerdwiseIniPath());
  // Cuts the value to max_chars bytes; a key that is present but empty stays an empty string, not
  // nullopt.
  if (value && value->size() > max_chars) value->resize(max_chars);
  return value;
}

std::string ReadInternetText(const char* key, uint32_t max_chars) {
  return ReadInternetValue(key, max_chars).value_or(std::string());
}

int32_t ReadInternetInt(const char* key, int32_t default_value) {
  return profile::GetPrivateProfileInt(kInternetSection, key, default_value, HerdwiseIniPath());
}

bool WriteInternetText(const char* key, const std::string& value) {
  return profile::WritePrivateProfileString(kInternetSection, key, value, HerdwiseIniPath());
}

std::chrono::seconds ReadStallTimeout() {
  const int32_t seconds = ReadInternetInt("StallTimeout", static_cast<int32_t>(kDefaultStallTimeout.count()));
  // Zero or a negative value falls back to 60 seconds.
  return seconds >= 1 ? std::chrono::seconds(seconds) : kDefaultStallTimeout;
}

long LeadingNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

ProxySetting ReadProxySetting(const char* host_key, const char* port_key) {
  ProxySetting proxy;
  const std::string host = ReadInternetText(host_key);
  const std::string port = ReadInternetText(port_key);
  // A one-character host or port is ignored. Port "8080" gives 8080, "80x" gives 80 and "x80"
  // gives 0.
  if (host.size() >= 2) proxy.host = host;
  if (port.size() >= 2) proxy.port = LeadingNumber(port);
  return proxy;
}

}  // namespace veltrano::transfer
