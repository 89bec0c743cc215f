// Why an exchange with the mail server failed, told from what the client
// saw of it: the server's refusal, an unexpected reply, a reply line too
// long to take, a closed connection, or a wait that a limit ended.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/base/status.h"

namespace veltrano::transfer {

// What the client saw of the server up to the failure.
struct MailExchangeSeen {
  // What a reply was awaited to ("the greeting", "EHLO", "MAIL FROM",
  // "the message", ...) and the reply line to it so far (empty: none).
  std::string awaiting = "the greeting";
  std::string reply;
  // Bytes of a reply line had come that never made a whole line.
  bool line_unfinished = false;
  // Whether the server had closed the connection when the client gave up
  // (nullopt: not known).
  std::optional<bool> server_closed;
  // The connect phase (greeting and EHLO) lasts until MAIL FROM goes out.
  bool connecting = true;
  // When the awaited command went out, counted from the start of the call.
  std::chrono::milliseconds asked_at{0};
};

// The two limits on a wait: the connect limit bounds the whole connect
// phase from the start of the call, the stall limit each reply from its
// command.
struct MailLimits {
  std::chrono::seconds connect;
  std::chrono::seconds stall;
};

enum class MailLimit { kConnect, kStall };

// The limit that ended a wait that timed out: the one whose end came first.
MailLimit LimitThatEnded(const MailExchangeSeen& seen, const MailLimits& limits);

// The error text for an exchange that failed with `performed` after the
// server had greeted.
std::string MailFailureText(const MailExchangeSeen& seen, const Status& performed, const MailLimits& limits);

}  // namespace veltrano::transfer
