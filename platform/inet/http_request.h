// Stands in for Indy's TIdHTTP (with TIdSSLIOHandlerSocket for https URLs):
// one HTTP or HTTPS request made with libcurl, its reply body streamed to a
// ByteSink, its status code and status line kept for the caller.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "platform/inet/byte_sink.h"
#include "platform/inet/proxy_settings.h"
#include "platform/inet/tls_options.h"

namespace veltrano::inet {

enum class HttpMethod { kGet, kPost };

struct BasicAuth {
  std::string user;
  std::string password;
};

struct HttpRequest {
  HttpMethod method = HttpMethod::kGet;
  std::string url;
  // Extra request headers, each "Name: value" (e.g. "Accept: text/html, */*").
  std::vector<std::string> headers;
  std::string user_agent;  // empty: no User-Agent header
  // Sent pre-emptively (RFC 7617) when set.
  std::optional<BasicAuth> basic_auth;
  ProxySettings proxy;
  TlsOptions tls;
  std::chrono::milliseconds connect_timeout{30000};
  std::chrono::milliseconds total_timeout{0};  // 0: no overall limit
  // A transfer that moves no byte for this long ends with kTimedOut (a peer
  // gone silent mid-transfer would otherwise hold the call for good); 0: no
  // limit.
  std::chrono::seconds stall_timeout{0};
  // POST body: the content of body_file when set, else body.
  std::optional<std::filesystem::path> body_file;
  std::string body;
  // POST only: the Content-Type header ("application/x-www-form-urlencoded"
  // when empty).
  std::string content_type;
};

struct TransferProgress {
  // True once the connection to the server (or proxy) stands.
  bool connected = false;
  uint64_t received = 0;
  std::optional<uint64_t> receive_total;  // when the reply announced its size
  uint64_t sent = 0;
  std::optional<uint64_t> send_total;
};

// Called while the transfer runs; returning false aborts it (kCancelled).
using ProgressCallback = std::function<bool(const TransferProgress&)>;

struct HttpReply {
  // The transport outcome: ok when a whole reply arrived, whatever its code.
  Status status;
  // The status code of the last reply seen (0 when none arrived).
  long code = 0;
  // The status line of that reply without its line end, e.g.
  // "HTTP/1.1 404 Not Found"; empty when none arrived.
  std::string status_line;
  // Body bytes handed to the sink.
  uint64_t body_bytes = 0;

  // A whole reply with a 2xx code.
  bool Succeeded() const { return status.ok() && code >= 200 && code < 300; }
};

// Makes the request and streams the reply body (of whatever status code) to
// `sink`. A POST body file that cannot be opened fails before anything is
// sent (kIoError in status, code 0).
HttpReply PerformHttp(const HttpRequest& request, ByteSink& sink, const ProgressCallback& progress = {});

}  // namespace veltrano::inet
