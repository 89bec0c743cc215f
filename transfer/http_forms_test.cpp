// The web transfers against Python's http.server (testing/httppeer) on
// loopback, with certificates made by openssl for the HTTPS cases.
#include "transfer/http_forms.h"

#include <gtest/gtest.h>

#include "testing/httppeer/test_ca.h"
#include "testing/support/python_peer.h"
#include "transfer/automation_error.h"
#include "transfer/hent_sprog.h"
#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

// Runs the Python peer for one test. If it fails to start, the failure is recorded and Url falls
// back to port 0, so the test goes on and its transfers fail instead of crashing.
class Peer {
 public:
  explicit Peer(const std::vector<std::string>& args) {
    auto peer = testsupport::PythonPeer::Start("testing/httppeer/httppeer.py", args);
    if (!peer.ok()) {
      ADD_FAILURE() << "peer did not start: " << peer.status().ToString();
      return;
    }
    peer_.emplace(std::move(*peer));
  }
  std::string Url(const std::string& scheme, const std::string& host, const std::string& path) const {
    return scheme + "://" + host + ":" + std::to_string(peer_ ? peer_->port() : 0) + path;
  }

 private:
  std::optional<testsupport::PythonPeer> peer_;
};

class HttpFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The English texts are chosen so that message texts such as "Error" match.
    SharedHentSprog().setSprog("GB");
    std::filesystem::create_directories(folder_ / "www");
    // The peer serves this file under the /files/ path.
    WriteWholeFile(folder_ / "www" / "page.txt", "page body\n");
  }
  std::vector<std::string> Args() const {
    // The peer serves from www and logs each request to requests.log. Requests reads that log back
    // whole, so later checks also see earlier requests.
    return {"--root", (folder_ / "www").string(), "--log", (folder_ / "requests.log").string()};
  }
  std::string Requests() const { return ReadWholeFile(folder_ / "requests.log"); }

  TestProgramFolder folder_;
  RecordingMessageHost boxes_;
};

TEST_F(HttpFormsTest, PlainDownloadWithHeadersAndBasicAuth) {
  Peer peer(Args());
  const std::string target = (folder_ / "out.txt").string();
  // No view is passed, so progress goes nowhere; the same form is reused for several calls.
  THttpForm form(nullptr);
  EXPECT_EQ(form.Download(peer.Url("http", "127.0.0.1", "/files/page.txt"), target, "", "", true), 200);
  EXPECT_EQ(ReadWholeFile(target), "page body\n");
  const std::string requests = Requests();
  EXPECT_NE(requests.find("\"Accept\": \"text/html, */*\""), std::string::npos) << requests;
  EXPECT_NE(requests.find("\"User-Agent\": \"Mozilla/3.0 (compatible; Indy Library)\""), std::string::npos);
  // Without a user no Authorization header is sent.
  EXPECT_EQ(requests.find("Authorization"), std::string::npos);

  EXPECT_EQ(form.Download(peer.Url("http", "127.0.0.1", "/auth/files/page.txt"), target, "user", "secret", false), 200);
  // The first GET had no Authorization header, so a match here can only come from the second GET
  // with its login.
  EXPECT_NE(Requests().find("\"Authorization\": \"Basic dXNlcjpzZWNyZXQ=\""), std::string::npos);
}

