// TMailForm against an SMTP peer (aiosmtpd) on loopback; what arrived is
// parsed with Python's email package, as a mail reader would see it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/process/process.h"
#include "testing/support/loopback_port.h"
#include "testing/support/python_peer.h"
#include "testing/support/temp_dir.h"
#include "transfer/automation_error.h"
#include "transfer/mail_form.h"
#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// Runs parse_mail.py on a stored message and reads the one JSON line it prints, waiting up to 60 s
// for it and 30 s for the exit. A failure to start or read gives an empty object.
QJsonObject ParseMail(const fs::path& eml) {
  process::StartOptions options;
  options.capture_stdout = true;
  const fs::path script = testsupport::SourceDir() / "testing" / "smtppeer" / "parse_mail.py";
  auto child = process::ChildProcess::Start({"/usr/bin/python3", script.string(), eml.string()}, options);
  if (!child.ok()) return {};
  auto line = child->ReadStdoutLine(seconds(60));
  child->Wait(seconds(30));
  return line.ok() ? QJsonDocument::fromJson(QByteArray::fromStdString(*line)).object() : QJsonObject();
}

// The peer's record of the SMTP envelope (MAIL FROM and RCPT TO), stored beside the message.
QJsonObject Envelope(const fs::path& json) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(ReadWholeFile(json))).object();
}

// Lowercase hex, two digits per byte, high nibble first, to compare with the parser's hex of an
// attachment.
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) hex += {kDigits[c >> 4], kDigits[c & 15]};
  return hex;
}

// The log of a delivery in the order the events fire; the texts come from the text library and are
// compared exactly.
const std::vector<std::string> kDeliveredLog = {"Host resovled", "Logged on", "Transaktion started",
                                                "Mail delivered", "Disconnected"};

class MailFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto peer = testsupport::PythonPeer::Start(
        "testing/smtppeer/smtppeer.py", {"--store", store_.path().string(), "--refuse", "refused@example.com"});
    ASSERT_TRUE(peer.ok()) << peer.status().ToString();
    peer_.emplace(std::move(*peer));
    // SmtpPort points Send at this peer's port instead of 25.
    folder_.WriteInternetSection({"SmtpPort=" + std::to_string(peer_->port())});
  }

  TestProgramFolder folder_;
  testsupport::TempDir store_;
  std::optional<testsupport::PythonPeer> peer_;
};

TEST_F(MailFormTest, MessageWithAttachmentArrivesWhole) {
  std::string attachment;
  // 150000 bytes from a fixed formula, starting with a zero byte and not text, so any change to
  // the attachment on the way shows in the hex comparison.
  for (int i = 0; i < 150000; ++i) attachment.push_back(static_cast<char>((i * 131) ^ (i >> 8)));
  WriteWholeFile(folder_ / "rapport.pdf", attachment);
  // The lone dots and the line that starts with a dot must arrive unchanged even though a lone dot
  // ends DATA on the wire; the Danish letters make the charset utf-8.
  const std::string body = "Kære landmand,\n.\n.hidden starts with a dot\nlast line æøå\n";
  TMailForm form(nullptr);
  // The header keeps the display name, while the envelope gets the bare address.
  EXPECT_TRUE(form.Send("127.0.0.1", "herd@farm.dk", "Vet <vet@example.com>", "Rapport æøå uge 12", body,
                        (folder_ / "rapport.pdf").string()));
  EXPECT_EQ(form.log(), kDeliveredLog);

  // The peer numbers the messages it stores, so the first one is 1.eml.
  const QJsonObject mail = ParseMail(store_ / "1.eml");
  ASSERT_FALSE(mail.isEmpty());
  EXPECT_EQ(mail["from"].toString(), QStringLiteral("herd@farm.dk"));
  EXPECT_EQ(mail["to"].toString(), QStringLiteral("Vet <vet@example.com>"));
  EXPECT_EQ(mail["subject"].toString(), QStringLiteral("Rapport æøå uge 12"));
  EXPECT_EQ(mail["mailer"].toString(), QStringLiteral("Veltrano Mail"));
  EXPECT_EQ(mail["charset"].toString(), QStringLiteral("utf-8"));
  EXPECT_EQ(mail["body"].toString().toStdString(), body);
  EXPECT_TRUE(mail["defects"].toArray().isEmpty());
  const QJsonArray attachments = mail["attachments"].toArray();
  ASSERT_EQ(attachments.size(), 1);
  EXPECT_EQ(attachments[0].toObject()["name"].toString(), QStringLiteral("rapport.pdf"));
  EXPECT_EQ(attachments[0].toObject()["hex"].toString().toStdString(), Hex(attachment));
  const QJsonObject envelope = Envelope(store_ / "1.json");
  EXPECT_EQ(envelope["mail_from"].toString(), QStringLiteral("herd@farm.dk"));
  EXPECT_EQ(envelope["rcpt_tos"].toArray().first().toString(), QStringLiteral("vet@example.com"));
  // Every line of the wire ends in CRLF.
  const std::string raw = ReadWholeFile(store_ / "1.eml");
  // at > 0 keeps raw[at - 1] in range when the file starts with a line feed.
  for (size_t at = raw.find('\n'); at != std::string::npos; at = raw.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && raw[at - 1] == '\r') << "bare line feed at " << at;
  }
}

