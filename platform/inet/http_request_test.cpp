/*
 * Tests PerformHttp end to end against a Python helper server that each test starts on loopback,
 * with output in a fresh per-test folder. The plain HTTP cases cover streaming a large body to a
 * file, the headers sent, POST bodies from file and memory, status codes, basic auth, a refused
 * connection, cancelling through the progress callback, a stall, a failing sink and a proxy with a
 * login. The HTTPS suite shares one test CA built before its tests and checks which certificate
 * chains the TLS options accept.
 */
#include "platform/inet/http_request.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/support/file_text.h"
#include "testing/support/python_peer.h"
#include "testing/httppeer/test_ca.h"

namespace veltrano::inet {
namespace {

namespace fs = std::filesystem;

fs::path OutputDir() {
  const char* out = std::getenv("VELTRANO_TEST_OUTPUT");
  // Falls back to an inet_test folder under the system temp folder when VELTRANO_TEST_OUTPUT is
  // unset.
  return out != nullptr ? fs::path(out) : fs::temp_directory_path() / "inet_test";
}

// One httppeer.py process on loopback, stopped when the object goes.
class Peer {
 public:
  // A peer that fails to start records a test failure and leaves peer_ empty, so port() returns 0
  // and the test goes on with URLs on port 0.
  explicit Peer(const std::vector<std::string>& args) {
    Result<testsupport::PythonPeer> peer = testsupport::PythonPeer::Start("testing/httppeer/httppeer.py", args);
    if (!peer.ok()) {
      ADD_FAILURE() << "peer did not start: " << peer.status().ToString();
      return;
    }
    peer_.emplace(std::move(peer).value());
  }
  int port() const { return peer_ ? peer_->port() : 0; }
  std::string Url(const std::string& scheme, const std::string& host, const std::string& path) const {
    return scheme + "://" + host + ":" + std::to_string(port()) + path;
  }

 private:
  std::optional<testsupport::PythonPeer> peer_;
};

class HttpRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = OutputDir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    // The root subfolder is what peers started with --root serve files from.
    fs::create_directories(dir_ / "root");
  }
  fs::path dir_;
};

TEST_F(HttpRequestTest, GetStreamsBodyToFileAndSendsHeaders) {
  std::string content(300000, '\0');
  // 300000 bytes of i*7 cut to a byte; as 7 is odd, every value from 0 to 255 appears, NUL
  // included, so any text handling of the body would show.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
  testsupport::WriteFileBytes(dir_ / "root" / "data.bin", content);
  Peer peer({"--root", (dir_ / "root").string(), "--log", (dir_ / "log.jsonl").string()});

  HttpRequest request;
  request.url = peer.Url("http", "127.0.0.1", "/files/data.bin");
  request.user_agent = "Mozilla/3.0 (compatible; Indy Library)";
  request.headers = {"Accept: text/html, */*"};
  std::vector<TransferProgress> seen;
  HttpReply reply;
  {
    // The sink lives in its own scope so the file is closed before it is read back.
    FileSink sink(dir_ / "got.bin");
    ASSERT_TRUE(sink.status().ok());
    reply = PerformHttp(request, sink, [&](const TransferProgress& p) {
      seen.push_back(p);
      return true;
    });
  }
  ASSERT_TRUE(reply.status.ok()) << reply.status.ToString();
  EXPECT_TRUE(reply.Succeeded());
  EXPECT_EQ(reply.code, 200);
  // The helper answers with HTTP/1.0, which the status line keeps verbatim.
  EXPECT_EQ(reply.status_line, "HTTP/1.0 200 OK");
  EXPECT_EQ(reply.body_bytes, content.size());
  EXPECT_EQ(testsupport::ReadFileBytes(dir_ / "got.bin"), content);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().received, content.size());
  // receive_total is set only when the reply announced its length, so this also checks the peer
  // sent one.
  EXPECT_EQ(seen.back().receive_total, content.size());
  EXPECT_TRUE(seen.back().connected);

  // The helper logs each request's headers as JSON lines, letting the test check what was actually
  // sent.
  std::string log = testsupport::ReadFileBytes(dir_ / "log.jsonl");
  EXPECT_NE(log.find("\"User-Agent\": \"Mozilla/3.0 (compatible; Indy Library)\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"Accept\": \"text/html, */*\""), std::string::npos) << log;
}

