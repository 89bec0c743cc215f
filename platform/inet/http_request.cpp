/*
 * Runs one HTTP request with libcurl. PerformHttp opens any POST body file, builds headers and
 * options on a fresh EasyHandle, and points every callback at one TransferState on its stack.
 * During the transfer OnHeader records the status code and line, OnBody passes chunks to the sink,
 * OnReadBody feeds the POST file and OnProgress reports to the caller; the sink and read callbacks
 * may record a Status there. Afterwards those recorded failures take precedence over libcurl's
 * result, and the code, line and byte count go into the reply.
 */
#include "platform/inet/http_request.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/inet/easy_handle.h"

namespace veltrano::inet {
namespace {

// What the libcurl callbacks of one transfer share.
struct TransferState {
  CURL* handle = nullptr;
  ByteSink* sink = nullptr;
  // Set only when the caller passed a non-empty callback, and read only by OnProgress.
  const ProgressCallback* progress = nullptr;
  // Set when the sink or body-file read stops the transfer, so the real cause can replace
  // libcurl's generic write or read error.
  Status sink_status;
  Status read_status;
  int body_fd = -1;
  // The code and line of the latest status line seen; 0 and empty until one arrives.
  long code = 0;
  std::string status_line;
  // Counts only bytes the sink accepted.
  uint64_t body_bytes = 0;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  size_t bytes = size * count;
  state->sink_status = state->sink->Write(std::string_view(data, bytes));
  if (!state->sink_status.ok()) return 0;  // libcurl ends the transfer with CURLE_WRITE_ERROR
  state->body_bytes += bytes;
  return bytes;
}

// Keeps the status line of the last reply (after a 100 Continue or a proxy's
// CONNECT answer, the final one wins).
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  size_t bytes = size * count;
  std::string_view line(data, bytes);
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    state->status_line.assign(line);
    // The code is the run of digits after the first space: "HTTP/1.1 404 Not Found\r\n" gives 404.
    // It is reset first so a line without digits yields 0, not the previous reply's code.
    size_t blank = line.find(' ');
    state->code = 0;
    if (blank != std::string_view::npos) {
      for (size_t i = blank + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        state->code = state->code * 10 + (line[i] - '0');
      }
    }
  }
  // Every header line is reported as taken whole; returning fewer bytes would make libcurl abort.
  return bytes;
}

size_t OnReadBody(char* buffer, size_t size, size_t count, void* user) {
  auto* state = static_cast<TransferState*>(user);
  for (;;) {
    // A return of 0 at end of file tells libcurl the body is complete; an interrupted read is
    // retried rather than treated as an error.
    ssize_t n = ::read(state->body_fd, buffer, size * count);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno == EINTR) continue;
    state->read_status = Status::IoError(std::string("cannot read the request body: ") + std::strerror(errno));
    // libcurl stops with CURLE_ABORTED_BY_CALLBACK; read_status then replaces that in the reply.
    return CURL_READFUNC_ABORT;
  }
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
  auto* state = static_cast<TransferState*>(user);
  TransferProgress p;
  // libcurl names the peer's address once the connection stands.
  char* peer_ip = nullptr;
  // An empty or unavailable peer address means no connection yet.
  p.connected = curl_easy_getinfo(state->handle, CURLINFO_PRIMARY_IP, &peer_ip) == CURLE_OK && peer_ip != nullptr &&
                peer_ip[0] != '\0';
  p.received = static_cast<uint64_t>(dlnow);
  // libcurl reports 0 for an unknown total, so the optional then stays empty.
  if (dltotal > 0) p.receive_total = static_cast<uint64_t>(dltotal);
  p.sent = static_cast<uint64_t>(ulnow);
  if (ultotal > 0) p.send_total = static_cast<uint64_t>(ultotal);
  // Any non-zero return makes libcurl abort, which CurlStatus turns into kCancelled.
  return (*state->progress)(p) ? 0 : 1;
}

// A curl_slist owned for the length of one transfer.
class HeaderList {
 public:
  HeaderList() = default;
  ~HeaderList() { curl_slist_free_all(list_); }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  bool Add(const std::string& header) {
    // On failure the old list stays in list_, so the destructor still frees it.
    curl_slist* grown = curl_slist_append(list_, header.c_str());
    if (grown == nullptr) return false;
    list_ = grown;
    return true;
  }
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

// Closes a descriptor at the end of a scope.
class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    // A descriptor of -1, as for GET or an in-memory body, is skipped.
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

// A reply for a failure before any transfer: code 0, empty status line, no body bytes.
HttpReply Failed(Status status) {
  HttpReply reply;
  reply.status = std::move(status);
  return reply;
}

}  // namespace