TEST_F(MailFormTest, PlainMessageWithoutAttachment) {
  TMailForm form(nullptr);
  // A name rather than an address, so it goes through resolution.
  EXPECT_TRUE(form.Send("localhost", "a@farm.dk", "b@example.com", "Plain", "Only text.", ""));
  const QJsonObject mail = ParseMail(store_ / "1.eml");
  EXPECT_FALSE(mail["multipart"].toBool());
  EXPECT_TRUE(mail["attachments"].toArray().isEmpty());
  // Text with only ASCII characters gives us-ascii, not utf-8.
  EXPECT_EQ(mail["charset"].toString(), QStringLiteral("us-ascii"));
  EXPECT_EQ(mail["body"].toString(), QStringLiteral("Only text.\n"));
  EXPECT_TRUE(mail["has_date"].toBool());
}

// The peer refuses this recipient with 550, so nothing is stored and "Error" comes between the
// start of the transaction and the disconnect.
TEST_F(MailFormTest, RefusedRecipientIsAnErrorThatSaysSo) {
  TMailForm form(nullptr);
  try {
    form.Send("127.0.0.1", "a@farm.dk", "refused@example.com", "s", "b", "");
    FAIL() << "no error";
  } catch (const AutomationError& error) {
    EXPECT_NE(std::string(error.what()).find("550"), std::string::npos) << error.what();
  }
  EXPECT_EQ(form.log(), (std::vector<std::string>{"Host resovled", "Logged on", "Transaktion started", "Error",
                                                  "Disconnected"}));
  EXPECT_FALSE(fs::exists(store_ / "1.eml"));
}

TEST_F(MailFormTest, ServerThatIsDown) {
  // A free port with no listener, so the connection is refused once the address is known.
  // "Disconnected" never fires because no connection was made.
  const uint16_t closed = testsupport::FreeLoopbackPort();
  folder_.WriteInternetSection({"SmtpPort=" + std::to_string(closed)});
  TMailForm form(nullptr);
  try {
    form.Send("127.0.0.1", "a@farm.dk", "b@example.com", "s", "b", "");
    FAIL() << "no error";
  } catch (const AutomationError& error) {
    EXPECT_NE(std::string(error.what()).find("Cannot connect to the mail server 127.0.0.1 port " + std::to_string(closed)),
              std::string::npos)
        << error.what();
  }
  EXPECT_EQ(form.log(), (std::vector<std::string>{"Host resovled", "Error connecting"}));
}

