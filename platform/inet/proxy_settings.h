// The proxy server of a transfer (Indy's ProxyParams): host, port and an
// optional login.
#pragma once

#include <curl/curl.h>

#include <string>

#include "platform/base/status.h"

namespace veltrano::inet {

struct ProxySettings {
  std::string host;   // empty: no proxy
  long port = 0;      // 0: the scheme's default proxy port
  std::string user;   // empty: no proxy login
  std::string password;
};

// Sets the proxy on the handle. With an empty host the transfer goes direct
// and the environment's proxy variables are ignored, as the desktop programs
// never took a proxy from anywhere but their own settings.
Status ApplyProxy(CURL* handle, const ProxySettings& proxy);

}  // namespace veltrano::inet
