// The error text for each way an exchange with the mail server can end,
// and which of the two limits ended a wait that timed out.
#include "transfer/mail_failure.h"

#include <gtest/gtest.h>

namespace veltrano::transfer {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

MailExchangeSeen Seen(std::string awaiting, std::string reply, bool connecting = false, milliseconds asked_at = {}) {
  MailExchangeSeen seen;
  seen.awaiting = std::move(awaiting);
  seen.reply = std::move(reply);
  seen.connecting = connecting;
  seen.asked_at = asked_at;
  // False, so an unfinished line reads as a line too long; a case sets true to make the same line
  // read as a close.
  seen.server_closed = false;
  return seen;
}

TEST(MailFailureTextTest, EachEndingSaysWhatHappened) {
  // The two limits differ, so each timeout text shows which limit it names: 30 for connect, 60 for
  // stall.
  const MailLimits limits{seconds(30), seconds(60)};
  MailExchangeSeen long_line = Seen("RCPT TO", "");
  long_line.line_unfinished = true;
  // The same unfinished line with the server gone skips the too-long branch and reaches the
  // closed-connection text.
  MailExchangeSeen closed_in_a_line = long_line;
  closed_in_a_line.server_closed = true;
  MailExchangeSeen closed = Seen("MAIL FROM", "");
  closed.server_closed = true;
  struct Case {
    const char* name;
    MailExchangeSeen seen;
    Status performed;
    std::string text;
  };
  // Each case sits on one branch of MailFailureText. A 354 to MAIL FROM is not a refusal but is a
  // whole reply. "250-smtppeer" is only part of a reply, so the status message is told. A timeout
  // while not connecting names the stall limit of 60.
  const Case cases[] = {
      {"refusal", Seen("RCPT TO", "550 5.1.1 Recipient refused"), Status::Unavailable("RCPT failed: 550"),
       "The mail server refused the message: 550 5.1.1 Recipient refused"},
      {"go-ahead to MAIL FROM", Seen("MAIL FROM", "354 Go ahead"), Status::Unavailable("MAIL failed: 354"),
       "The mail server gave an unexpected reply to MAIL FROM: 354 Go ahead"},
      {"reply without a code", Seen("the message", "hello"), Status::ProtocolError("Weird server reply"),
       "The mail server gave an unexpected reply to the message: hello"},
      {"over-long line", long_line, Status::Unavailable("Too large response headers"),
       "The mail server replied to RCPT TO with a line too long to accept"},
      {"closed in the middle of a line", closed_in_a_line, Status::Unavailable("response reading failed"),
       "The mail server closed the connection without replying to RCPT TO"},
      {"closed", closed, Status::Unavailable("response reading failed"),
       "The mail server closed the connection without replying to MAIL FROM"},
      {"closed after part of a reply", Seen("EHLO", "250-smtppeer"), Status::Unavailable("response reading failed"),
       "The mail exchange failed at the reply to EHLO: response reading failed"},
      {"stall", Seen("MAIL FROM", ""), Status::TimedOut("server response timeout"),
       "The mail server did not reply to MAIL FROM within 60 seconds"},
      {"connect limit", Seen("EHLO", "", true, milliseconds(100)), Status::TimedOut("Operation timed out"),
       "The mail server did not reply to EHLO within the connect limit of 30 seconds"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MailFailureText(c.seen, c.performed, limits), c.text) << c.name;
  }
}

// libcurl bounds the connect phase from the start of the call and each
// reply from its command: whichever ends first ended the wait.
TEST(MailFailureTextTest, TheLimitThatEndedTheWaitIsTheOneThatCameFirst) {
  struct Case {
    bool connecting;
    milliseconds asked_at;
    seconds connect;
    seconds stall;
    MailLimit ended;
  };
  // Traced: 30000 <= 100+60000 is connect; 30000 > 100+5000 is stall; 30000 <= 26000+5000 is
  // connect; 30000 <= 0+30000, a tie, is connect; not connecting is always stall.
  const Case cases[] = {
      {true, milliseconds(100), seconds(30), seconds(60), MailLimit::kConnect},
      {true, milliseconds(100), seconds(30), seconds(5), MailLimit::kStall},
      {true, milliseconds(26000), seconds(30), seconds(5), MailLimit::kConnect},
      {true, milliseconds(0), seconds(30), seconds(30), MailLimit::kConnect},
      {false, milliseconds(100), seconds(30), seconds(60), MailLimit::kStall},
  };
  for (const Case& c : cases) {
    // Only connecting and asked_at of the seen record affect LimitThatEnded; the command and reply
    // do not.
    const MailExchangeSeen seen = Seen("EHLO", "", c.connecting, c.asked_at);
    EXPECT_EQ(LimitThatEnded(seen, MailLimits{c.connect, c.stall}), c.ended)
        << c.connecting << " " << c.asked_at.count() << " ms, connect " << c.connect.count() << " s, stall "
        << c.stall.count() << " s";
  }
}

}  // namespace
}  // namespace veltrano::transfer