TEST_F(HttpFormsTest, PlainDownloadFailuresLeaveTheStatusLine) {
  Peer peer(Args());
  const std::string target = (folder_ / "out.txt").string();
  THttpForm form(nullptr);
  struct Case {
    std::string path;
    std::string user, password;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"/status/404", "", "", " 404 "},
      {"/status/500", "", "", " 500 "},
      {"/auth/files/page.txt", "user", "wrong", " 401 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Writing "old" first shows that a failure replaces the file's content.
    WriteWholeFile(target, "old");
    EXPECT_EQ(form.Download(peer.Url("http", "127.0.0.1", c.path), target, c.user, c.password, true), 0);
    const std::string text = ReadWholeFile(target);
    // The file must start with the status line, hold the code with a space on each side and end in
    // CRLF.
    EXPECT_EQ(text.rfind("HTTP/1.", 0), 0u) << text;
    EXPECT_NE(text.find(c.code), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  }
  // No reply at all: an empty line.
  EXPECT_EQ(form.Download("http://127.0.0.1:1/x", target, "", "", true), 0);
  // With no connection there is no status line, only the line end.
  EXPECT_EQ(ReadWholeFile(target), "\r\n");
}

TEST_F(HttpFormsTest, APeerGoneSilentMidTransferFailsTheCall) {
  Peer peer(Args());
  // Long enough that a slow peer's pauses before its first part are never
  // taken for the stall.
  folder_.WriteInternetSection({"StallTimeout=5"});
  // StallTimeout is read at construction, so the section must be written before the form is made.
  THttpForm form(nullptr);
  const std::string target = (folder_ / "out.txt").string();
  WriteWholeFile(target, "old");
  EXPECT_EQ(form.Download(peer.Url("http", "127.0.0.1", "/stall/300000"), target, "", "", true), 0);
  // Only the status line is left, as with the other failures; nothing after it is kept.
  EXPECT_EQ(ReadWholeFile(target), "HTTP/1.0 200 OK\r\n");
  // No leftover file with ".veltftp-" in its name may remain in the program folder after the
  // failed download.
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".veltftp-"), std::string::npos) << entry.path();
  }

  const std::string send = (folder_ / "send.dat").string();
  WriteWholeFile(send, "field=1");
  EXPECT_EQ(form.Post(peer.Url("http", "127.0.0.1", "/stall/1000"), send, "", false, true, target), 0);
  // Unlike a failed GET, a failed POST keeps in the result file the reply bytes that arrived
  // before the stall.
  EXPECT_EQ(ReadWholeFile(target), std::string(1000, 'x'));
  const auto trace = folder_.TraceTexts();
  // The stall is traced under the same prefix as a status failure.
  EXPECT_EQ(trace.back().rfind("HTTP POST EIdException: ", 0), 0u) << trace.back();
}

TEST_F(HttpFormsTest, PlainPostSendsTheFileAsItIs) {
  Peer peer(Args());
  const std::string send = (folder_ / "send.dat").string();
  const std::string result = (folder_ / "result.dat").string();
  WriteWholeFile(send, "--AaB03x\r\nfield=1\r\n--AaB03x--\r\n");
  THttpForm form(nullptr);
  EXPECT_EQ(form.Post(peer.Url("http", "127.0.0.1", "/echo"), send, "", false, true, result), 200);
  EXPECT_EQ(ReadWholeFile(result), ReadWholeFile(send));
  // With mime_encoded false and an empty content type, the form type is sent; the body goes out
  // unchanged even though it looks multipart.
  EXPECT_NE(Requests().find("\"Content-Type\": \"application/x-www-form-urlencoded\""), std::string::npos);
  EXPECT_EQ(form.Post(peer.Url("http", "127.0.0.1", "/echo"), send, "", true, true, result), 200);
  // With mime_encoded true, the multipart type with its fixed AaB03x boundary is sent instead.
  EXPECT_NE(Requests().find("\"Content-Type\": \"multipart/form-data; boundary=AaB03x\""), std::string::npos);

  EXPECT_EQ(form.Post(peer.Url("http", "127.0.0.1", "/status/500"), send, "", false, true, result), 0);
  // The error reply's body is still written to the result file while the call returns 0.
  EXPECT_EQ(ReadWholeFile(result), "status 500\n");
  const auto trace = folder_.TraceTexts();
  EXPECT_EQ(trace.back().rfind("HTTP POST EIdException: ", 0), 0u) << trace.back();

  // A send file that does not exist raises an exception instead of returning 0.
  EXPECT_THROW(form.Post(peer.Url("http", "127.0.0.1", "/echo"), (folder_ / "none").string(), "", false, true, result),
               AutomationError);
}