HttpReply PerformHttp(const HttpRequest& request, ByteSink& sink, const ProgressCallback& progress) {
  TransferState state;
  state.sink = &sink;
  state.progress = &progress;

  // Open the body first: a file that cannot be read sends nothing.
  curl_off_t body_size = 0;
  if (request.method == HttpMethod::kPost && request.body_file) {
    // Opening before anything else is built means a missing file fails with no connection made.
    state.body_fd = ::open(request.body_file->c_str(), O_RDONLY | O_CLOEXEC);
    if (state.body_fd < 0) {
      return Failed(Status::IoError("cannot open " + request.body_file->string() + ": " + std::strerror(errno)));
    }
    struct stat info {};
    // The FdCloser is not built yet, so the descriptor is closed by hand on this path.
    if (::fstat(state.body_fd, &info) != 0) {
      ::close(state.body_fd);
      return Failed(Status::IoError("cannot read " + request.body_file->string() + ": " + std::strerror(errno)));
    }
    // The size at open becomes the declared body length.
    body_size = info.st_size;
  }
  FdCloser body_closer(state.body_fd);

  EasyHandle easy;
  if (!easy) return Failed(Status::IoError("libcurl could not create a handle"));
  CURL* h = easy.get();
  // OnProgress asks this handle for the peer address.
  state.handle = h;

  HeaderList headers;
  bool headers_ok = true;
  // Once one append fails, && skips the rest and the request is refused below.
  for (const std::string& header : request.headers) headers_ok = headers_ok && headers.Add(header);
  if (request.method == HttpMethod::kPost) {
    headers_ok = headers_ok &&
                 headers.Add("Content-Type: " + (request.content_type.empty()
                                                     ? std::string("application/x-www-form-urlencoded")
                                                     : request.content_type));
    // The body goes at once, as the servers we talk to expect no 100 Continue.
    headers_ok = headers_ok && headers.Add("Expect:");
  }
  if (!headers_ok) return Failed(Status::IoError("out of memory building request headers"));

  CURLcode code = CURLE_OK;
  // Sets options in order until one fails; code keeps that first failure and later calls do
  // nothing, so one check after the list covers all.
  auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(h, option, value);
  };
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_COOKIEFILE, "");  // cookies accepted for the length of the request
  set(CURLOPT_HTTPHEADER, headers.get());
  if (!request.user_agent.empty()) set(CURLOPT_USERAGENT, request.user_agent.c_str());
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_timeout.count()));
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(request.total_timeout.count()));
  set(CURLOPT_WRITEFUNCTION, &OnBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&state));
  set(CURLOPT_HEADERFUNCTION, &OnHeader);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&state));
  // The progress callback is switched on only when one is given, so OnProgress never calls an
  // empty std::function.
  if (progress) {
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &OnProgress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(&state));
  }
  // Limiting the scheme to Basic lets libcurl send the login without waiting for a challenge; a
  // 401 still comes back as an ordinary reply.
  if (request.basic_auth) {
    set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    set(CURLOPT_USERNAME, request.basic_auth->user.c_str());
    set(CURLOPT_PASSWORD, request.basic_auth->password.c_str());
  }
  if (request.method == HttpMethod::kPost) {
    set(CURLOPT_POST, 1L);
    // A file body is pulled through OnReadBody with its size declared up front. An in-memory body
    // is given by pointer and explicit size, so NUL bytes go through, and request must stay alive
    // until Perform returns, which holds for the whole call.
    if (request.body_file) {
      set(CURLOPT_READFUNCTION, &OnReadBody);
      set(CURLOPT_READDATA, static_cast<void*>(&state));
      set(CURLOPT_POSTFIELDSIZE_LARGE, body_size);
    } else {
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      set(CURLOPT_POSTFIELDS, request.body.data());
    }
  }
  // One check covers every option set above.
  if (code != CURLE_OK) return Failed(CurlStatus(code));
  // The stall limit, proxy and TLS options come after the plain options, each ending the request
  // on failure.
  if (Status s = ApplyStallTimeout(h, request.stall_timeout); !s.ok()) return Failed(std::move(s));
  if (Status s = ApplyProxy(h, request.proxy); !s.ok()) return Failed(std::move(s));
  if (Status s = ApplyTlsOptions(h, request.tls); !s.ok()) return Failed(std::move(s));

  HttpReply reply;
  // Code and status line are filled in below even when the transfer failed, so a stall mid-body
  // still reports 200.
  reply.status = easy.Perform();
  // A sink or body-file failure explains a write or read error better than libcurl can.
  if (!state.sink_status.ok()) reply.status = state.sink_status;
  // Checked after sink_status, so a body-file read failure wins if both were recorded.
  if (!state.read_status.ok()) reply.status = state.read_status;
  reply.code = state.code;
  reply.status_line = std::move(state.status_line);
  reply.body_bytes = state.body_bytes;
  return reply;
}

}  // namespace veltrano::inet
