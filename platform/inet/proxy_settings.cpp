/*
 * Copies a ProxySettings onto a libcurl easy handle, stopping at the first option that fails and
 * returning its code as a Status; port and login are set only when a host is given.
 */
#include "platform/inet/proxy_settings.h"

#include "platform/inet/easy_handle.h"

namespace veltrano::inet {

Status ApplyProxy(CURL* handle, const ProxySettings& proxy) {
  CURLcode code = curl_easy_setopt(handle, CURLOPT_PROXY, proxy.host.c_str());
  if (code == CURLE_OK && !proxy.host.empty()) {
    // A port of 0 or less leaves libcurl's default port.
    if (proxy.port > 0) code = curl_easy_setopt(handle, CURLOPT_PROXYPORT, proxy.port);
    if (code == CURLE_OK && !proxy.user.empty()) {
      code = curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, proxy.user.c_str());
      if (code == CURLE_OK) code = curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
    }
  }
  return CurlStatus(code);
}

}  // namespace veltrano::inet
