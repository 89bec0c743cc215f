// The FTP session against a real FTP server (pyftpdlib) on loopback.
#include "transfer/ftp_session.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "testing/support/python_peer.h"
#include "transfer/automation_error.h"
#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

// Hidden temporary files of downloads left in `folder`.
size_t TemporaryFilesIn(const std::filesystem::path& folder) {
  // Counts entries whose name contains ".veltftp-"; directory_iterator does not descend, so only
  // files directly in `folder` count.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".veltftp-") != std::string::npos) ++files;
  }
  return files;
}

// Each test gets a fresh program folder and a served root holding "sub"; the peer writes the
// commands it receives to "transcript" in the program folder, so tests can check what went over
// the wire.
class FtpSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Made before the peer starts, so ChDir("sub") and uploads into sub work in every test.
    std::filesystem::create_directories(root_.path() / "sub");
    auto peer = testsupport::PythonPeer::Start(
        "testing/ftppeer/ftppeer.py",
        {"--root", root_.path().string(), "--log", (folder_ / "transcript").string()});
    // An ASSERT failing in SetUp stops the test before peer_ or server_ is used.
    ASSERT_TRUE(peer.ok()) << peer.status().ToString();
    peer_.emplace(std::move(*peer));
    // Loopback plus the peer's port, in the "host:port" form Connect parses.
    server_ = "127.0.0.1:" + std::to_string(peer_->port());
  }

  // Read fresh on each call, since Connect empties the file and each operation appends to it.
  std::vector<std::string> SessionLog() const { return ReadLines(folder_ / "ftp.log"); }

  // A Get of `remote` that fails with `error_line` in the session log leaves
  // the local file as it was and no temporary file.
  void ExpectFailedGetKeepsTheLocalFile(FtpSession& session, const std::string& remote, const char* error_line) {
    // The local file holds known content before the Get, so the test can tell whether a failed
    // download touched it.
    WriteWholeFile(folder_ / "keep.dat", "precious");
    EXPECT_FALSE(session.Get((folder_ / "keep.dat").string(), remote));
    EXPECT_EQ(ReadWholeFile(folder_ / "keep.dat"), "precious");
    const std::vector<std::string> log = SessionLog();
    // The error name and then "Error" must be the last two lines; the size check keeps the
    // indexing below valid.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], error_line);
    EXPECT_EQ(log.back(), "Error");
    EXPECT_EQ(TemporaryFilesIn(folder_.path()), 0u);
  }
  std::string Transcript() const { return ReadWholeFile(folder_ / "transcript"); }

  TestProgramFolder folder_;
  testsupport::TempDir root_;
  std::optional<testsupport::PythonPeer> peer_;
  std::string server_;
};

TEST_F(FtpSessionTest, GoodAndBadLogins) {
  FtpSession session(nullptr);
  // With a wrong password the log still starts with the connect steps, and its last line carries
  // the server's 530 reply.
  EXPECT_FALSE(session.Connect(server_, "user", "wrong"));
  std::vector<std::string> log = SessionLog();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0], "Connecting");
  EXPECT_EQ(log[1], "Resolving hostname 127.0.0.1.");
  EXPECT_EQ(log[2], "Connecting to 127.0.0.1.");
  EXPECT_NE(log.back().find("530"), std::string::npos) << log.back();

  EXPECT_TRUE(session.Connect(server_, "user", "secret"));
  log = SessionLog();  // a new Connect starts an emptied log
  EXPECT_EQ(log, (std::vector<std::string>{"Connecting", "Resolving hostname 127.0.0.1.",
                                           "Connecting to 127.0.0.1.", "Connected."}));
  EXPECT_TRUE(session.Disconnect());
  // The server writes its transcript line after answering: wait for it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Transcript().find("QUIT") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(Transcript().find("QUIT"), std::string::npos);
}

