// Stands in for the OpenSSL settings of Indy's TIdSSLIOHandlerSocket (SSLv23
// method, peer chain verified to depth 2): the TLS options every libcurl
// client here sets on its handle.
#pragma once

#include <curl/curl.h>

#include <string>

#include "platform/base/status.h"

namespace veltrano::inet {

struct TlsOptions {
  // One more CA bundle (PEM) trusted besides the system store; empty: none.
  std::string extra_ca_file;
  // The most intermediate CA certificates a server's chain may hold between
  // its own certificate and a trusted root (OpenSSL's verify depth).
  int max_chain_depth = 2;
};

// Sets on the handle: peer and host-name verification always on; the system
// CA store (libcurl's built-in default) plus `options.extra_ca_file`; the
// verify depth through CURLOPT_SSL_CTX_FUNCTION; the protocol version left to
// negotiation between TLS 1.0 and what OpenSSL's defaults allow.
// REQUIRES: `options` outlives every transfer made with the handle (the
// context callback reads it).
Status ApplyTlsOptions(CURL* handle, const TlsOptions& options);

}  // namespace veltrano::inet