TEST_F(MailFormTest, HostsThatCannotBeUsed) {
  // ".invalid" never resolves, while "/", "@" and the empty name are turned away by
  // IsPlainHostName before libcurl runs. Both paths log the invalid-host text first.
  for (const std::string server : {"no-such-host.invalid", "127.0.0.1/evil", "user@127.0.0.1", ""}) {
    TMailForm form(nullptr);
    EXPECT_THROW(form.Send(server, "a@farm.dk", "b@example.com", "s", "b", ""), AutomationError) << server;
    ASSERT_FALSE(form.log().empty()) << server;
    EXPECT_EQ(form.log().front(), "Could not resolve host") << server;
  }
}

TEST_F(MailFormTest, IncompleteOrUnsafeHeadersSendNothing) {
  // Empty sender, empty recipient, CRLF in the subject and LF in the sender: each fails
  // CheckMailFields, so no connection is made and the log holds only the header-incomplete text.
  const std::vector<std::vector<std::string>> cases = {
      {"", "b@example.com", "s"},
      {"a@farm.dk", "", "s"},
      {"a@farm.dk", "b@example.com", "Hi\r\nBcc: spy@example.com"},
      {"a@farm.dk\nBcc: spy@example.com", "b@example.com", "s"},
  };
  for (const auto& c : cases) {
    TMailForm form(nullptr);
    EXPECT_FALSE(form.Send("127.0.0.1", c[0], c[1], c[2], "body", ""));
    EXPECT_EQ(form.log(), std::vector<std::string>{"Error"});
  }
  EXPECT_FALSE(fs::exists(store_ / "1.eml"));
  const auto trace = folder_.TraceTexts();
  // The CRLF case leaves its reason in the trace under the method's name.
  EXPECT_NE(std::find(trace.begin(), trace.end(), "TMailForm::Send: the subject holds a line break"), trace.end());
}

TEST_F(MailFormTest, MissingAttachmentIsAnError) {
  TMailForm form(nullptr);
  // The attachment is read when the message source is made, before any connection, so the only
  // event is a failure.
  EXPECT_THROW(form.Send("127.0.0.1", "a@farm.dk", "b@example.com", "s", "b", (folder_ / "none.pdf").string()),
               AutomationError);
  EXPECT_EQ(form.log(), std::vector<std::string>{"Error"});
  const auto trace = folder_.TraceTexts();
  EXPECT_EQ(trace.front(), "TMailForm::TMailForm");
}