TEST_F(FtpSessionTest, PutGetListExistsRemoveActiveAndPassive) {
  // The whole round runs with FtpPassive=0 and with 1; the transcript must then show only EPRT or
  // only EPSV.
  for (const char* passive : {"0", "1"}) {
    SCOPED_TRACE(passive);
    folder_.WriteInternetSection({std::string("FtpPassive=") + passive});
    std::filesystem::remove(folder_ / "transcript");
    FtpSession session(nullptr);
    EXPECT_EQ(session.passive(), std::string(passive) == "1");
    ASSERT_TRUE(session.Connect(server_, "user", "secret"));
    // The length is passed explicitly, so the embedded NUL stays in the data; CR LF, NUL and 0xff
    // would be altered by any text-mode handling.
    const std::string bytes = std::string("line 1\r\nbinary \0\xff end", 22);
    WriteWholeFile(folder_ / "up.dat", bytes);
    EXPECT_TRUE(session.Put((folder_ / "up.dat").string(), "Remote.dat"));
    EXPECT_EQ(ReadWholeFile(root_ / "Remote.dat"), bytes);

    // Exists consults only the listing cached by the last List, so before a List it is false even
    // for a file just uploaded.
    EXPECT_FALSE(session.Exists("Remote.dat"));  // nothing listed yet in this session
    EXPECT_TRUE(session.List());
    ASSERT_FALSE(session.listing().empty());
    // The match ignores case: "remote.DAT" finds "Remote.dat".
    EXPECT_TRUE(session.Exists("remote.DAT"));
    EXPECT_FALSE(session.Exists("missing.dat"));

    EXPECT_TRUE(session.Get((folder_ / "down.dat").string(), "Remote.dat"));
    EXPECT_EQ(ReadWholeFile(folder_ / "down.dat"), bytes);
    EXPECT_TRUE(session.Remove("Remote.dat"));
    EXPECT_FALSE(std::filesystem::exists(root_ / "Remote.dat"));
    EXPECT_TRUE(session.Disconnect());

    const std::string transcript = Transcript();
    if (std::string(passive) == "1") {
      EXPECT_NE(transcript.find("EPSV"), std::string::npos) << transcript;
      EXPECT_EQ(transcript.find("EPRT"), std::string::npos) << transcript;
    } else {
      EXPECT_NE(transcript.find("EPRT"), std::string::npos) << transcript;
      EXPECT_EQ(transcript.find("EPSV"), std::string::npos) << transcript;
    }
    // Each operation must have reached the server as its own command.
    for (const char* command : {"STOR", "LIST", "RETR", "DELE"}) {
      EXPECT_NE(transcript.find(command), std::string::npos) << command;
    }
  }
}

TEST_F(FtpSessionTest, SessionLogLinesOfOperations) {
  FtpSession session(nullptr);
  ASSERT_TRUE(session.Connect(server_, "user", "secret"));
  WriteWholeFile(folder_ / "a.txt", "abc");
  const std::string local = (folder_ / "a.txt").string();
  EXPECT_TRUE(session.Put(local, "a.txt"));
  EXPECT_TRUE(session.ChDir("sub"));
  EXPECT_TRUE(session.List());
  EXPECT_TRUE(session.ChDir(".."));
  EXPECT_TRUE(session.Get(local, "a.txt"));
  EXPECT_TRUE(session.Remove("a.txt"));
  std::vector<std::string> log = SessionLog();
  // Drops the four connect lines, leaving only the lines of the operations.
  log.erase(log.begin(), log.begin() + 4);  // the connect lines
  // Every operation after the Put starts with a "." line and ends with "Done"; ChDir and List both
  // log "Downloading from" plus their argument (empty for List), and Remove logs only "." and
  // "Done".
  const std::vector<std::string> expected = {
      "Uploading to a.txt (" + local + ")", "Done",
      ".", "Downloading from sub", "Done",
      ".", "Downloading from ", "Done",
      ".", "Downloading from ..", "Done",
      ".", "Downloading from a.txt", "Done",
      ".", "Done",
  };
  EXPECT_EQ(log, expected);
}

