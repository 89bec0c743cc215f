// The FTP session of the transfer server: one connection from Connect to
// Disconnect, the session log "ftp.log" in the program folder, and the
// listing cached by the last List. The window (FtpSessionView) only shows
// what this class decides; tests drive it without one.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "transfer/ftp_client.h"

namespace veltrano::transfer {

class FtpSessionView {
 public:
  virtual ~FtpSessionView() = default;
  // Caption, label before the local name, label before the remote name and
  // the abort button's caption (UTF-8).
  virtual void SetTexts(const std::string& caption, const std::string& from_label, const std::string& to_label,
                        const std::string& abort_caption) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetNames(const std::string& local, const std::string& remote) = 0;
  virtual void ResetProgress() = 0;
  // The status bar shows the line and the log window appends it.
  virtual void AddLogLine(const std::string& line) = 0;
};

class FtpSession {
 public:
  // Reads FtpProxy, FtpProxyPort, FtpPassive and StallTimeout; traces
  // "TForm1::TForm1".
  // REQUIRES: `view` outlives the session (nullptr: no window).
  explicit FtpSession(FtpSessionView* view);
  ~FtpSession();
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // `server` is a host name or address, optionally followed by ":port"
  // ("[v6]:port" for IPv6); the port defaults to 21. Empties "ftp.log".
  bool Connect(const std::string& server, const std::string& user, const std::string& password);
  bool Disconnect();
  // The operations below raise AutomationError for the errors they do not
  // turn into a false result.
  bool Put(const std::string& local_file, const std::string& remote_name);
  bool Get(const std::string& local_file, const std::string& remote_name);
  bool Remove(const std::string& remote_name);
  bool List();
  bool ChDir(const std::string& directory);
  bool Exists(const std::string& name) const;

  // The abort button: "Aborted" into "ftp.log" only, failure flag set, the
  // running transfer broken off. Safe to call from another thread.
  void AbortClicked();

  void AddLog(const std::string& text);

  // Shows or hides the session window.
  void SetVisible(bool visible);

  bool passive() const { return options_.passive; }
  const FtpOptions& options() const { return options_; }
  const std::vector<std::string>& listing() const { return listing_; }

 private:
  bool Finish();
  void OpenSessionLog();
  void CloseSessionLog();
  void WriteSessionLog(const std::string& line);

  FtpSessionView* view_;
  std::atomic<bool> failed_{false};
  std::vector<std::string> listing_;
  std::mutex log_mutex_;
  FILE* session_log_ = nullptr;
  FtpOptions options_;
  FtpClient client_;
};

// Splits "host", "host:port" and "[v6]:port"; nullopt port means 21.
struct ServerAddress {
  std::string host;
  long port = 21;
};
ServerAddress ParseServerAddress(const std::string& server);

}  // namespace veltrano::transfer
