/*
 * Builds an outgoing mail message as CRLF text and hands it out in pieces. CheckMailFields and
 * EnvelopeAddress prepare the address and subject values, and EncodeHeaderText, EncodeBody and
 * MailDate turn the subject, body and time into header-ready text. MailSource::Create composes the
 * headers and body up front into pending_. With an attachment it also opens the file and adds a
 * multipart/mixed layout. Read then drains pending_ and calls Refill, which replaces it with the
 * next base64 lines of the file and finally the closing boundary; the MailSource owns the file
 * descriptor and closes it in its destructor.
 */
#include "transfer/mail_message.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

namespace veltrano::transfer {
namespace {

// Indexed by a 6-bit value from 0 to 63; every index is masked with 63, so the trailing NUL is
// never reached.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// 57 input bytes make one 76-character base64 line.
constexpr size_t kBase64LineInput = 57;
// Each attachment read takes 1024 whole base64 lines of input (58368 bytes), so every chunk but
// the last ends on a line boundary and padding can only appear at the very end.
constexpr size_t kAttachmentChunk = kBase64LineInput * 1024;

// The explicit length 3 keeps the NUL in the set; a plain literal would stop at it and only CR and
// LF would be searched.
bool HasLineBreak(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

bool IsAscii(std::string_view text) {
  // Any byte with the top bit set fails, so every UTF-8 multibyte sequence makes the text
  // non-ASCII.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Base64 with '=' padding and no line breaks. Each full group of three bytes is packed into a
// 24-bit number and split into four 6-bit indices, so 3 bytes give 4 characters and 6 bytes give
// 8.
std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += {kBase64[(n >> 18) & 63], kBase64[(n >> 12) & 63], kBase64[(n >> 6) & 63], kBase64[n & 63]};
  }
  // One byte left fills two characters and is padded with "=="; two bytes left fill three
  // characters and get one '='. For example, 4 bytes give 4 + 2 characters and "==".
  if (i + 1 == bytes.size()) {
    const uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    out += {kBase64[(n >> 18) & 63], kBase64[(n >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
    out += {kBase64[(n >> 18) & 63], kBase64[(n >> 12) & 63], kBase64[(n >> 6) & 63], '='};
  }
  return out;
}

// Base64 in lines of 76 characters, each ended by CRLF.
std::string Base64Lines(std::string_view bytes) {
  std::string out;
  // Each 57-byte slice encodes to exactly 76 characters, and only the last slice may be shorter
  // and padded. Empty input gives an empty string with no CRLF.
  for (size_t at = 0; at < bytes.size(); at += kBase64LineInput) {
    out += Base64(bytes.substr(at, kBase64LineInput));
    out += "\r\n";
  }
  return out;
}

// Quoted-printable escape of one byte: '=' and two uppercase hex digits, e.g. 0xC3 gives "=C3".
std::string Hex(unsigned char c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {'=', kDigits[c >> 4], kDigits[c & 15]};
}

// One line (without its line end) as quoted-printable, soft-broken at 76.
std::string QuotedPrintableLine(std::string_view line) {
  std::string out;
  size_t column = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    const bool last = i + 1 == line.size();
    std::string piece;
    // Escaped bytes are '=', DEL and above, control bytes other than tab, and a space or tab that
    // ends the line, so trailing white space is not lost.
    if (c == '=' || c >= 0x7F || (c < 0x20 && c != '\t') || ((c == ' ' || c == '\t') && last)) {
      piece = Hex(c);
    } else {
      piece = std::string(1, static_cast<char>(c));
    }
    // The break check runs before a piece is added, so an escape triplet is never split across
    // lines. With the soft-break '=' a line reaches at most 76 characters; e.g. 2000 'x' become
    // lines of 75 'x' plus '='.
    if (column + piece.size() > 75) {
      out += "=\r\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
  }
  return out;
}

// CRLF, a lone CR and a lone LF each count as one line end. The rest after the last line end is
// always pushed, so "a" plus LF gives "a" and an empty line, and empty text gives one empty line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  lines.push_back(text.substr(start));
  return lines;
}

// A quoted MIME parameter value of plain ASCII, or the RFC 2231 form.
std::string FileNameParameter(const std::string& name, const char* parameter) {
  // The quoted form is used only for ASCII names with no double quote or backslash, since those
  // would need escaping inside quotes.
  if (IsAscii(name) && name.find_first_of("\"\\") == std::string::npos) {
    return std::string(parameter) + "=\"" + name + "\"";
  }
  // Otherwise each byte outside letters, digits and the listed attribute characters is
  // percent-encoded; e.g. a space becomes %20 and the UTF-8 bytes C3 B8 become %C3%B8.
  std::string encoded = std::string(parameter) + "*=utf-8''";
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || std::strchr("!#$&+-.^_`|~", c) != nullptr) {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded += "%" + Hex(c).substr(1);
    }
  }
  return encoded;
}

// A fresh boundary for each message: a fixed prefix and four random 32-bit values of eight hex
// digits each, 32 hex digits in all.
std::string Boundary() {
  std::random_device random;
  std::string token = "=_veltftp_";
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", random());
    token += part;
  }
  return token;
}

}  // namespace

