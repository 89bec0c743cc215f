#include "transfer/mail_form.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <optional>
#include <vector>

#include "platform/inet/easy_handle.h"
#include "transfer/automation_error.h"
#include "transfer/hent_sprog.h"
#include "transfer/internet_settings.h"
#include "transfer/mail_failure.h"
#include "transfer/mail_message.h"
#include "transfer/trace_log.h"

namespace veltrano::transfer {
namespace {

// Text numbers of the log lines.
constexpr int16_t kTextError = 0;
constexpr int16_t kTextConnected = 4;
constexpr int16_t kTextHostResolved = 7;
constexpr int16_t kTextDisconnected = 10;
constexpr int16_t kTextConnectionFailed = 17;
constexpr int16_t kTextInvalidHost = 35;
constexpr int16_t kTextSendStart = 36;
constexpr int16_t kTextSuccess = 43;

// What the dialogue saw, filled by libcurl's callbacks.
struct Dialogue {
  TMailForm* form = nullptr;
  MailSource* source = nullptr;
  bool resolved = false;
  bool connected = false;
  bool sending = false;
  // What the client awaits a reply to and what came of it. A QUIT that
  // libcurl says on its way out changes none of it: it tells how the
  // exchange went.
  MailExchangeSeen seen;
  std::chrono::steady_clock::time_point start;
  // Bytes of the server's whole reply lines; what came beyond them is an
  // unfinished line.
  long line_bytes = 0;
  bool quitting = false;
  bool dropped = false;
  // The sockets libcurl holds open (more than one while it tries the
  // addresses of a name together).
  std::vector<curl_socket_t> sockets;

  bool Delivered() const { return seen.awaiting == "the message" && !seen.reply.empty() && seen.reply[0] == '2'; }
};

// Whether the server has closed the connection, without taking anything
// from it: an end of stream or a reset says so; bytes waiting or nothing
// yet say it is still there.
bool ServerClosed(curl_socket_t socket) {
  char byte = 0;
  const ssize_t got = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

// Closes the connection of a failed exchange at once. libcurl says QUIT on
// its way out, also after a failure, and awaits the reply: a second wait on
// a server that may be the very one that stopped answering. Shut before
// QUIT, nothing more is said; shut after it, its reply is not awaited.
// Whether the server had gone is noted first, while it can still be seen.
void DropConnection(Dialogue& dialogue) {
  if (dialogue.dropped) return;
  dialogue.dropped = true;
  if (!dialogue.sockets.empty()) {
    dialogue.seen.server_closed = std::all_of(dialogue.sockets.begin(), dialogue.sockets.end(), ServerClosed);
  }
  for (const curl_socket_t socket : dialogue.sockets) ::shutdown(socket, SHUT_RDWR);
}

// The command a line the client sent names: its verb, with the word after
// it for MAIL FROM and RCPT TO.
std::string CommandOf(const std::string& line) {
  const size_t colon = line.find(':');
  if (colon != std::string::npos && (line.rfind("MAIL FROM", 0) == 0 || line.rfind("RCPT TO", 0) == 0)) {
    return line.substr(0, colon);
  }
  return line.substr(0, line.find(' '));
}

curl_socket_t OpenSocket(void* data, curlsocktype, struct curl_sockaddr* address) {
  auto* dialogue = static_cast<Dialogue*>(data);
  if (!dialogue->resolved) {
    dialogue->resolved = true;
    dialogue->form->NMSMTP1HostResolved();
  }
  const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (fd < 0) return CURL_SOCKET_BAD;
  dialogue->sockets.push_back(fd);
  return fd;
}

int CloseSocket(void* data, curl_socket_t socket) {
  auto& sockets = static_cast<Dialogue*>(data)->sockets;
  sockets.erase(std::remove(sockets.begin(), sockets.end(), socket), sockets.end());
  return ::close(socket);
}

int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* dialogue = static_cast<Dialogue*>(user);
  if (type == CURLINFO_HEADER_IN) dialogue->line_bytes += static_cast<long>(size);
  std::string text(data, size);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (type == CURLINFO_HEADER_IN) {
    if (!dialogue->connected) {
      dialogue->connected = true;
      dialogue->form->NMSMTP1Connect();
    }
    if (dialogue->quitting) return 0;
    MailExchangeSeen& seen = dialogue->seen;
    if (seen.awaiting == "DATA" && text.rfind("354", 0) == 0) {
      // Go ahead: the message goes out next and its end awaits a reply.
      seen.awaiting = "the message";
      seen.reply.clear();
    } else {
      seen.reply = text;
    }
  } else if (type == CURLINFO_HEADER_OUT && !dialogue->quitting) {
    if (text == "QUIT") {
      dialogue->quitting = true;
      if (!dialogue->Delivered()) DropConnection(*dialogue);
      return 0;
    }
    MailExchangeSeen& seen = dialogue->seen;
    seen.awaiting = CommandOf(text);
    seen.reply.clear();
    seen.asked_at =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - dialogue->start);
    if (!dialogue->sending && text.rfind("MAIL FROM", 0) == 0) {
      dialogue->sending = true;
      seen.connecting = false;
      dialogue->form->NMSMTP1SendStart();
    }
  }
  return 0;
}

size_t ReadMessage(char* buffer, size_t size, size_t count, void* user) {
  auto* dialogue = static_cast<Dialogue*>(user);
  const size_t got = dialogue->source->Read(buffer, size * count);
  if (got == 0 && !dialogue->source->status().ok()) return CURL_READFUNC_ABORT;
  return got;
}

std::string SmtpUrl(const std::string& server, int port) {
  std::string host = server;
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  return "smtp://" + host + ":" + std::to_string(port);
}

int SmtpPort() {
  const int32_t port = ReadInternetInt("SmtpPort", kDefaultSmtpPort);
  if (port < 1 || port > 65535) throw AutomationError("SmtpPort " + std::to_string(port) + " is not a port number");
  return port;
}

}  // namespace

