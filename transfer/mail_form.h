// TMailForm: sends one mail for SendMail over SMTP (libcurl) and shows one
// log line per event of the mail dialogue (texts of the text library):
// host resolved, connected, send start, success, disconnected, and the
// failures connection failed, invalid host, failure and header incomplete.
// The server's port is the key SmtpPort of section [Internet] of
// "herdwise.ini" (25 when missing).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace veltrano::transfer {

// The mail window ("MailForm", 230 x 187): its log memo.
class MailView {
 public:
  virtual ~MailView() = default;
  virtual void SetVisible(bool visible) = 0;
  virtual void AddLogLine(const std::string& utf8) = 0;
};

inline constexpr int kDefaultSmtpPort = 25;
// How long connecting may take: the connection, the greeting and EHLO.
inline constexpr std::chrono::seconds kMailConnectLimit{30};

class TMailForm {
 public:
  // Traces "TMailForm::TMailForm". REQUIRES: `view` (nullptr: no window)
  // outlives the form.
  explicit TMailForm(MailView* view);

  // Sends one message (UTF-8 texts; `attachment` a file path or empty).
  // true when no failure event fired. An incomplete or unsafe header
  // (empty address, a line break in an address or the subject) fires
  // "header incomplete" and returns false without connecting. Errors of the
  // dialogue (unknown host, no connection, a refusal by the server, an
  // attachment that cannot be read) fire their event and throw
  // AutomationError with a message that says what went wrong and to what:
  // the server's refusal, an unexpected reply, a reply line too long to
  // take, a closed connection, or no reply within the limit that ended the
  // wait. A failed exchange closes the connection without awaiting a reply
  // to QUIT.
  bool Send(const std::string& server, const std::string& from_address, const std::string& to_address,
            const std::string& subject, const std::string& body, const std::string& attachment);

  // Sets the connect limit of the sends that follow (kMailConnectLimit
  // until set).
  void set_connect_limit(std::chrono::seconds limit) { connect_limit_ = limit; }

  // Appends a line to the log memo.
  void AddLog(const std::string& text);

  // The event handlers: each logs its text; the failure events set the
  // failed flag.
  void NMSMTP1Connect();
  void NMSMTP1ConnectionFailed();
  void NMSMTP1Disconnect();
  void NMSMTP1Failure();
  void NMSMTP1HostResolved();
  void NMSMTP1InvalidHost();
  void NMSMTP1SendStart();
  void NMSMTP1Success();
  void NMSMTP1HeaderIncomplete();

  const std::vector<std::string>& log() const { return log_; }

 private:
  MailView* view_;
  bool failed_ = false;
  std::chrono::seconds connect_limit_ = kMailConnectLimit;
  std::vector<std::string> log_;
};

// The server name is a host name, an IPv4 address or an IPv6 address (in
// brackets or not); anything else would change the address libcurl is
// given.
bool IsPlainHostName(const std::string& server);

}  // namespace veltrano::transfer