TEST_F(FtpSessionTest, ChDirMovesWhereFilesGo) {
  FtpSession session(nullptr);
  ASSERT_TRUE(session.Connect(server_, "user", "secret"));
  WriteWholeFile(folder_ / "x.txt", "x");
  // After this, Put, List and Remove all act inside sub on the server.
  EXPECT_TRUE(session.ChDir("sub"));
  EXPECT_TRUE(session.Put((folder_ / "x.txt").string(), "x.txt"));
  EXPECT_TRUE(std::filesystem::exists(root_ / "sub" / "x.txt"));
  EXPECT_TRUE(session.List());
  EXPECT_TRUE(session.Exists("x.txt"));
  // The refused change raises; the Remove below still finds x.txt in sub, which shows the
  // directory stayed.
  EXPECT_THROW(session.ChDir("no-such-dir"), AutomationError);
  // A refused change leaves the directory as it was.
  EXPECT_TRUE(session.Remove("x.txt"));
  EXPECT_FALSE(std::filesystem::exists(root_ / "sub" / "x.txt"));
}

TEST_F(FtpSessionTest, FailedGetKeepsTheLocalFile) {
  FtpSession session(nullptr);
  ASSERT_TRUE(session.Connect(server_, "user", "secret"));
  // A missing remote file ends in a protocol reply error.
  ExpectFailedGetKeepsTheLocalFile(session, "missing.dat", "EIdProtocolReplyError");
}

// The peer goes silent after 100000 of 2000000 bytes; with StallTimeout=1 the Get must give up
// with a read timeout and still keep the local file and leave no temporary file.
TEST_F(FtpSessionTest, AGetFromAPeerGoneSilentFailsAfterTheStallTime) {
  WriteWholeFile(root_ / "big.dat", std::string(2000000, 'b'));
  auto silent = testsupport::PythonPeer::Start("testing/ftppeer/ftppeer.py",
                                               {"--root", root_.path().string(), "--stall-after", "100000"});
  ASSERT_TRUE(silent.ok()) << silent.status().ToString();
  folder_.WriteInternetSection({"StallTimeout=1"});
  FtpSession session(nullptr);
  ASSERT_TRUE(session.Connect("127.0.0.1:" + std::to_string(silent->port()), "user", "secret"));
  ExpectFailedGetKeepsTheLocalFile(session, "big.dat", "EIdReadTimeout");
}

TEST_F(FtpSessionTest, ErrorsThatLeaveTheOperation) {
  FtpSession session(nullptr);
  // Not connected: Get answers false, the others raise.
  EXPECT_FALSE(session.Get((folder_ / "n.dat").string(), "n.dat"));
  EXPECT_THROW(session.List(), AutomationError);
  ASSERT_TRUE(session.Connect(server_, "user", "secret"));
  const std::string missing = (folder_ / "missing.txt").string();
  EXPECT_THROW(session.Put(missing, "r.txt"), AutomationError);
  // The upload line is already in the log when opening the missing local file raises.
  EXPECT_EQ(SessionLog().back(), "Uploading to r.txt (" + missing + ")");
  EXPECT_THROW(session.Remove("not-there.txt"), AutomationError);
  // A name cannot carry a second command.
  WriteWholeFile(root_ / "victim.txt", "v");
  EXPECT_THROW(session.Remove("x\r\nDELE victim.txt"), AutomationError);
  EXPECT_THROW(session.ChDir("sub\r\nDELE victim.txt"), AutomationError);
  // victim.txt still existing shows that neither CR LF name ran a DELE on the server.
  EXPECT_TRUE(std::filesystem::exists(root_ / "victim.txt"));
}

