#include "platform/inet/tls_options.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "platform/inet/easy_handle.h"

namespace veltrano::inet {
namespace {

// Runs when libcurl has built the OpenSSL context (system store loaded):
// adds the extra CA file and limits the chain depth.
CURLcode ConfigureContext(CURL*, void* ssl_ctx, void* user) {
  auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
  const auto* options = static_cast<const TlsOptions*>(user);
  if (!options->extra_ca_file.empty()) {
    if (SSL_CTX_load_verify_locations(ctx, options->extra_ca_file.c_str(), nullptr) != 1) {
      return CURLE_SSL_CACERT_BADFILE;
    }
  }
  SSL_CTX_set_verify_depth(ctx, options->max_chain_depth);
  return CURLE_OK;
}

}  // namespace

Status ApplyTlsOptions(CURL* handle, const TlsOptions& options) {
  CURLcode code = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(handle, option, value);
  };
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_DEFAULT));
  // The context callback adds to the CA store it is given; a store cached
  // and shared between handles would carry one caller's extra CA to another.
  set(CURLOPT_CA_CACHE_TIMEOUT, 0L);
  set(CURLOPT_SSL_CTX_FUNCTION, &ConfigureContext);
  set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(const_cast<TlsOptions*>(&options)));
  return CurlStatus(code);
}

}  // namespace veltrano::inet