TEST_F(HttpRequestTest, PostSendsFileOrMemoryBodyWithContentType) {
  Peer peer({"--log", (dir_ / "log.jsonl").string()});
  // CRLF and percent escapes in the body check that it is sent byte for byte.
  testsupport::WriteFileBytes(dir_ / "send.txt", "a=1&b=%C3%A6\r\nline two");

  HttpRequest from_file;
  from_file.method = HttpMethod::kPost;
  from_file.url = peer.Url("http", "127.0.0.1", "/echo");
  from_file.body_file = dir_ / "send.txt";
  {
    FileSink sink(dir_ / "reply1.txt");
    HttpReply reply = PerformHttp(from_file, sink);
    ASSERT_TRUE(reply.Succeeded()) << reply.status.ToString() << " " << reply.status_line;
  }
  // The /echo path returns the request body, so the reply file equals what was sent.
  EXPECT_EQ(testsupport::ReadFileBytes(dir_ / "reply1.txt"), "a=1&b=%C3%A6\r\nline two");

  // Keeps URL and method; dropping body_file makes body the source.
  HttpRequest from_memory = from_file;
  from_memory.body_file.reset();
  from_memory.body = "--AaB03x\r\nbody\r\n--AaB03x--\r\n";
  from_memory.content_type = "multipart/form-data; boundary=AaB03x";
  {
    FileSink sink(dir_ / "reply2.txt");
    HttpReply reply = PerformHttp(from_memory, sink);
    ASSERT_TRUE(reply.Succeeded()) << reply.status.ToString();
  }
  EXPECT_EQ(testsupport::ReadFileBytes(dir_ / "reply2.txt"), from_memory.body);

  std::string log = testsupport::ReadFileBytes(dir_ / "log.jsonl");
  // The first POST had no content_type, so the default form type must have been sent.
  EXPECT_NE(log.find("\"Content-Type\": \"application/x-www-form-urlencoded\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"Content-Type\": \"multipart/form-data; boundary=AaB03x\""), std::string::npos) << log;
  // No 100-continue expectation reached the server, as the empty Expect header removes it.
  EXPECT_EQ(log.find("100-continue"), std::string::npos) << log;
}

TEST_F(HttpRequestTest, PostOfMissingFileSendsNothing) {
  HttpRequest request;
  request.method = HttpMethod::kPost;
  // Port 9 is never contacted: the missing body file fails the call before libcurl runs.
  request.url = "http://127.0.0.1:9/echo";
  request.body_file = dir_ / "missing.txt";
  NullSink sink;
  HttpReply reply = PerformHttp(request, sink);
  EXPECT_EQ(reply.status.kind(), StatusKind::kIoError);
  EXPECT_EQ(reply.code, 0);
}

TEST_F(HttpRequestTest, StatusCodesAndBasicAuthentication) {
  Peer peer({"--user", "farmer", "--password", "p&ss#1"});
  struct Case {
    std::string path;
    std::optional<BasicAuth> auth;
    long code;
    std::string status_line;
  };
  // Error codes still count as a whole reply with an ok status; a wrong password and a missing
  // login both get 401.
  const std::vector<Case> cases = {
      {"/status/404", std::nullopt, 404, "HTTP/1.0 404 Not Found"},
      {"/status/500", std::nullopt, 500, "HTTP/1.0 500 Internal Server Error"},
      {"/auth/status/200", BasicAuth{"farmer", "p&ss#1"}, 200, "HTTP/1.0 200 OK"},
      {"/auth/status/200", BasicAuth{"farmer", "wrong"}, 401, "HTTP/1.0 401 Unauthorized"},
      {"/auth/status/200", std::nullopt, 401, "HTTP/1.0 401 Unauthorized"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.status_line);
    HttpRequest request;
    request.url = peer.Url("http", "127.0.0.1", c.path);
    request.basic_auth = c.auth;
    NullSink sink;
    HttpReply reply = PerformHttp(request, sink);
    EXPECT_TRUE(reply.status.ok()) << reply.status.ToString();
    EXPECT_EQ(reply.code, c.code);
    EXPECT_EQ(reply.status_line, c.status_line);
    // Succeeded is true only for the 200 case in this table.
    EXPECT_EQ(reply.Succeeded(), c.code == 200);
  }
}