// Servers that misbehave on request. The error names what happened, and
// after a failure the client awaits no reply to QUIT: the peer's transcript
// of all the client sent shows where it stopped, and a server that refuses
// and then never answers QUIT, under a StallTimeout of 600 s, lets the call
// end within the minute it is given only when no reply to QUIT is awaited.
// The other cases use a StallTimeout of 5 s, not less, so that a slow
// server's replies before it misbehaves are never taken for a stall; each
// call runs on a thread and is given a minute, far more than one stall and
// less than libcurl's own waits. A server that never answers EHLO, under a
// StallTimeout of 600 s and a connect limit of 5 s, can only be ended by
// the connect limit.
TEST(MisbehavingMailServerTest, ErrorsSayWhatHappenedAndAFailureEndsWithoutQuit) {
  struct Case {
    // Flags passed on to smtppeer.py that choose how it misbehaves.
    std::vector<std::string> peer_args;
    int stall_seconds;
    std::string outcome;
    bool message_stored;
    std::string last_line_sent;  // up to the first space for EHLO, which names this machine
    int connect_seconds = 30;
    // Set only where the events differ from the outcome's usual log.
    std::vector<std::string> log = {};  // empty: the log of the outcome
  };
  // The log of a failure after MAIL FROM went out.
  const std::vector<std::string> failed = {"Host resovled", "Logged on", "Transaktion started", "Error",
                                           "Disconnected"};
  // "--silent-after ehlo" with a 5 s connect limit never sends MAIL FROM, so its log lacks the
  // transaction start. "--silent-after quit" after a delivery still counts as sent. Where the
  // client stops after "." or MAIL FROM, no QUIT went out.
  const Case cases[] = {
      {{"--silent-after", "mail"},
       5,
       "error: The mail server did not reply to MAIL FROM within 5 seconds",
       false,
       "QUIT"},
      {{"--silent-after", "data"}, 5, "error: The mail server did not reply to the message within 5 seconds", true, "."},
      {{"--close-after", "mail"},
       5,
       "error: The mail server closed the connection without replying to MAIL FROM",
       false,
       "MAIL FROM:<a@farm.dk>"},
      {{"--refuse-message", "554 5.7.1 No mail from your farm today"},
       5,
       "error: The mail server refused the message: 554 5.7.1 No mail from your farm today",
       true,
       "."},
      {{"--refuse", "b@example.com", "--silent-after", "quit"},
       600,
       "error: The mail server refused the message: 550 5.1.1 Recipient refused",
       false,
       "QUIT"},
      {{"--silent-after", "quit"}, 5, "sent", true, "QUIT"},
      {{"--mail-reply", "354 Go ahead"},
       5,
       "error: The mail server gave an unexpected reply to MAIL FROM: 354 Go ahead",
       false,
       "QUIT"},
      {{"--long-refusal", "1000000"},
       5,
       "error: The mail server replied to RCPT TO with a line too long to accept",
       false,
       "QUIT"},
      {{"--silent-after", "ehlo"},
       600,
       "error: The mail server did not reply to EHLO within the connect limit of 5 seconds",
       false,
       "EHLO",
       5,
       {"Host resovled", "Logged on", "Error", "Disconnected"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peer_args.front() + " " + c.peer_args.back());
    TestProgramFolder folder;
    testsupport::TempDir store;
    // "--transcript" makes the peer print each line the client sends, read back below.
    std::vector<std::string> args = {"--store", store.path().string(), "--transcript"};
    args.insert(args.end(), c.peer_args.begin(), c.peer_args.end());
    auto peer = testsupport::PythonPeer::Start("testing/smtppeer/smtppeer.py", args);
    ASSERT_TRUE(peer.ok()) << peer.status().ToString();
    folder.WriteInternetSection(
        {"SmtpPort=" + std::to_string(peer->port()), "StallTimeout=" + std::to_string(c.stall_seconds)});
    TMailForm form(nullptr);
    form.set_connect_limit(seconds(c.connect_seconds));
    // Runs Send on its own thread so that a client still waiting on the server fails the assertion
    // at 60 s instead of stalling the test.
    auto sent = std::async(std::launch::async, [&form]() -> std::string {
      try {
        return form.Send("127.0.0.1", "a@farm.dk", "b@example.com", "s", "b", "") ? "sent" : "failed";
      } catch (const AutomationError& error) {
        return std::string("error: ") + error.what();
      }
    });
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "still waiting on the server";
    EXPECT_EQ(sent.get(), c.outcome);
    // An explicit log wins; otherwise the outcome picks the delivered or the failed log.
    if (!c.log.empty()) {
      EXPECT_EQ(form.log(), c.log);
    } else if (c.outcome == "sent") {
      EXPECT_EQ(form.log(), kDeliveredLog);
    } else {
      EXPECT_EQ(form.log(), failed);
    }
    EXPECT_EQ(fs::exists(store / "1.eml"), c.message_stored);

    std::vector<std::string> client_lines;
    // Reads the peer's output up to "CLOSED", keeping only the lines prefixed "C: ", which are
    // those the client sent.
    for (auto line = peer->ReadLine(seconds(60)); line.ok() && *line != "CLOSED"; line = peer->ReadLine(seconds(60))) {
      if (line->rfind("C: ", 0) == 0) client_lines.push_back(line->substr(3));
    }
    ASSERT_FALSE(client_lines.empty()) << "the peer saw the connection close";
    const std::string last = client_lines.back();
    // EHLO is cut to its verb because its argument names this machine.
    EXPECT_EQ(last.rfind("EHLO ", 0) == 0 ? "EHLO" : last, c.last_line_sent) << "what the client said last";
  }
}

}  // namespace
}  // namespace veltrano::transfer
