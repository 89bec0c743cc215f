// The FTP connection of the transfer server on libcurl: one control
// connection kept open from Connect to Disconnect (libcurl's connection
// cache of one easy handle), a remote working directory tracked from the
// server's own PWD answers, and plain operations (STOR, RETR, DELE, LIST,
// CWD) addressed by absolute paths so that they never depend on what the
// server's current directory happens to be after a reconnect.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "platform/inet/easy_handle.h"

namespace veltrano::transfer {

struct FtpOptions {
  std::string host;      // name or address; "[v6]" for an IPv6 literal
  long port = 21;
  std::string user;
  std::string password;
  bool passive = false;  // false: active mode (PORT/EPRT)
  std::string proxy_host;  // empty: direct; else an HTTP proxy tunnelled through
  long proxy_port = 0;
  long connect_timeout_ms = 30000;
  long response_timeout_ms = 60000;
  // A transfer that moves no byte for this long fails (kTimedOut).
  std::chrono::seconds stall_timeout{60};
};

// How an operation failed, so that callers can tell the kinds apart.
enum class FtpFailure {
  kNone,
  kNotConnected,  // no session
  kSocket,        // the connection broke or could not be made
  kTimedOut,      // the server stopped answering, or a transfer moved nothing for the stall time
  kReply,         // the server refused a command
  kLocalFile,     // a local file could not be read or written
  kAborted,       // Abort() was called
  kOther,
};

struct FtpError {
  FtpFailure kind = FtpFailure::kNone;
  std::string message;   // the server's reply line, or a description
  int socket_error = 0;  // the system error number for kSocket
  bool ok() const { return kind == FtpFailure::kNone; }
};

class FtpClient {
 public:
  // Status texts as the session goes ("Resolving hostname x.",
  // "Connecting to x.", "Connected.", "Disconnecting.", "Disconnected.").
  using StatusHandler = std::function<void(const std::string&)>;

  FtpClient();
  ~FtpClient();
  FtpClient(const FtpClient&) = delete;
  FtpClient& operator=(const FtpClient&) = delete;

  void SetStatusHandler(StatusHandler handler) { status_handler_ = std::move(handler); }

  // Connects and logs in; any earlier session is closed first.
  FtpError Connect(const FtpOptions& options);
  bool connected() const { return connected_; }

  // Sends QUIT and closes the connection.
  FtpError Disconnect();

  // STOR: replaces `remote` with the content of `local`.
  FtpError Store(const std::filesystem::path& local, const std::string& remote);

  // RETR into `local`. The bytes go to a temporary file beside `local`,
  // which replaces `local` only when the whole file arrived; on failure the
  // existing `local` is left as it was.
  FtpError Retrieve(const std::string& remote, const std::filesystem::path& local);

  FtpError Delete(const std::string& remote);

  // LIST of the working directory: the lines the server sent, as sent.
  FtpError List(std::vector<std::string>& lines);

  // CWD; on success the working directory is the server's answer to PWD.
  FtpError ChangeDir(const std::string& directory);

  // Breaks off the running transfer (from another thread or a callback).
  void Abort() { abort_.store(true); }

  const std::string& working_directory() const { return cwd_; }

 // What one request reads from and writes to (used by the libcurl callbacks).
  struct Transfer {
    int read_fd = -1;
    int write_fd = -1;
    std::string* text = nullptr;  // LIST output
    bool local_failed = false;
    int local_errno = 0;
  };

 private:
  FtpError Perform(Transfer& transfer);
  // Sends `commands` (QUOTE) without a transfer.
  FtpError RunCommands(const std::vector<std::string>& commands);
  FtpError Prepare(const std::string& path, bool directory);
  std::string UrlFor(const std::string& absolute_path, bool directory) const;
  std::string Absolute(const std::string& name) const;
  void Report(const std::string& text);

  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  inet::EasyHandle handle_;
  FtpOptions options_;
  bool connected_ = false;
  std::string cwd_ = "/";
  std::vector<std::string> replies_;  // server reply lines of the running request
  std::atomic<bool> abort_{false};
  StatusHandler status_handler_;
};

// The path part of a "257" PWD reply line ("257 \"/dir\" is current").
std::string ParsePwdReply(const std::string& line);

// Percent-encodes a path for an ftp:// URL, keeping "/" as the separator.
std::string EscapeFtpPath(const std::string& path);

}  // namespace veltrano::transfer
