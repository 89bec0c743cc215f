// The mail message's header checks and encodings, without a server.
#include <gtest/gtest.h>

#include <string>

#include "testing/support/temp_dir.h"
#include "transfer/mail_message.h"
#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

// Drains the source in reads of step bytes. A small step such as 7 makes reads straddle the ends
// of the header, chunk and delimiter pieces.
std::string Whole(MailSource& source, size_t step) {
  std::string all;
  std::string buffer(step, '\0');
  for (size_t got; (got = source.Read(buffer.data(), step)) > 0;) all.append(buffer, 0, got);
  return all;
}

TEST(MailMessage, LineBreaksInAddressesAndSubjectAreRefused) {
  const MailFields good{"a@b.dk", "c@d.dk", "Hello", "body\n", ""};
  EXPECT_TRUE(CheckMailFields(good).ok());
  // Each entry trips a different check: empty sender, empty recipient, CRLF in the sender, LF in
  // the recipient, then CRLF, a lone CR and a NUL in the subject. The NUL case is built with an
  // explicit length of 4 so the string keeps it.
  const std::vector<MailFields> bad = {
      {"", "c@d.dk", "s", "", ""},
      {"a@b.dk", "", "s", "", ""},
      {"a@b.dk\r\nBcc: x@y", "c@d.dk", "s", "", ""},
      {"a@b.dk", "c@d.dk\nBcc: x@y", "s", "", ""},
      {"a@b.dk", "c@d.dk", "Hi\r\nBcc: x@y", "", ""},
      {"a@b.dk", "c@d.dk", "Hi\rthere", "", ""},
      {"a@b.dk", "c@d.dk", std::string("Hi\0x", 4), "", ""},
  };
  for (const MailFields& fields : bad) {
    const Status checked = CheckMailFields(fields);
    EXPECT_EQ(checked.kind(), StatusKind::kInvalidArgument) << fields.from << "|" << fields.to << "|" << fields.subject;
  }
}

TEST(MailMessage, EnvelopeAddress) {
  EXPECT_EQ(EnvelopeAddress("Farm <farm@x.dk>"), "farm@x.dk");
  EXPECT_EQ(EnvelopeAddress(" farm@x.dk "), "farm@x.dk");
}

TEST(MailMessage, BodyGetsCrlfAndItsCharacterSet) {
  // LF, CRLF and a lone CR all become CRLF, and the trailing LF adds no extra empty line.
  const EncodedBody ascii = EncodeBody("one\ntwo\r\nthree\rfour\n");
  EXPECT_EQ(ascii.charset, "us-ascii");
  EXPECT_EQ(ascii.encoding, "7bit");
  EXPECT_EQ(ascii.text, "one\r\ntwo\r\nthree\r\nfour\r\n");

  const EncodedBody danish = EncodeBody("S\xC3\xB8" "er = 12\n");
  EXPECT_EQ(danish.charset, "utf-8");
  EXPECT_EQ(danish.encoding, "quoted-printable");
  EXPECT_EQ(danish.text, "S=C3=B8er =3D 12\r\n");

  // A single 2000-byte line exceeds 998, so even ASCII text goes quoted-printable, and every
  // soft-broken line must stay within 76 characters.
  const EncodedBody long_line = EncodeBody(std::string(2000, 'x'));
  EXPECT_EQ(long_line.encoding, "quoted-printable");
  for (size_t start = 0, end; (end = long_line.text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    EXPECT_LE(end - start, 76u);
  }
}

TEST(MailMessage, SubjectOutsideAsciiIsEncodedForTheHeader) {
  EXPECT_EQ(EncodeHeaderText("Plain subject"), "Plain subject");
  // Six UTF-8 bytes encode to eight base64 characters in one encoded word.
  EXPECT_EQ(EncodeHeaderText("\xC3\xA6\xC3\xB8\xC3\xA5"), "=?utf-8?B?w6bDuMOl?=");
  // 122 bytes need three 45-byte words, so at least one fold must appear.
  const std::string folded = EncodeHeaderText(std::string(60, 'a') + "\xC3\xA6" + std::string(60, 'b'));
  EXPECT_NE(folded.find("?=\r\n =?utf-8?B?"), std::string::npos) << folded;
}

TEST(MailMessage, DateUsesEnglishNames) {
  // TZ is set to UTC so the offset is +0000 whatever the host's zone; the Unix epoch fell on a
  // Thursday.
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(MailDate(0), "Thu, 01 Jan 1970 00:00:00 +0000");
}

TEST(MailMessage, StreamWithAndWithoutAttachment) {
  testsupport::TempDir dir;
  auto plain = MailSource::Create({"a@b.dk", "c@d.dk", "S", "x", ""}, "DATE");
  ASSERT_TRUE(plain.ok());
  const std::string text = Whole(*plain, 7);
  EXPECT_EQ(text.find("From: a@b.dk\r\nTo: c@d.dk\r\nSubject: S\r\nDate: DATE\r\nX-Mailer: Veltrano Mail\r\n"), 0u) << text;
  EXPECT_NE(text.find("Content-Type: text/plain; charset=us-ascii\r\n"), std::string::npos);
  EXPECT_EQ(text.find("multipart"), std::string::npos);

  std::string bytes;
  // 57 * 1024 * 2 + 5 bytes give two full attachment chunks and a short third one, so the
  // end-of-file path that appends the closing delimiter is exercised.
  for (int i = 0; i < 57 * 1024 * 2 + 5; ++i) bytes.push_back(static_cast<char>(i * 7));
  WriteWholeFile(dir / "data.bin", bytes);
  auto mixed = MailSource::Create({"a@b.dk", "c@d.dk", "S", "x", (dir / "data.bin").string()}, "DATE");
  ASSERT_TRUE(mixed.ok());
  const std::string message = Whole(*mixed, 4096);
  EXPECT_NE(message.find("multipart/mixed; boundary="), std::string::npos);
  EXPECT_NE(message.find("filename=\"data.bin\""), std::string::npos);
  // The closing delimiter ends in "--" and CRLF, and it must be the last four bytes of the
  // message.
  const size_t end = message.rfind("--\r\n");
  EXPECT_EQ(end, message.size() - 4);

  // A missing file must give NotFound, with the path named in the message.
  auto missing = MailSource::Create({"a@b.dk", "c@d.dk", "S", "x", (dir / "none").string()}, "DATE");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.status().kind(), StatusKind::kNotFound);
  EXPECT_NE(missing.status().message().find("none"), std::string::npos);
}

}  // namespace
}  // namespace veltrano::transfer
