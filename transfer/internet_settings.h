// Section "Internet" of "herdwise.ini" in the program folder: the keys the
// transfer server reads (FtpProxy, FtpProxyPort, FtpPassive, HttpProxy,
// HttpProxyPort, IgnorePing, TimeoutPing, NoOfPings, PingReferenceHost,
// CaFile, StallTimeout) and the one it writes (TimeoutPing).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace veltrano::transfer {

inline constexpr char kInternetSection[] = "Internet";

// The value as text of at most `max_chars` characters; missing reads "".
std::string ReadInternetText(const char* key, uint32_t max_chars = 499);

// The value when the key is present (cut to `max_chars`), else nullopt.
std::optional<std::string> ReadInternetValue(const char* key, uint32_t max_chars);

// The value read as a decimal integer; `default_value` when missing.
int32_t ReadInternetInt(const char* key, int32_t default_value);

bool WriteInternetText(const char* key, const std::string& value);

// A "proxy host / proxy port" pair: each value counts only when it has two
// or more characters.
struct ProxySetting {
  std::string host;
  long port = 0;
};
ProxySetting ReadProxySetting(const char* host_key, const char* port_key);

// StallTimeout: how long an FTP, HTTP or HTTPS transfer may move no byte
// before it fails; whole seconds, 60 when missing or below 1.
inline constexpr std::chrono::seconds kDefaultStallTimeout{60};
std::chrono::seconds ReadStallTimeout();

// Leading decimal number of a text, as the C library's atoi reads it.
long LeadingNumber(const std::string& text);

}  // namespace veltrano::transfer