TEST_F(FtpSessionTest, AbortIsLoggedOnlyToTheFile) {
  FtpSession session(nullptr);
  ASSERT_TRUE(session.Connect(server_, "user", "secret"));
  // With no transfer running, the click still writes "Aborted" as the last session-log line.
  session.AbortClicked();
  EXPECT_EQ(SessionLog().back(), "Aborted");
}

TEST(FtpSettings, PassiveAndProxyValues) {
  struct Case {
    std::vector<std::string> ini;
    bool passive;
    std::string proxy_host;
    long proxy_port;
  };
  // Passive is true only for exactly "1"; a proxy shows up only in the last case, while the p/8
  // pair yields an empty host and port 0.
  const std::vector<Case> cases = {
      {{"FtpPassive=1"}, true, "", 0},
      {{"FtpPassive=0"}, false, "", 0},
      {{"FtpPassive=abc"}, false, "", 0},
      {{"FtpPassive="}, false, "", 0},
      {{}, false, "", 0},
      {{"FtpProxy=p", "FtpProxyPort=8"}, false, "", 0},
      {{"FtpProxy=px", "FtpProxyPort=80"}, false, "px", 80},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    TestProgramFolder folder;
    folder.WriteInternetSection(cases[i].ini);
    FtpSession session(nullptr);
    EXPECT_EQ(session.passive(), cases[i].passive);
    EXPECT_EQ(session.options().proxy_host, cases[i].proxy_host);
    EXPECT_EQ(session.options().proxy_port, cases[i].proxy_port);
  }
}

TEST(FtpSettings, StallTimeoutInWholeSeconds) {
  // Missing, zero, negative and non-numeric values all give the 60-second default.
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{}, 60}, {{"StallTimeout=5"}, 5}, {{"StallTimeout=600"}, 600},
      {{"StallTimeout=0"}, 60}, {{"StallTimeout=-3"}, 60}, {{"StallTimeout=soon"}, 60},
  };
  for (const auto& [ini, seconds] : cases) {
    TestProgramFolder folder;
    folder.WriteInternetSection(ini);
    EXPECT_EQ(FtpSession(nullptr).options().stall_timeout, std::chrono::seconds(seconds))
        << testing::PrintToString(ini);
  }
}

TEST(ServerAddress, HostAndPort) {
  EXPECT_EQ(ParseServerAddress("ftp.example.com").port, 21);
  EXPECT_EQ(ParseServerAddress("ftp.example.com:2121").port, 2121);
  EXPECT_EQ(ParseServerAddress("ftp.example.com:2121").host, "ftp.example.com");
  EXPECT_EQ(ParseServerAddress("[::1]:2121").host, "[::1]");
  // Without a numeric port the whole string stays as the host; a bracketed IPv6 host keeps its
  // brackets.
  EXPECT_EQ(ParseServerAddress("host:notaport").host, "host:notaport");
}

}  // namespace
}  // namespace veltrano::transfer

namespace veltrano::transfer {
namespace {

// The PWD path is the quoted text with doubled quotes collapsed, empty without quotes;
// EscapeFtpPath encodes space, '%', ';', '?', '#' and non-ASCII bytes but leaves '/'.
TEST(FtpClientText, PwdRepliesAndPathEscapes) {
  EXPECT_EQ(ParsePwdReply("257 \"/home/farm\" is the current directory"), "/home/farm");
  EXPECT_EQ(ParsePwdReply("257 \"/a \"\"quoted\"\" dir\""), "/a \"quoted\" dir");
  EXPECT_EQ(ParsePwdReply("257 no quotes"), "");
  EXPECT_EQ(EscapeFtpPath("dir/file name.txt"), "dir/file%20name.txt");
  EXPECT_EQ(EscapeFtpPath("a%b;c?d#e"), "a%25b%3Bc%3Fd%23e");
  EXPECT_EQ(EscapeFtpPath("\xC3\xA6"), "%C3%A6");
}

}  // namespace
}  // namespace veltrano::transfer