// The checks run in this order and only the first failure is returned; the body and the attachment
// path are not checked.
Status CheckMailFields(const MailFields& fields) {
  if (fields.from.empty()) return Status::InvalidArgument("the sender's address is empty");
  if (fields.to.empty()) return Status::InvalidArgument("the recipient's address is empty");
  if (HasLineBreak(fields.from)) return Status::InvalidArgument("the sender's address holds a line break");
  if (HasLineBreak(fields.to)) return Status::InvalidArgument("the recipient's address holds a line break");
  if (HasLineBreak(fields.subject)) return Status::InvalidArgument("the subject holds a line break");
  return Status::Ok();
}

std::string EnvelopeAddress(std::string_view address) {
  const size_t open = address.rfind('<');
  const size_t close = address.rfind('>');
  if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
    return std::string(address.substr(open + 1, close - open - 1));
  }
  const size_t begin = address.find_first_not_of(' ');
  const size_t end = address.find_last_not_of(' ');
  return begin == std::string_view::npos ? std::string() : std::string(address.substr(begin, end - begin + 1));
}

std::string EncodeHeaderText(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  // Encoded words of at most 75 characters; a UTF-8 sequence is never split.
  constexpr size_t kChunk = 45;
  std::string out;
  size_t at = 0;
  while (at < utf8.size()) {
    // 45 bytes encode to 60 characters, which with the 12 characters of "=?utf-8?B?" and "?="
    // makes a 72-character word. When end lands on a continuation byte (10xxxxxx), it steps back
    // to that sequence's lead byte, so the whole sequence starts the next word.
    size_t end = std::min(utf8.size(), at + kChunk);
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
    // Each word after the first goes on a folded line: CRLF plus a space continues the same
    // header.
    if (!out.empty()) out += "\r\n ";
    out += "=?utf-8?B?" + Base64(utf8.substr(at, end - at)) + "?=";
    at = end;
  }
  return out;
}

// The charset and the encoding are chosen from the whole text. Any non-ASCII byte gives utf-8 with
// quoted-printable. An ASCII body with a line over 998 bytes keeps us-ascii but is also
// quoted-printable.
EncodedBody EncodeBody(std::string_view utf8) {
  std::vector<std::string_view> lines = Lines(utf8);
  // A line end at the very end closes the last line; it opens no new one.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  const bool ascii = IsAscii(utf8);
  const bool short_lines = std::all_of(lines.begin(), lines.end(), [](std::string_view l) { return l.size() <= 998; });
  EncodedBody body;
  body.charset = ascii ? "us-ascii" : "utf-8";
  body.encoding = ascii && short_lines ? "7bit" : "quoted-printable";
  // Every line gets CRLF, the last one included, so empty input yields a single CRLF.
  for (size_t i = 0; i < lines.size(); ++i) {
    body.text += body.encoding == "7bit" ? std::string(lines[i]) : QuotedPrintableLine(lines[i]);
    body.text += "\r\n";
  }
  return body;
}

// localtime_r takes the zone from TZ, and the names come from fixed English tables, not the
// locale. tm_gmtoff is in seconds east of UTC: 7200 becomes 120 minutes and prints +0200, while
// -19800 becomes -330 and prints -0530.
std::string MailDate(int64_t unix_seconds) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const time_t when = static_cast<time_t>(unix_seconds);
  struct tm local;
  localtime_r(&when, &local);
  const long offset = local.tm_gmtoff / 60;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday], local.tm_mday,
                kMonths[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                offset < 0 ? '-' : '+', std::labs(offset) / 60, std::labs(offset) % 60);
  return text;
}

