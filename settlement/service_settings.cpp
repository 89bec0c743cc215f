#include "settlement/service_settings.h"

#include "platform/profile/profile.h"

namespace veltrano::settlement {

const std::string& ServiceSettings::ServerOf(Service service) const {
  switch (service) {
    case Service::kPortal:
      return portal;
    case Service::kWebService:
      return web_service;
    case Service::kSite:
      return site;
    case Service::kTicanProxy:
      return tican_proxy;
  }
  return portal;
}

ServiceSettings LoadServiceSettings(const std::filesystem::path& ini) {
  ServiceSettings settings;
  auto text = [&](const char* key, std::string& value) {
    if (auto v = profile::ReadProfileValue("Services", key, ini)) value = *v;
  };
  text("Portal", settings.portal);
  text("WebService", settings.web_service);
  text("Site", settings.site);
  text("TicanProxy", settings.tican_proxy);
  text("ExtraCaFile", settings.extra_ca_file);
  int32_t connect = profile::GetPrivateProfileInt("Services", "ConnectTimeout", 30, ini);
  int32_t request = profile::GetPrivateProfileInt("Services", "RequestTimeout", 600, ini);
  if (connect > 0) settings.connect_timeout = std::chrono::seconds(connect);
  if (request > 0) settings.request_timeout = std::chrono::seconds(request);
  return settings;
}

}  // namespace veltrano::settlement