TEST_F(HttpRequestTest, RefusedConnectionHasNoStatusLine) {
  HttpRequest request;
  {
    // The peer lives only in this block, so by the time of the request its port is closed and the
    // connection is refused.
    Peer peer({});
    request.url = peer.Url("http", "127.0.0.1", "/status/200");
  }  // the peer is gone: its port refuses
  NullSink sink;
  HttpReply reply = PerformHttp(request, sink);
  // A refused connect maps through CURLE_COULDNT_CONNECT to kUnavailable.
  EXPECT_EQ(reply.status.kind(), StatusKind::kUnavailable) << reply.status.ToString();
  EXPECT_EQ(reply.code, 0);
  EXPECT_EQ(reply.status_line, "");
}

TEST_F(HttpRequestTest, ProgressCallbackAborts) {
  Peer peer({});
  HttpRequest request;
  // A 50,000,000-byte reply, large enough that an early stop shows in body_bytes.
  request.url = peer.Url("http", "127.0.0.1", "/size/50000000");
  FileSink sink(dir_ / "big.bin");
  // The callback agrees only while nothing has been received, so the transfer stops soon after the
  // first body bytes.
  HttpReply reply = PerformHttp(request, sink, [](const TransferProgress& p) { return p.received == 0; });
  EXPECT_EQ(reply.status.kind(), StatusKind::kCancelled) << reply.status.ToString();
  EXPECT_LT(reply.body_bytes, 50000000u);
}

TEST_F(HttpRequestTest, APeerGoneSilentMidTransferEndsTheTransfer) {
  Peer peer({});
  HttpRequest request;
  // The helper sends 200000 body bytes and then goes silent with the connection still open.
  request.url = peer.Url("http", "127.0.0.1", "/stall/200000");
  // Long enough that a slow peer's pauses while it sends the first part are
  // never taken for the stall.
  request.stall_timeout = std::chrono::seconds(5);
  FileSink sink(dir_ / "part.bin");
  HttpReply reply = PerformHttp(request, sink);
  // The low-speed limit ends the call as kTimedOut after 5 s without data.
  EXPECT_EQ(reply.status.kind(), StatusKind::kTimedOut) << reply.status.ToString();
  // The status line arrived before the stall, so code and body count are kept although the
  // transfer failed.
  EXPECT_EQ(reply.code, 200);
  EXPECT_EQ(reply.body_bytes, 200000u);
  // Succeeded is false despite the 200, because status is not ok.
  EXPECT_FALSE(reply.Succeeded());
}

// Refuses every write, as a full disk would.
class FailingSink : public ByteSink {
 public:
  Status Write(std::string_view) override { return Status::IoError("disk full"); }
};

TEST_F(HttpRequestTest, SinkFailureEndsTransferWithItsStatus) {
  Peer peer({});
  HttpRequest request;
  request.url = peer.Url("http", "127.0.0.1", "/size/100000");
  FailingSink sink;
  HttpReply reply = PerformHttp(request, sink);
  EXPECT_EQ(reply.status.kind(), StatusKind::kIoError);
  // The sink's own message replaces libcurl's write-error text.
  EXPECT_EQ(reply.status.message(), "disk full");
  // Headers, and with them the code, arrived before the first body write failed.
  EXPECT_EQ(reply.code, 200);
}

TEST_F(HttpRequestTest, ProxyCarriesRequestAndLogin) {
  Peer proxy({"--proxy-user", "px", "--proxy-password", "pw", "--log", (dir_ / "log.jsonl").string()});
  HttpRequest request;
  // The .invalid name never resolves, so the request can only work if the proxy carries it.
  request.url = "http://settlements.invalid/status/200";
  request.proxy.host = "127.0.0.1";
  request.proxy.port = proxy.port();
  NullSink sink;
  // Without a login the proxy answers 407, which comes back as an ordinary reply code.
  EXPECT_EQ(PerformHttp(request, sink).code, 407);
  request.proxy.user = "px";
  request.proxy.password = "pw";
  HttpReply reply = PerformHttp(request, sink);
  EXPECT_EQ(reply.code, 200) << reply.status.ToString();
  // The proxy log shows the full URL as request path, the absolute form a client uses towards a
  // proxy.
  EXPECT_NE(testsupport::ReadFileBytes(dir_ / "log.jsonl").find("\"GET\", \"path\": \"http://settlements.invalid/status/200\""),
            std::string::npos);
}

