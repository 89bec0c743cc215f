/*
 * Drives the FTP session that the automation methods act on. The proxy, passive mode and stall
 * time settings are read once at construction. Each call then fills in host and login, logs its
 * steps to the view and to ftp.log, and runs the matching FtpClient operation. Put, Remove, List
 * and ChDir turn any client error into an AutomationError, while Get records most failure kinds as
 * log lines and returns false. Exists answers from the listing kept by the last List.
 */
#include "transfer/ftp_session.h"

#include <cstdlib>

#include "transfer/automation_error.h"
#include "transfer/hent_sprog.h"
#include "transfer/internet_settings.h"
#include "transfer/listing_match.h"
#include "transfer/program_folder.h"
#include "transfer/trace_log.h"

namespace veltrano::transfer {
namespace {

// Only the message is kept; the failure kind and the socket error are dropped.
[[noreturn]] void Raise(const FtpError& error) { throw AutomationError(error.message); }

}  // namespace

ServerAddress ParseServerAddress(const std::string& server) {
  ServerAddress address;
  address.host = server;
  size_t colon = std::string::npos;
  // A bracketed IPv6 literal takes its port after "]:"; for example, "[::1]:2121" gives host
  // "[::1]" and port 2121.
  if (!server.empty() && server.front() == '[') {
    auto close = server.find(']');
    if (close != std::string::npos && close + 1 < server.size() && server[close + 1] == ':') colon = close + 1;
  } else if (server.find(':') == server.rfind(':')) {
    colon = server.find(':');
  }
  if (colon != std::string::npos) {
    char* end = nullptr;
    long port = std::strtol(server.c_str() + colon + 1, &end, 10);
    // The whole rest must be digits giving 1..65535. For "host:abc", "host:" and "host:70000" the
    // host stays the full string and the port keeps its default.
    if (end != nullptr && *end == '\0' && port > 0 && port < 65536) {
      address.host = server.substr(0, colon);
      address.port = port;
    }
  }
  return address;
}

FtpSession::FtpSession(FtpSessionView* view) : view_(view) {
  WriteTrace("TForm1::TForm1");
  HentSprog& texts = SharedHentSprog();
  if (view_ != nullptr) view_->SetTexts(texts.Utf8(13), texts.Utf8(14), texts.Utf8(15), texts.Utf8(16));
  const ProxySetting proxy = ReadProxySetting("FtpProxy", "FtpProxyPort");
  options_.proxy_host = proxy.host;
  options_.proxy_port = proxy.port;
  const std::string passive = ReadInternetText("FtpPassive");
  // Passive mode is on only for a non-empty setting whose leading number is nonzero.
  options_.passive = !passive.empty() && LeadingNumber(passive) != 0;
  options_.stall_timeout = ReadStallTimeout();
  // Status lines from the client land in both the view and the session log.
  client_.SetStatusHandler([this](const std::string& text) { AddLog(text); });
}

FtpSession::~FtpSession() { CloseSessionLog(); }

void FtpSession::OpenSessionLog() {
  std::lock_guard lock(log_mutex_);
  if (session_log_ != nullptr) std::fclose(session_log_);
  // Mode "w" truncates ftp.log on each Connect, and "e" asks glibc for close-on-exec.
  session_log_ = std::fopen((ProgramFolder() + "ftp.log").c_str(), "we");
}

void FtpSession::CloseSessionLog() {
  std::lock_guard lock(log_mutex_);
  if (session_log_ != nullptr) std::fclose(session_log_);
  session_log_ = nullptr;
}

void FtpSession::WriteSessionLog(const std::string& line) {
  std::lock_guard lock(log_mutex_);
  if (session_log_ == nullptr) return;
  std::fputs(line.c_str(), session_log_);
  std::fputc('\n', session_log_);
  std::fflush(session_log_);
}

void FtpSession::AddLog(const std::string& text) {
  if (view_ != nullptr) view_->AddLogLine(text);
  WriteSessionLog(text);
}

void FtpSession::SetVisible(bool visible) {
  if (view_ != nullptr) view_->SetVisible(visible);
}

bool FtpSession::Finish() {
  // Both the closing log line and the result follow failed_, which the operation or AbortClicked
  // set.
  AddLog(SharedHentSprog().text(failed_ ? 0 : 1));
  return !failed_;
}

bool FtpSession::Connect(const std::string& server, const std::string& user, const std::string& password) {
  OpenSessionLog();
  AddLog(SharedHentSprog().text(5));
  const ServerAddress address = ParseServerAddress(server);
  options_.host = address.host;
  options_.port = address.port;
  options_.user = user;
  options_.password = password;
  client_.Connect(options_);  // errors are in the log through the status lines
  return client_.connected();
}

bool FtpSession::Disconnect() {
  // The session log is closed before QUIT, so the disconnect status lines reach only the view.
  CloseSessionLog();
  failed_ = false;
  if (!client_.Disconnect().ok()) failed_ = true;
  SetVisible(false);
  return !failed_;
}

bool FtpSession::Put(const std::string& local_file, const std::string& remote_name) {
  failed_ = false;
  if (view_ != nullptr) {
    view_->SetNames(local_file, remote_name);
    view_->ResetProgress();
  }
  AddLog(SharedHentSprog().text(12) + remote_name + " (" + local_file + ")");
  if (FtpError error = client_.Store(local_file, remote_name); !error.ok()) Raise(error);
  return Finish();
}

bool FtpSession::Get(const std::string& local_file, const std::string& remote_name) {
  AddLog(".");
  failed_ = false;
  if (view_ != nullptr) view_->ResetProgress();
  AddLog(SharedHentSprog().text(2) + remote_name);
  if (view_ != nullptr) view_->SetNames(local_file, remote_name);
  FtpError error = client_.Retrieve(remote_name, local_file);
  // These kinds become log lines and a false result rather than an exception; only local-file and
  // other failures are raised.
  switch (error.kind) {
    case FtpFailure::kNone: break;
    case FtpFailure::kSocket:
      failed_ = true;
      AddLog("EIdSocketError : " + std::to_string(error.socket_error));
      break;
    case FtpFailure::kTimedOut:
      failed_ = true;
      AddLog("EIdReadTimeout");
      break;
    case FtpFailure::kReply:
      failed_ = true;
      AddLog("EIdProtocolReplyError");
      break;
    case FtpFailure::kNotConnected:
      failed_ = true;
      AddLog("EIdNotConnected");
      break;
    case FtpFailure::kAborted:
      failed_ = true;
      AddLog("EIdAbortedTransfer");
      break;
    case FtpFailure::kLocalFile:
    case FtpFailure::kOther:
      Raise(error);
  }
  return Finish();
}

bool FtpSession::Remove(const std::string& remote_name) {
  AddLog(".");
  failed_ = false;
  if (view_ != nullptr) {
    view_->ResetProgress();
    view_->SetNames(remote_name, "");
  }
  if (FtpError error = client_.Delete(remote_name); !error.ok()) Raise(error);
  return Finish();
}

bool FtpSession::List() {
  AddLog(".");
  failed_ = false;
  if (view_ != nullptr) view_->ResetProgress();
  AddLog(SharedHentSprog().text(2));
  // Cleared first, so a failed List leaves no stale names for Exists.
  listing_.clear();
  if (FtpError error = client_.List(listing_); !error.ok()) Raise(error);
  return Finish();
}

bool FtpSession::ChDir(const std::string& directory) {
  AddLog(".");
  failed_ = false;
  if (view_ != nullptr) view_->ResetProgress();
  AddLog(SharedHentSprog().text(2) + directory);
  if (FtpError error = client_.ChangeDir(directory); !error.ok()) Raise(error);
  return Finish();
}

// Checks only the listing of the last List, not the server.
bool FtpSession::Exists(const std::string& name) const { return ListingContains(listing_, name); }

void FtpSession::AbortClicked() {
  // When this comes while an operation runs, failed_ makes that operation's Finish report failure,
  // and the client breaks off the transfer.
  WriteSessionLog("Aborted");
  failed_ = true;
  client_.Abort();
}

}  // namespace veltrano::transfer