// The attachment is opened before anything is built, so an unreadable file fails Create itself.
// ENOENT maps to NotFound and any other error to IoError, and both name the path and the system
// reason.
Result<MailSource> MailSource::Create(const MailFields& fields, const std::string& date) {
  MailSource source;
  if (!fields.attachment.empty()) {
    source.fd_ = ::open(fields.attachment.c_str(), O_RDONLY | O_CLOEXEC);
    if (source.fd_ < 0) {
      const std::string reason = std::strerror(errno);
      return errno == ENOENT ? Status::NotFound("Cannot open file \"" + fields.attachment + "\". " + reason)
                             : Status::IoError("Cannot open file \"" + fields.attachment + "\". " + reason);
    }
  }
  const EncodedBody body = EncodeBody(fields.body);
  std::string head = "From: " + fields.from + "\r\nTo: " + fields.to +
                     "\r\nSubject: " + EncodeHeaderText(fields.subject) + "\r\nDate: " + date +
                     "\r\nX-Mailer: " + kMailer + "\r\nMIME-Version: 1.0\r\n";
  const std::string body_headers =
      "Content-Type: text/plain; charset=" + body.charset + "\r\nContent-Transfer-Encoding: " + body.encoding + "\r\n";
  // Without an attachment the whole message is ready now. closed_ makes Refill return false, so
  // Read ends once pending_ is drained.
  if (source.fd_ < 0) {
    source.pending_ = head + body_headers + "\r\n" + body.text;
    source.closed_ = true;
    return source;
  }
  const std::string boundary = Boundary();
  const std::string name = std::filesystem::path(fields.attachment).filename().string();
  head += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  head += "This is a multi-part message in MIME format.\r\n";
  // The line end before a boundary belongs to the boundary, so the body's
  // own last line end needs one more.
  head += "--" + boundary + "\r\n" + body_headers + "\r\n" + body.text + "\r\n";
  // This part header ends with its blank line; the base64 lines after it come only from Refill.
  head += "--" + boundary + "\r\nContent-Type: application/octet-stream; " + FileNameParameter(name, "name") +
          "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; " +
          FileNameParameter(name, "filename") + "\r\n\r\n";
  source.pending_ = std::move(head);
  // The final delimiter is kept aside and appended by Refill after the last chunk.
  source.closing_ = "--" + boundary + "--\r\n";
  return source;
}

// other.fd_ is reset so that only this object's destructor closes the descriptor, which matters
// when Create returns the source inside a Result.
MailSource::MailSource(MailSource&& other) noexcept
    : pending_(std::move(other.pending_)),
      offset_(other.offset_),
      fd_(other.fd_),
      closing_(std::move(other.closing_)),
      closed_(other.closed_),
      status_(std::move(other.status_)) {
  other.fd_ = -1;
}

MailSource::~MailSource() {
  if (fd_ >= 0) ::close(fd_);
}

// Returns false once closed_ is set: for a message without an attachment, after the closing
// delimiter, and after a read error. read may return fewer bytes than asked, so the loop runs
// until the chunk is full or the file ends, and EINTR is retried.
bool MailSource::Refill() {
  if (closed_) return false;
  pending_.clear();
  offset_ = 0;
  std::string chunk(kAttachmentChunk, '\0');
  size_t filled = 0;
  while (filled < chunk.size()) {
    const ssize_t got = ::read(fd_, chunk.data() + filled, chunk.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // After a read error the stream just ends after the bytes already handed out; only status()
      // tells the caller.
      status_ = Status::IoError(std::string("Cannot read the attachment: ") + std::strerror(errno));
      closed_ = true;
      return false;
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  chunk.resize(filled);
  pending_ = Base64Lines(chunk);
  // A short chunk means end of file, so the delimiter follows it. A file of exactly a multiple of
  // the chunk size needs one more call, which reads 0 bytes and yields only the delimiter. For
  // 57*1024*2+5 bytes there are two full chunks, then 5 bytes make one 8-character line plus the
  // delimiter.
  if (filled < kAttachmentChunk) {
    pending_ += closing_;
    closed_ = true;
  }
  return true;
}

// Copies until size bytes are done or nothing remains, refilling whenever pending_ is used up. It
// returns less than size only at the end of the stream, and 0 from then on.
size_t MailSource::Read(char* buffer, size_t size) {
  size_t copied = 0;
  while (copied < size) {
    if (offset_ == pending_.size() && !Refill()) break;
    const size_t n = std::min(size - copied, pending_.size() - offset_);
    std::memcpy(buffer + copied, pending_.data() + offset_, n);
    offset_ += n;
    copied += n;
  }
  return copied;
}

}  // namespace veltrano::transfer
