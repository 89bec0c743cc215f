// The mail message that SendMail sends: checked header fields (no line
// breaks, so no header can be smuggled in), a plain-text body with CRLF line
// ends labelled with the character set its bytes are in, and an optional
// attachment streamed from its file as base64 through a bounded buffer.
// Texts are UTF-8 (as they come over the bus).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/status.h"

namespace veltrano::transfer {

struct MailFields {
  std::string from;
  std::string to;
  std::string subject;
  std::string body;
  std::string attachment;  // file path; empty: none
};

// The mail program's name in the X-Mailer header.
inline constexpr char kMailer[] = "Veltrano Mail";

// kInvalidArgument naming the field when the sender or recipient is empty,
// or when an address or the subject holds a carriage return, line feed or
// NUL.
Status CheckMailFields(const MailFields& fields);

// The address for the envelope: the part inside "<...>" when there is one.
std::string EnvelopeAddress(std::string_view address);

// A header text: as it is when plain ASCII, else RFC 2047 encoded words
// (UTF-8, base64) on folded lines.
std::string EncodeHeaderText(std::string_view utf8);

// The body with every line end made CRLF and its transfer encoding: 7bit
// when it is ASCII with lines of at most 998 bytes, else quoted-printable.
struct EncodedBody {
  std::string charset;   // "us-ascii" or "utf-8"
  std::string encoding;  // "7bit" or "quoted-printable"
  std::string text;
};
EncodedBody EncodeBody(std::string_view utf8);

// RFC 5322 date of `unix_seconds` in local time, with English names.
std::string MailDate(int64_t unix_seconds);

// Streams the whole message: headers, the body part and the attachment.
class MailSource {
 public:
  // Opens the attachment; kNotFound/kIoError naming it when it cannot be
  // opened. `date` is the Date header's value.
  static Result<MailSource> Create(const MailFields& fields, const std::string& date);
  MailSource(MailSource&& other) noexcept;
  MailSource& operator=(MailSource&&) = delete;
  MailSource(const MailSource&) = delete;
  ~MailSource();

  // Copies the next bytes into `buffer`; 0 at the end. A read error of the
  // attachment ends the stream early and is kept in status().
  size_t Read(char* buffer, size_t size);
  const Status& status() const { return status_; }

 private:
  MailSource() = default;
  // Refills `pending_` from the attachment; false at its end.
  bool Refill();

  std::string pending_;
  size_t offset_ = 0;
  int fd_ = -1;
  std::string closing_;
  bool closed_ = false;
  Status status_;
};

}  // namespace veltrano::transfer