bool IsPlainHostName(const std::string& server) {
  if (server.empty()) return false;
  std::string host = server;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const bool ipv6 = host.find(':') != std::string::npos;
  for (const char ch : host) {
    const auto c = static_cast<unsigned char>(ch);
    const bool allowed = std::isalnum(c) || c == '.' || c == '-' || c == '_' || (ipv6 && c == ':');
    if (!allowed) return false;
  }
  return true;
}

TMailForm::TMailForm(MailView* view) : view_(view) { WriteTrace("TMailForm::TMailForm"); }

void TMailForm::AddLog(const std::string& text) {
  log_.push_back(text);
  if (view_ != nullptr) view_->AddLogLine(text);
}

void TMailForm::NMSMTP1Connect() { AddLog(SharedHentSprog().Utf8(kTextConnected)); }
void TMailForm::NMSMTP1ConnectionFailed() {
  AddLog(SharedHentSprog().Utf8(kTextConnectionFailed));
  failed_ = true;
}
void TMailForm::NMSMTP1Disconnect() { AddLog(SharedHentSprog().Utf8(kTextDisconnected)); }
void TMailForm::NMSMTP1Failure() {
  AddLog(SharedHentSprog().Utf8(kTextError));
  failed_ = true;
}
void TMailForm::NMSMTP1HostResolved() { AddLog(SharedHentSprog().Utf8(kTextHostResolved)); }
void TMailForm::NMSMTP1InvalidHost() {
  AddLog(SharedHentSprog().Utf8(kTextInvalidHost));
  failed_ = true;
}
void TMailForm::NMSMTP1SendStart() { AddLog(SharedHentSprog().Utf8(kTextSendStart)); }
void TMailForm::NMSMTP1Success() { AddLog(SharedHentSprog().Utf8(kTextSuccess)); }
void TMailForm::NMSMTP1HeaderIncomplete() {
  AddLog(SharedHentSprog().Utf8(kTextError));
  failed_ = true;
}

bool TMailForm::Send(const std::string& server, const std::string& from_address, const std::string& to_address,
                     const std::string& subject, const std::string& body, const std::string& attachment) {
  failed_ = false;
  const int port = SmtpPort();
  // The stall limit bounds every wait on the server: a transfer that moves
  // no byte, and each reply (greeting, commands, the acceptance of the
  // message and the reply to QUIT, which libcurl would otherwise await for
  // 120 seconds). The connect limit bounds the connect phase as a whole.
  const MailLimits limits{connect_limit_, ReadStallTimeout()};
  const MailFields fields{from_address, to_address, subject, body, attachment};
  if (const Status checked = CheckMailFields(fields); !checked.ok()) {
    WriteTrace("TMailForm::Send: " + checked.message());
    NMSMTP1HeaderIncomplete();
    return false;
  }
  if (!IsPlainHostName(server)) {
    NMSMTP1InvalidHost();
    throw AutomationError("Invalid host \"" + server + "\"");
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  Result<MailSource> source = MailSource::Create(fields, MailDate(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
  if (!source.ok()) {
    NMSMTP1Failure();
    throw AutomationError(source.status().message());
  }

  Dialogue dialogue;
  dialogue.form = this;
  dialogue.source = &*source;
  bool sent = false;
  std::string detail;
  std::string failure;
  curl_slist* recipients = curl_slist_append(nullptr, ("<" + EnvelopeAddress(to_address) + ">").c_str());
  {
    inet::EasyHandle handle;
    if (!handle) throw AutomationError("libcurl could not create a handle");
    CURL* curl = handle.get();
    const std::string url = SmtpUrl(server, port);
    const std::string envelope_from = "<" + EnvelopeAddress(from_address) + ">";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    // libcurl's connect limit bounds the whole connect phase: the
    // connection, the greeting and EHLO.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall.count()));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(limits.stall.count()));
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, envelope_from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &dialogue);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, OpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &dialogue);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, CloseSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &dialogue);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, Debug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &dialogue);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    dialogue.start = std::chrono::steady_clock::now();
    const Status performed = handle.Perform();
    sent = performed.ok();
    detail = performed.message();
    if (!sent) {
      DropConnection(dialogue);
      // libcurl counts every byte the server sent; those beyond the whole
      // lines are a line it never finished taking.
      long received = 0;
      curl_easy_getinfo(curl, CURLINFO_HEADER_SIZE, &received);
      dialogue.seen.line_unfinished = received > dialogue.line_bytes;
      failure = MailFailureText(dialogue.seen, performed, limits);
    }
    if (performed.ok()) {
      NMSMTP1Success();
    } else if (!dialogue.resolved) {
      NMSMTP1InvalidHost();
    } else if (!dialogue.connected) {
      NMSMTP1ConnectionFailed();
    } else {
      NMSMTP1Failure();
    }
    // Leaving the scope says QUIT after a sent message and closes the
    // connection.
  }
  curl_slist_free_all(recipients);
  if (dialogue.connected) NMSMTP1Disconnect();
  if (!sent) {
    if (!dialogue.resolved) throw AutomationError("Could not resolve host \"" + server + "\": " + detail);
    if (!dialogue.connected) {
      throw AutomationError("Cannot connect to the mail server " + server + " port " + std::to_string(port) + ": " + detail);
    }
    if (!source->status().ok()) throw AutomationError(source->status().message());
    throw AutomationError(failure);
  }
  return !failed_;
}

}  // namespace veltrano::transfer
