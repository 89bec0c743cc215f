// Stands in for the transport under Indy's TIdHTTP and TIdFTP: a thin layer
// over libcurl (OpenSSL flavour). This header holds the pieces that every
// libcurl-based client here reuses: the one-time global set-up, an owning
// easy handle, and the translation of a CURLcode into our Status.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <string>

#include "platform/base/status.h"

namespace veltrano::inet {

// Runs curl_global_init once per process; safe to call from any thread and
// as often as wanted. Every EasyHandle calls it, so callers rarely need to.
void EnsureCurlGlobalInit();

// Owns one CURL easy handle together with its error buffer. Not copyable;
// movable. A failed curl_easy_init leaves get() == nullptr.
class EasyHandle {
 public:
  EasyHandle();
  ~EasyHandle();
  EasyHandle(EasyHandle&& other) noexcept;
  EasyHandle& operator=(EasyHandle&& other) noexcept;
  EasyHandle(const EasyHandle&) = delete;
  EasyHandle& operator=(const EasyHandle&) = delete;

  CURL* get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

  // The detail text libcurl left for the last transfer (empty when none).
  std::string ErrorDetail() const { return error_buffer_; }

  // curl_easy_perform, with the result translated by CurlStatus.
  Status Perform();

 private:
  void Release();

  CURL* handle_ = nullptr;
  // Heap-held so its address, registered with CURLOPT_ERRORBUFFER, survives moves.
  char* error_buffer_ = nullptr;
};

// Makes a transfer on the handle that moves no byte (either way) for
// `stall` end with CURLE_OPERATION_TIMEDOUT, through libcurl's low-speed
// limit; a `stall` of 0 sets no limit.
Status ApplyStallTimeout(CURL* handle, std::chrono::seconds stall);

// A Status for a CURLcode: ok for CURLE_OK; kCancelled for an abort asked by
// a callback; kTimedOut for a time-out; kUnavailable for connection and name
// failures; kProtocolError for TLS and protocol failures; kIoError for
// read/write failures. The message is libcurl's text, followed by the detail
// text when one is given and differs.
Status CurlStatus(CURLcode code, const std::string& detail = {});

}  // namespace veltrano::inet
