/*
 * Implements THttpForm and THttpSForm over inet::PerformHttp. Their constructors read the proxy
 * and stall timeout once, and THttpSForm also reads its TLS settings; each call builds a request
 * with BaseRequest, fills the optional view, and turns libcurl progress into HttpProgress events
 * through ProgressEvents. Downloads write into a ReplacingFile and Commit it, while posts stream a
 * body file and write the reply into a result file opened before the request. THttpForm reports
 * failure as 0 and traces it; THttpSForm answers false, shows message boxes, and raises
 * AutomationError for some file errors.
 */
#include "transfer/http_forms.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/clock.h"
#include "transfer/automation_error.h"
#include "transfer/hent_sprog.h"
#include "transfer/host_from_url.h"
#include "transfer/internet_settings.h"
#include "transfer/message_host.h"
#include "transfer/replacing_file.h"
#include "transfer/trace_log.h"

namespace veltrano::transfer {
namespace {

inet::ProxySettings ProxyFromSettings() {
  // Only host and port are taken from the HttpProxy and HttpProxyPort settings.
  const ProxySetting setting = ReadProxySetting("HttpProxy", "HttpProxyPort");
  inet::ProxySettings proxy;
  proxy.host = setting.host;
  proxy.port = setting.port;
  return proxy;
}

void PrepareView(HttpView* view) {
  if (view == nullptr) return;
  HentSprog& texts = SharedHentSprog();
  view->SetTexts(texts.Utf8(13), texts.Utf8(2));
  view->ShowAddress(true, "");
  view->SetStatus("");
}

// Address box, progress bar and the first status line of a call.
void StartView(HttpView* view, const std::string& url, bool show_url, const std::string& status) {
  if (view == nullptr) return;
  // With show_url false the address box is hidden and emptied.
  view->ShowAddress(show_url, show_url ? url : "");
  // The bar restarts at 0 of 100 before anything arrives.
  view->SetProgress(100, 0);
  view->SetStatus(status);
}

std::string DownloadingText(const std::string& url, bool show_url) {
  HentSprog& texts = SharedHentSprog();
  // Text 2 followed by the URL, or by text 40 when the URL is not to be shown.
  return texts.Utf8(2) + (show_url ? url : texts.Utf8(40));
}

// Turns libcurl's progress into the windows' connect and work events.
inet::ProgressCallback ProgressEvents(HttpProgress& progress, const std::string& url) {
  struct State {
    bool connected = false;
    bool receiving = false;
    bool sending = false;
    uint64_t received = 0;
    uint64_t sent = 0;
    uint64_t shown_ms = 0;
  };
  // The state sits behind a shared_ptr, so copies of the callback share one set of flags; progress
  // is captured by reference and must outlive the transfer.
  auto state = std::make_shared<State>();
  const std::string host = PingTarget(HostfromURL(url));
  return [state, &progress, host](const inet::TransferProgress& now) {
    // Connected fires once, on the first callback, with the host part cut down by PingTarget.
    if (!state->connected) {
      state->connected = true;
      progress.Connected(host);
    }
    // Sending begins once bytes have gone out or a send size is known; the total passed is 0 when
    // the size is unknown.
    if (!state->sending && (now.sent > 0 || now.send_total.value_or(0) > 0)) {
      state->sending = true;
      progress.WorkBegin(static_cast<int64_t>(now.send_total.value_or(0)));
    }
    if (now.sent != state->sent) {
      state->sent = now.sent;
      progress.Work(false, static_cast<int64_t>(now.sent));
    }
    // A known receive size counts even when it is 0, so WorkBegin can fire before any byte
    // arrives.
    if (!state->receiving && (now.received > 0 || now.receive_total)) {
      state->receiving = true;
      progress.WorkBegin(static_cast<int64_t>(now.receive_total.value_or(0)));
    }
    // A large reply moves in thousands of small steps; the window is told
    // at most ten times a second, and at the end.
    const uint64_t tick = CurrentClock().TickMs();
    const bool complete = now.receive_total && now.received == *now.receive_total;
    // With updates at 0, 30 and 120 ms: the first is shown because nothing was shown yet, the one
    // at 30 ms is skipped, and the one at 120 ms is shown; reaching receive_total is always shown.
    if (now.received != state->received && (complete || tick - state->shown_ms >= 100 || state->received == 0)) {
      state->received = now.received;
      state->shown_ms = tick;
      progress.Work(true, static_cast<int64_t>(now.received));
    }
    // Always true, so the progress callback never cancels a transfer.
    return true;
  };
}

inet::HttpRequest BaseRequest(inet::HttpMethod method, const std::string& url, const inet::ProxySettings& proxy,
                              std::chrono::seconds stall_timeout) {
  inet::HttpRequest request;
  request.method = method;
  request.url = url;
  // Every request carries the same Accept header, user agent, proxy and stall timeout.
  request.headers.push_back(kAcceptHeader);
  request.user_agent = kUserAgent;
  request.proxy = proxy;
  request.stall_timeout = stall_timeout;
  return request;
}

// Raises when the file to send cannot be opened, before anything is sent.
void CheckReadable(const std::string& file) {
  // Opened only to test readability and closed at once; the error carries strerror(errno).
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw AutomationError("Cannot open file \"" + file + "\". " + std::strerror(errno));
  ::close(fd);
}

// The result file of a post, created (or emptied) before the request.
std::unique_ptr<inet::FileSink> OpenResultFile(const std::string& file) {
  auto sink = std::make_unique<inet::FileSink>(file);
  // Created before the request, so a result file that cannot be opened raises before anything is
  // sent.
  if (!sink->status().ok()) throw AutomationError(sink->status().message());
  return sink;
}

void WriteStatusLine(const std::string& file, const std::string& status_line) {
  // Replaces the file's content with the status line and CR LF; if the file could not be created,
  // reply is still default-constructed and its status_line is what gets written.
  inet::FileSink sink(file);
  Status written = sink.status();
  if (written.ok()) written = sink.Write(status_line + "\r\n");
  if (written.ok()) written = sink.Close();
  if (!written.ok()) throw AutomationError(written.message());
}

std::string ContentType(const std::string& base, bool mime_encoded, const std::string& content_type) {
  std::string type = base;
  // An explicit content_type beats multipart, which beats base: mime_encoded true with "text/xml"
  // gives "text/xml".
  if (mime_encoded) type = kMultipartContentType;
  if (!content_type.empty()) type = content_type;
  return type;
}

}  // namespace

THttpForm::THttpForm(HttpView* view) : view_(view) {
  WriteTrace("THttpForm::THttpForm");
  PrepareView(view_);
  proxy_ = ProxyFromSettings();
  stall_timeout_ = ReadStallTimeout();
}

int16_t THttpForm::Download(const std::string& url, const std::string& file_name, const std::string& user,
                            const std::string& password, bool show_url) {
  StartView(view_, url, show_url, DownloadingText(url, show_url));
  inet::HttpRequest request = BaseRequest(inet::HttpMethod::kGet, url, proxy_, stall_timeout_);
  // Basic auth is sent only with a non-empty user; a password alone is ignored.
  if (!user.empty()) request.basic_auth = inet::BasicAuth{user, password};
  HttpProgress progress(false, show_url, view_);

  auto file = ReplacingFile::Create(file_name);
  inet::HttpReply reply;
  if (file.ok()) {
    inet::FdSink sink(file->fd());
    reply = inet::PerformHttp(request, sink, ProgressEvents(progress, url));
    // The reply code is returned only when the request succeeded and the commit worked; otherwise
    // control falls through.
    if (reply.Succeeded() && file->Commit().ok()) return static_cast<int16_t>(reply.code);
  }
  // The caller reads the status line from the file it asked for.
  WriteStatusLine(file_name, reply.status_line);
  // 0 tells the caller the download failed.
  return 0;
}

int16_t THttpForm::Post(const std::string& url, const std::string& send_file_name, const std::string& content_type,
                        bool mime_encoded, bool show_url, const std::string& result_file_name) {
  StartView(view_, url, show_url, SharedHentSprog().Utf8(5));
  inet::HttpRequest request = BaseRequest(inet::HttpMethod::kPost, url, proxy_, stall_timeout_);
  request.content_type = ContentType(kFormContentType, mime_encoded, content_type);
  // Checked before the result file is opened, so a missing send file raises with the result file
  // left untouched.
  CheckReadable(send_file_name);
  request.body_file = send_file_name;
  auto sink = OpenResultFile(result_file_name);
  HttpProgress progress(false, show_url, view_);
  const inet::HttpReply reply = inet::PerformHttp(request, *sink, ProgressEvents(progress, url));
  // Closed before any result check, so the result file is closed on every path.
  Status closed = sink->Close();
  // Transport error, HTTP failure and close failure are checked in that order, each traced and
  // answered with 0; any success gives 200 whatever code the server sent.
  if (!reply.status.ok()) {
    WriteTrace("HTTP POST EIdException: " + reply.status.message());
    return 0;
  }
  if (!reply.Succeeded()) {
    WriteTrace("HTTP POST EIdException: " + reply.status_line);
    return 0;
  }
  if (!closed.ok()) {
    WriteTrace("HTTP POST Exception: " + closed.message());
    return 0;
  }
  return 200;
}

THttpSForm::THttpSForm(HttpView* view) : view_(view) {
  PrepareView(view_);
  proxy_ = ProxyFromSettings();
  stall_timeout_ = ReadStallTimeout();
  tls_.extra_ca_file = ReadInternetText("CaFile");
  // Certificates are checked with an extra CA file from the CaFile setting and a chain depth of at
  // most 2.
  tls_.max_chain_depth = 2;
}

bool THttpSForm::Download(const std::string& url, const std::string& file_name, bool show_url) {
  StartView(view_, url, show_url, DownloadingText(url, show_url));
  inet::HttpRequest request = BaseRequest(inet::HttpMethod::kGet, url, proxy_, stall_timeout_);
  request.tls = tls_;
  HttpProgress progress(true, show_url, view_);
  auto file = ReplacingFile::Create(file_name);
  if (!file.ok()) throw AutomationError(file.status().message());
  inet::FdSink sink(file->fd());
  const inet::HttpReply reply = inet::PerformHttp(request, sink, ProgressEvents(progress, url));
  // errno is saved straight after the transfer, before Commit can change it; the message box shows
  // its text.
  const int last_error = errno;
  // What arrived (an error page too) is what the caller gets in the file.
  Status committed = file->Commit();
  if (reply.Succeeded() && committed.ok()) return true;
  ShowMessage("Error", std::strerror(last_error));
  // A failed commit raises after the message box; an HTTP failure alone only returns false.
  if (!committed.ok()) throw AutomationError(committed.message());
  return false;
}

bool THttpSForm::Post(const std::string& url, const std::string& send_file_name, const std::string& user,
                      const std::string& password, const std::string& content_type, bool mime_encoded,
                      bool show_url, const std::string& result_file_name) {
  StartView(view_, url, show_url, SharedHentSprog().Utf8(5));
  inet::HttpRequest request = BaseRequest(inet::HttpMethod::kPost, url, proxy_, stall_timeout_);
  request.tls = tls_;
  request.content_type = ContentType(kFormContentType, mime_encoded, content_type);
  if (!user.empty()) request.basic_auth = inet::BasicAuth{user, password};
  CheckReadable(send_file_name);
  request.body_file = send_file_name;
  auto sink = OpenResultFile(result_file_name);
  HttpProgress progress(true, show_url, view_);
  const inet::HttpReply reply = inet::PerformHttp(request, *sink, ProgressEvents(progress, url));
  const Status closed = sink->Close();
  // Only an HTTP-level failure with a working transport shows the status line; a transport error
  // returns false without a box.
  if (reply.status.ok() && !reply.Succeeded()) {
    ShowMessage(reply.status_line, "");
    return false;
  }
  return reply.Succeeded() && closed.ok();
}

}  // namespace veltrano::transfer
