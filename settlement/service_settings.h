// Where the four settlement services are and how they are reached: section
// [Services] of "carvex.ini" (see docs/settings.md).
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "settlement/settlement_request.h"

namespace veltrano::settlement {

inline constexpr char kServiceSettingsFileName[] = "carvex.ini";

struct ServiceSettings {
  // Scheme and host (and port) of each service, e.g. "https://host:8443";
  // empty: not configured.
  std::string portal;
  std::string web_service;
  std::string site;
  std::string tican_proxy;
  // One more CA bundle trusted for the HTTPS services; empty: system store only.
  std::string extra_ca_file;
  std::chrono::milliseconds connect_timeout{30000};
  std::chrono::milliseconds request_timeout{600000};

  const std::string& ServerOf(Service service) const;
};

// Reads the settings; a missing file or key keeps the default (empty
// addresses, 30 s to connect, 600 s a request).
ServiceSettings LoadServiceSettings(const std::filesystem::path& ini);

}  // namespace veltrano::settlement