class HttpsFormsTest : public HttpFormsTest {
 protected:
  void SetUp() override {
    HttpFormsTest::SetUp();
    // Each test gets a fresh CA; its root goes into CaFile so that THttpSForm trusts the server
    // certificates it issues.
    auto ca = testing::TestCa::Create(folder_ / "ca");
    ASSERT_TRUE(ca.ok()) << ca.status().ToString();
    ca_.emplace(std::move(*ca));
    folder_.WriteInternetSection({"CaFile=" + ca_->root().string()});
  }
  std::vector<std::string> TlsArgs(const testing::ServerCertificate& cert) const {
    auto args = Args();
    // The peer serves TLS with the issued chain and its key.
    args.insert(args.end(), {"--cert", cert.chain.string(), "--key", cert.key.string()});
    return args;
  }
  std::optional<testing::TestCa> ca_;
};

TEST_F(HttpsFormsTest, ChainWithinDepthTwoIsTrusted) {
  // Chains with one and with two intermediates must both be accepted.
  for (int intermediates : {1, 2}) {
    SCOPED_TRACE(intermediates);
    // Issued for localhost, which matches the host in the URL.
    auto cert = ca_->IssueServer("server" + std::to_string(intermediates), "localhost", intermediates);
    ASSERT_TRUE(cert.ok()) << cert.status().ToString();
    Peer peer(TlsArgs(*cert));
    THttpSForm form(nullptr);
    const std::string target = (folder_ / "s.txt").string();
    EXPECT_TRUE(form.Download(peer.Url("https", "localhost", "/files/page.txt"), target, true));
    EXPECT_EQ(ReadWholeFile(target), "page body\n");
  }
  // A trusted chain shows no message box.
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(HttpsFormsTest, RefusedCertificatesFailWithAMessage) {
  // Three intermediates, a self-signed certificate and a certificate for another host name must
  // each be refused.
  auto deep = ca_->IssueServer("deep", "localhost", 3);
  auto self = ca_->SelfSigned("self", "localhost");
  auto other = ca_->IssueServer("other", "other.example", 1);
  ASSERT_TRUE(deep.ok() && self.ok() && other.ok());
  for (const auto* cert : {&*deep, &*self, &*other}) {
    SCOPED_TRACE(cert->chain.string());
    Peer peer(TlsArgs(*cert));
    boxes_.boxes.clear();
    THttpSForm form(nullptr);
    EXPECT_FALSE(form.Download(peer.Url("https", "localhost", "/files/page.txt"), (folder_ / "s.txt").string(), true));
    // Each refusal shows exactly one box with the text "Error".
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, "Error");
  }
  // The path never appears in the log, so each refusal happens before any request is sent.
  EXPECT_EQ(Requests().find("/files/page.txt"), std::string::npos) << "a request got through";
}

TEST_F(HttpsFormsTest, SecurePostsWithContentTypeAndLogin) {
  auto cert = ca_->IssueServer("post", "localhost", 1);
  ASSERT_TRUE(cert.ok());
  Peer peer(TlsArgs(*cert));
  const std::string send = (folder_ / "send.xml").string();
  const std::string result = (folder_ / "result.xml").string();
  WriteWholeFile(send, "<a>1</a>");
  THttpSForm form(nullptr);
  // An empty content type falls back to the form type.
  EXPECT_TRUE(form.Post(peer.Url("https", "localhost", "/echo"), send, "", "", "", false, true, result));
  EXPECT_NE(Requests().find("\"Content-Type\": \"application/x-www-form-urlencoded\""), std::string::npos);
  // A given content type is sent as it is, and the login lets the /auth/ path answer.
  EXPECT_TRUE(form.Post(peer.Url("https", "localhost", "/auth/echo"), send, "user", "secret", "text/xml", false, true,
                        result));
  EXPECT_EQ(ReadWholeFile(result), "<a>1</a>");
  EXPECT_NE(Requests().find("\"Content-Type\": \"text/xml\""), std::string::npos);
  EXPECT_TRUE(boxes_.boxes.empty());

  EXPECT_FALSE(form.Post(peer.Url("https", "localhost", "/status/500"), send, "", "", "", false, true, result));
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_NE(boxes_.boxes[0].text.find("500"), std::string::npos);
  // The box for the 500 reply names the code and has an empty caption, and the error body still
  // reaches the result file.
  EXPECT_EQ(boxes_.boxes[0].caption, "");
  EXPECT_EQ(ReadWholeFile(result), "status 500\n");
}

}  // namespace
}  // namespace veltrano::transfer