// TLS: one CA for the whole suite, made once with openssl.
class HttpsTest : public HttpRequestTest {
 protected:
  static void SetUpTestSuite() {
    // One CA, written under the output folder, serves every HTTPS test.
    Result<testing::TestCa> ca = testing::TestCa::Create(OutputDir() / "ca");
    // A failed ASSERT here returns early and leaves ca_ null; each test then stops at its own
    // ASSERT_NE check.
    ASSERT_TRUE(ca.ok()) << ca.status().ToString();
    // Kept in a static pointer for the suite's lifetime and freed in TearDownTestSuite.
    ca_ = new testing::TestCa(std::move(ca).value());
  }
  static void TearDownTestSuite() {
    delete ca_;
    ca_ = nullptr;
  }

  // Starts a TLS peer with the given chain and key and requests /status/200 under the given host
  // name, passing extra_ca and max_depth through the TLS options.
  HttpReply Get(const testing::ServerCertificate& cert, const std::string& host, std::string extra_ca,
                int max_depth = 2) {
    Peer peer({"--cert", cert.chain.string(), "--key", cert.key.string()});
    HttpRequest request;
    request.url = peer.Url("https", host, "/status/200");
    request.tls.extra_ca_file = std::move(extra_ca);
    request.tls.max_chain_depth = max_depth;
    NullSink sink;
    return PerformHttp(request, sink);
  }

  static testing::TestCa* ca_;
};
testing::TestCa* HttpsTest::ca_ = nullptr;

TEST_F(HttpsTest, ChainsUpToTwoIntermediatesAreTrusted) {
  ASSERT_NE(ca_, nullptr);
  // Zero, one and two intermediates between root and server all fit the depth of 2 that Get uses
  // by default.
  for (int intermediates : {0, 1, 2}) {
    SCOPED_TRACE(intermediates);
    Result<testing::ServerCertificate> cert =
        ca_->IssueServer("ok" + std::to_string(intermediates), "localhost", intermediates);
    ASSERT_TRUE(cert.ok()) << cert.status().ToString();
    HttpReply reply = Get(*cert, "localhost", ca_->root().string());
    EXPECT_TRUE(reply.Succeeded()) << reply.status.ToString();
  }
}

TEST_F(HttpsTest, RefusedCertificates) {
  ASSERT_NE(ca_, nullptr);
  Result<testing::ServerCertificate> good = ca_->IssueServer("good", "localhost", 1);
  Result<testing::ServerCertificate> too_deep = ca_->IssueServer("deep", "localhost", 3);
  Result<testing::ServerCertificate> other_host = ca_->IssueServer("other", "otherhost.test", 0);
  // A certificate for the right host that the test root did not issue.
  Result<testing::ServerCertificate> self_signed = ca_->SelfSigned("self", "localhost");
  ASSERT_TRUE(good.ok() && too_deep.ok() && other_host.ok() && self_signed.ok());

  struct Case {
    const char* what;
    testing::ServerCertificate cert;
    std::string extra_ca;
  };
  // Each case breaks one thing: no trusted root, a chain too deep, the wrong host name, or a
  // certificate outside the CA's chain.
  const std::vector<Case> cases = {
      {"root not trusted", *good, ""},
      {"chain deeper than two intermediates", *too_deep, ca_->root().string()},
      {"certificate for another host", *other_host, ca_->root().string()},
      {"self-signed", *self_signed, ca_->root().string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpReply reply = Get(c.cert, "localhost", c.extra_ca);
    // TLS failures fall into CurlStatus's default branch, and no HTTP reply was ever seen.
    EXPECT_EQ(reply.status.kind(), StatusKind::kProtocolError) << reply.status.ToString();
    EXPECT_EQ(reply.code, 0);
    EXPECT_EQ(reply.status_line, "");
  }
  // The deep chain itself is sound: it is the depth limit that refuses it.
  EXPECT_TRUE(Get(*too_deep, "localhost", ca_->root().string(), 3).Succeeded());
}

TEST_F(HttpsTest, MissingExtraCaFileFails) {
  ASSERT_NE(ca_, nullptr);
  Result<testing::ServerCertificate> cert = ca_->IssueServer("plain", "localhost", 0);
  ASSERT_TRUE(cert.ok());
  // An extra CA path that does not exist must fail the request; which kind of failure is left
  // open.
  HttpReply reply = Get(*cert, "localhost", (dir_ / "no-such-ca.pem").string());
  EXPECT_FALSE(reply.status.ok());
  EXPECT_EQ(reply.code, 0);
}

}  // namespace
}  // namespace veltrano::inet
