/*
 * Turns what the client saw of a failed mail exchange into an error text. MailFailureText tries
 * the cases in a fixed order: a refusal, then a timeout split by LimitThatEnded into the connect
 * and stall limits, then an unfinished line while the server stayed open, then any other whole
 * reply, then a silent close, and last the status message itself.
 */
#include "transfer/mail_failure.h"

namespace veltrano::transfer {
namespace {

// The first digit alone decides, so a 4xx or 5xx reply is a refusal whatever follows it.
bool IsRefusal(const std::string& reply) { return !reply.empty() && (reply[0] == '4' || reply[0] == '5'); }

// A reply's last line: its code is not followed by "-".
bool IsWholeReply(const std::string& reply) { return reply.size() >= 3 && (reply.size() == 3 || reply[3] != '-'); }

}  // namespace

MailLimit LimitThatEnded(const MailExchangeSeen& seen, const MailLimits& limits) {
  if (!seen.connecting) return MailLimit::kStall;
  // The stall limit ends at asked_at plus stall. With asked_at 26000 ms, connect 30 s and stall 5
  // s, 30000 <= 31000 gives kConnect; a tie also goes to the connect limit.
  return limits.connect <= seen.asked_at + limits.stall ? MailLimit::kConnect : MailLimit::kStall;
}

std::string MailFailureText(const MailExchangeSeen& seen, const Status& performed, const MailLimits& limits) {
  if (IsRefusal(seen.reply)) return "The mail server refused the message: " + seen.reply;
  if (performed.IsTimedOut()) {
    if (LimitThatEnded(seen, limits) == MailLimit::kConnect) {
      return "The mail server did not reply to " + seen.awaiting + " within the connect limit of " +
             std::to_string(limits.connect.count()) + " seconds";
    }
    return "The mail server did not reply to " + seen.awaiting + " within " + std::to_string(limits.stall.count()) +
           " seconds";
  }
  // server_closed must be known and false; unknown or true falls through.
  if (seen.reply.empty() && seen.line_unfinished && seen.server_closed.has_value() && !*seen.server_closed) {
    // The server was still there: the client gave up on the line.
    return "The mail server replied to " + seen.awaiting + " with a line too long to accept";
  }
  // "250-smtppeer" is not whole and falls through, while "hello" counts as whole.
  if (IsWholeReply(seen.reply)) {
    return "The mail server gave an unexpected reply to " + seen.awaiting + ": " + seen.reply;
  }
  if (seen.reply.empty() && performed.kind() == StatusKind::kUnavailable) {
    return "The mail server closed the connection without replying to " + seen.awaiting;
  }
  return "The mail exchange failed at the reply to " + seen.awaiting + ": " + performed.message();
}

}  // namespace veltrano::transfer
