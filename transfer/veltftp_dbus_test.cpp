// veltftp end to end on a session bus: the program is started as it is
// installed and every IFTP method is called by busctl, a plain D-Bus client,
// against FTP and HTTP(S) peers on loopback.
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "platform/automation/testing/private_bus.h"
#include "platform/process/process.h"
#include "testing/httppeer/test_ca.h"
#include "testing/support/python_peer.h"
#include "testing/support/temp_dir.h"
#include "transfer/report_fixtures.h"
#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Created once and never deleted; argc and argv are static because Qt keeps referring to them.
// Each fixture calls this before it touches a QDBusConnection.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "veltftp_dbus_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

// Polls every 20 ms. It returns true once `check` holds and false once the deadline has passed, so
// the check runs at least once.
bool WaitFor(const std::function<bool()>& check, seconds limit = seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!check()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

struct BusReply {
  int exit_code = -1;
  std::string out;  // busctl's answer line, e.g. "n 1"
};

// busctl --user call Veltrano.FTP /FTP Veltrano.IFTP <method> <signature> <args...>
BusReply Call(const std::string& method, const std::string& signature = "", const std::vector<std::string>& args = {},
              const std::string& bus_address = "") {
  // "--" ends busctl's own options, so a method argument that starts with "-" stays an argument.
  // The 120 s timeout leaves room for long transfers.
  std::vector<std::string> argv = {"busctl", "--user", "--timeout=120", "--", "call", "Veltrano.FTP", "/FTP", "Veltrano.IFTP",
                                   method};
  // Left out for methods without arguments, e.g. GetMyDocuments.
  if (!signature.empty()) argv.push_back(signature);
  argv.insert(argv.end(), args.begin(), args.end());
  process::StartOptions options;
  options.capture_stdout = true;
  // Points only this busctl at another bus, e.g. the private bus of the activation tests.
  if (!bus_address.empty()) options.environment.push_back({"DBUS_SESSION_BUS_ADDRESS", bus_address});
  BusReply reply;
  auto child = process::ChildProcess::Start(argv, options);
  // A busctl that cannot start records a failure and yields exit_code -1 and empty output, so the
  // caller's comparisons fail without crashing.
  if (!child.ok()) {
    ADD_FAILURE() << child.status().ToString();
    return reply;
  }
  // Reads until ReadStdoutLine fails (end of output or 150 s without a line); lines are joined
  // with "\n", so a one-line answer such as "n 1" has no line feed.
  for (;;) {
    auto line = child->ReadStdoutLine(seconds(150));
    if (!line.ok()) break;
    if (!reply.out.empty()) reply.out += "\n";
    reply.out += *line;
  }
  process::WaitResult done = child->Wait(seconds(30));
  // -1 unless busctl exited by itself within 30 s.
  reply.exit_code = done.outcome == process::Outcome::kExited ? done.exit_code : -1;
  return reply;
}

// Asks the bus daemon whether any connection owns "Veltrano.FTP".
bool NameOwned(const QDBusConnection& bus) {
  return bus.interface()->isServiceRegistered(QStringLiteral("Veltrano.FTP")).value();
}

std::string Program() { return (fs::path(VELTFTP_BUILD_DIR) / "veltftp").string(); }

// A program folder with the text library, a home with a documents folder,
// and a fake xdg-open that records its arguments.
class ServerFiles {
 public:
  ServerFiles() {
    fs::create_directories(folder() );
    fs::copy_file(fs::path(VELTFTP_BUILD_DIR) / "GB.dll", folder() / "GB.dll");
    fs::create_directories(temp_ / "home" / "Documents");
    fs::create_directories(temp_ / "bin");
    // The fake opener writes each argument on its own line into "opened" and overwrites it each
    // time. Environment puts its folder first on PATH, so the server runs it in place of the
    // system one.
    WriteWholeFile(temp_ / "bin" / "xdg-open",
                   "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + (temp_ / "opened").string() + "'\n");
    // Without execute permission, a PATH lookup would pass it over.
    fs::permissions(temp_ / "bin" / "xdg-open", fs::perms::owner_all);
  }
  fs::path folder() const { return temp_ / "program"; }
  fs::path data_home() const { return temp_ / "data"; }
  fs::path operator/(const std::string& name) const { return temp_ / name; }

  // Every folder the server reads or writes is placed in the temporary tree. PATH falls back to
  // "/usr/bin:/bin" when the test runs without one. VELTFTP_BOX_ANSWERS is what makes the two
  // MsgBox calls in StartUpTraceAndSmallMethods answer 6 and then 7.
  std::vector<std::pair<std::string, std::string>> Environment() const {
    const char* path = std::getenv("PATH");
    return {{"VELTFTP_PROGRAM_FOLDER", folder().string()},
            {"XDG_DATA_HOME", data_home().string()},
            {"XDG_CONFIG_HOME", (temp_ / "config").string()},
            {"VELTRANO_REGISTRY", (temp_ / "registry.reg").string()},
            {"HOME", (temp_ / "home").string()},
            {"VELTFTP_BOX_ANSWERS", "6,7"},
            {"PATH", (temp_ / "bin").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")}};
  }

  void WriteIni(const std::vector<std::string>& lines) const {
    // Lines end in "\n" only here, unlike TestProgramFolder's "\r\n".
    std::string text = "[Internet]\n";
    for (const auto& line : lines) text += line + "\n";
    WriteWholeFile(folder() / "herdwise.ini", text);
  }

  // Strips each trace line as TraceTexts does, e.g. "0  opstart" gives "opstart".
  std::vector<std::string> Trace() const {
    std::vector<std::string> texts;
    for (const auto& line : ReadLines(folder() / "veltftp.log")) {
      auto gap = line.find("  ");
      texts.push_back(gap == std::string::npos ? line : line.substr(gap + 2));
    }
    return texts;
  }

 private:
  testsupport::TempDir temp_;
};

// Runs on the user's session bus; each test starts its own server, and TearDown stops it unless
// the test already reset server_.
class VeltftpOnBus : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    // A server of the previous test may still be leaving the bus.
    ASSERT_TRUE(WaitFor([] { return !NameOwned(QDBusConnection::sessionBus()); })) << "another server holds the name";
  }

  // The server counts as ready only once it owns its name; WaitFor gives it 20 s.
  void StartServer(const std::string& mode) {
    process::StartOptions options;
    options.environment = files_.Environment();
    auto child = process::ChildProcess::Start({Program(), mode}, options);
    ASSERT_TRUE(child.ok()) << child.status().ToString();
    server_.emplace(std::move(*child));
    ASSERT_TRUE(WaitFor([] { return NameOwned(QDBusConnection::sessionBus()); })) << "the server did not claim its name";
  }

  void TearDown() override {
    if (server_) server_->Stop();
  }

  ServerFiles files_;
  std::optional<process::ChildProcess> server_;
};

TEST_F(VeltftpOnBus, StartUpTraceAndSmallMethods) {
  // Ping settings are in the ini before the start, since PingHost below expects 1 for the loopback
  // host.
  files_.WriteIni({"IgnorePing=0", "NoOfPings=3", "TimeoutPing=2000", "PingReferenceHost=127.0.0.1"});
  StartServer("/Embedding");
  // The whole start-up trace, compared exactly and in order, so a line added or moved at start-up
  // fails here.
  const std::vector<std::string> start = {"opstart",        "efter Initialize",       "TConnectForm::TConnectForm",
                                          "TConnectForm::TConnectForm", "efter ocx registrering", "TForm1::TForm1",
                                          "HentSprog::HentSprog", "efter TForm1 create"};
  EXPECT_EQ(files_.Trace(), start);

  // The port stays part of the host.
  EXPECT_EQ(Call("HostfromURL", "s", {"http://www.example.com:8080/a/b"}).out, "s \"www.example.com:8080\"");
  EXPECT_EQ(Call("MsgBox", "ssn", {"Delete?", "Veltrano", "4"}).out, "n 6");
  EXPECT_EQ(Call("MsgBox", "ssn", {"Delete?", "Veltrano", "4"}).out, "n 7");
  EXPECT_EQ(Call("PingHost", "s", {"127.0.0.1"}).out, "n 1");
  EXPECT_EQ(Call("SetSprog", "s", {"DK"}).exit_code, 0);
  EXPECT_EQ(Call("GetMyDocuments").out, "s \"" + (files_ / "home" / "Documents").string() + "\"");

  // The URL is full of shell characters; the fake opener must get it as one unchanged argument, so
  // no shell split or ran it.
  const std::string url = "http://127.0.0.1/?a=1;touch x&b=$(id)";
  EXPECT_EQ(Call("OpenURL", "s", {url}).out, "n 1");
  // Polled, because the opener may write its file after OpenURL has answered.
  EXPECT_TRUE(WaitFor([&] { return fs::exists(files_ / "opened") && ReadWholeFile(files_ / "opened") == url + "\n"; }))
      << ReadWholeFile(files_ / "opened");
  // An argument that looks like an option is refused with 0.
  EXPECT_EQ(Call("OpenURL", "s", {"--help"}).out, "n 0");

  // Pinging an unknown mail server fails: nothing is sent, result 0.
  EXPECT_EQ(Call("SendMail", "ssssss", {"smtp.invalid", "a@b", "c@d", "s", "b", ""}).out, "n 0");
  const std::string missing = (files_ / "missing.txt").string();
  // A method that throws makes busctl exit non-zero.
  EXPECT_NE(Call("PDFRapport", "ns", {"1", missing}).exit_code, 0);
  // The same call made through Qt, to read the D-Bus error name and message that busctl's exit
  // code does not show; the "n" argument is an int16, hence qint16.
  QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("Veltrano.FTP"), QStringLiteral("/FTP"),
                                                        QStringLiteral("Veltrano.IFTP"), QStringLiteral("PDFRapport"));
  message << QVariant::fromValue<qint16>(1) << QString::fromStdString(missing);
  const QDBusMessage answer = QDBusConnection::sessionBus().call(message);
  EXPECT_EQ(answer.errorName().toStdString(), "Veltrano.Error.Exception");
  EXPECT_NE(answer.errorMessage().toStdString().find("Cannot open report script"), std::string::npos)
      << answer.errorMessage().toStdString();
  const auto trace = files_.Trace();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "TFTPImpl::HostFromURL"), trace.end());
  EXPECT_NE(std::find(trace.begin(), trace.end(), "TMailForm::TMailForm"), trace.end());
  // Exactly two trace lines start with "ERROR: " up to here.
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](auto& t) { return t.rfind("ERROR: ", 0) == 0; }), 2);

  // CloseApp ends the server with exit code 0; server_ is reset so TearDown does not stop a
  // process that has already ended.
  EXPECT_EQ(Call("CloseApp").exit_code, 0);
  const process::WaitResult ended = server_->Wait(seconds(20));
  EXPECT_EQ(ended.outcome, process::Outcome::kExited);
  EXPECT_EQ(ended.exit_code, 0);
  server_.reset();
}

TEST_F(VeltftpOnBus, FtpMethods) {
  testsupport::TempDir root;
  fs::create_directories(root.path() / "sub");
  // The FTP peer serves `root`; the test compares files there directly.
  auto peer = testsupport::PythonPeer::Start("testing/ftppeer/ftppeer.py", {"--root", root.path().string()});
  ASSERT_TRUE(peer.ok()) << peer.status().ToString();
  files_.WriteIni({"FtpPassive=1"});
  StartServer("/Embedding");
  const std::string server = "127.0.0.1:" + std::to_string(peer->port());
  const std::string local = (files_ / "local.txt").string();
  WriteWholeFile(local, "farm data\n");

  // A wrong password gives 0, and a second Connect with the right one still succeeds.
  EXPECT_EQ(Call("Connect", "sss", {server, "user", "wrong"}).out, "n 0");
  EXPECT_EQ(Call("Connect", "sss", {server, "user", "secret"}).out, "n 1");
  EXPECT_EQ(Call("ChDir", "s", {"sub"}).out, "n 1");
  EXPECT_EQ(Call("Put", "ss", {local, "up.txt"}).out, "n 1");
  EXPECT_EQ(ReadWholeFile(root.path() / "sub" / "up.txt"), "farm data\n");
  // Exists answers from the last listing: 0 before List, and after List it finds the name whatever
  // its case.
  EXPECT_EQ(Call("Exists", "s", {"up.txt"}).out, "n 0");  // no listing yet
  EXPECT_EQ(Call("List").out, "n 1");
  EXPECT_EQ(Call("Exists", "s", {"UP.TXT"}).out, "n 1");
  EXPECT_EQ(Call("Get", "ss", {(files_ / "down.txt").string(), "up.txt"}).out, "n 1");
  EXPECT_EQ(ReadWholeFile(files_ / "down.txt"), "farm data\n");
  // A failed Get leaves the earlier "down.txt" as it was.
  EXPECT_EQ(Call("Get", "ss", {(files_ / "down.txt").string(), "missing.txt"}).out, "n 0");
  EXPECT_EQ(ReadWholeFile(files_ / "down.txt"), "farm data\n");
  EXPECT_EQ(Call("Remove", "s", {"up.txt"}).out, "n 1");
  EXPECT_FALSE(fs::exists(root.path() / "sub" / "up.txt"));
  // A missing local file ends the call with a D-Bus error, and the trace gets "ERROR: Cannot open
  // file…".
  EXPECT_NE(Call("Put", "ss", {(files_ / "missing").string(), "x"}).exit_code, 0);
  EXPECT_EQ(Call("Disconnect").out, "n 1");

  // The FTP session's own log lies in the program folder; "Connecting" is its first line.
  const auto log = ReadLines(files_.folder() / "ftp.log");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "Connecting");
  const auto trace = files_.Trace();
  for (const char* text : {"TFTPImpl::Connect", "TFTPImpl::chDir", "TFTPImpl::Put", "TFTPImpl::Exists",
                           "TFTPImpl::List", "TFTPImpl::Get", "TFTPImpl::Remove", "TFTPImpl::DisConnect"}) {
    EXPECT_NE(std::find(trace.begin(), trace.end(), text), trace.end()) << text;
  }
  EXPECT_NE(std::find_if(trace.begin(), trace.end(), [](auto& t) { return t.rfind("ERROR: Cannot open file", 0) == 0; }),
            trace.end());
}

TEST_F(VeltftpOnBus, WebMethods) {
  auto ca = testing::TestCa::Create(files_ / "ca");
  ASSERT_TRUE(ca.ok()) << ca.status().ToString();
  // Issued for the name "localhost", so the secure URLs below use that name and not 127.0.0.1.
  auto cert = ca->IssueServer("server", "localhost", 1);
  ASSERT_TRUE(cert.ok()) << cert.status().ToString();
  fs::create_directories(files_ / "www");
  WriteWholeFile(files_ / "www" / "page.txt", "page\n");
  auto http = testsupport::PythonPeer::Start("testing/httppeer/httppeer.py", {"--root", (files_ / "www").string()});
  auto https = testsupport::PythonPeer::Start(
      "testing/httppeer/httppeer.py",
      {"--root", (files_ / "www").string(), "--cert", cert->chain.string(), "--key", cert->key.string()});
  ASSERT_TRUE(http.ok() && https.ok());
  // The server trusts the test CA only through CaFile.
  files_.WriteIni({"CaFile=" + ca->root().string()});
  StartServer("/Embedding");
  const std::string plain = "http://127.0.0.1:" + std::to_string(http->port());
  const std::string secure = "https://localhost:" + std::to_string(https->port());
  const std::string out = (files_ / "out.txt").string();
  const std::string send = (files_ / "send.txt").string();
  WriteWholeFile(send, "a=1&b=2");

  EXPECT_EQ(Call("GemURL", "ssn", {plain + "/files/page.txt", out, "1"}).out, "n 1");
  EXPECT_EQ(ReadWholeFile(out), "page\n");
  // A 404 answers 0, yet the error body is still written to `out`.
  EXPECT_EQ(Call("GemURL", "ssn", {plain + "/status/404", out, "0"}).out, "n 0");
  EXPECT_NE(ReadWholeFile(out).find("404"), std::string::npos);
  // GemURLAuth answers the HTTP status (200), and 0 for a bad password.
  EXPECT_EQ(Call("GemURLAuth", "ssnss", {plain + "/auth/files/page.txt", out, "1", "user", "secret"}).out, "n 200");
  EXPECT_EQ(Call("GemURLAuth", "ssnss", {plain + "/auth/files/page.txt", out, "1", "user", "bad"}).out, "n 0");
  EXPECT_EQ(Call("PostURL", "sssnn", {plain + "/echo", send, out, "1", "0"}).out, "n 1");
  EXPECT_EQ(ReadWholeFile(out), "a=1&b=2");
  EXPECT_EQ(Call("SGemURL", "ssn", {secure + "/files/page.txt", out, "1"}).out, "n 1");
  EXPECT_EQ(ReadWholeFile(out), "page\n");
  EXPECT_EQ(Call("SPostURL", "sssnn", {secure + "/echo", send, out, "1", "1"}).out, "n 1");
  EXPECT_EQ(Call("SPostURLEx", "sssns", {secure + "/echo", send, out, "0", "text/plain"}).out, "n 1");
  EXPECT_EQ(Call("SPostURLAuth", "sssnsss", {secure + "/auth/echo", send, out, "1", "", "user", "secret"}).out, "n 1");
  EXPECT_EQ(ReadWholeFile(out), "a=1&b=2");
  // An https URL aimed at the plain HTTP peer fails with 0.
  EXPECT_EQ(Call("SGemURL", "ssn", {"https://127.0.0.1:" + std::to_string(http->port()) + "/", out, "1"}).out, "n 0");
}

TEST_F(VeltftpOnBus, SendMailAndPDFRapport) {
  testsupport::TempDir store;
  auto smtp = testsupport::PythonPeer::Start("testing/smtppeer/smtppeer.py",
                                             {"--store", store.path().string(), "--refuse", "no@example.com"});
  ASSERT_TRUE(smtp.ok()) << smtp.status().ToString();
  files_.WriteIni({"SmtpPort=" + std::to_string(smtp->port())});
  StartServer("/Embedding");
  // The Table line's format "<2000|>2000" gives a left-aligned and a right-aligned column, each
  // 2000 twips wide, then the header "So|Grise" and one row "101|12".
  WriteWholeFile(files_ / "rapport.txt", "Bold;1\nParagraph;Faringsrapport\nTable;<2000|>2000;So|Grise;101|12\n");
  EXPECT_EQ(Call("SendMail", "ssssss", {"127.0.0.1", "herd@farm.dk", "vet@example.com", "Uge 12", "Se vedhæftet.",
                                        (files_ / "rapport.txt").string()}).out,
            "n 1");
  EXPECT_NE(ReadWholeFile(store / "1.eml").find("filename=\"rapport.txt\""), std::string::npos);
  // A refused recipient ends the call with an error, and the trace gets the server's 550 line.
  EXPECT_NE(Call("SendMail", "ssssss", {"127.0.0.1", "herd@farm.dk", "no@example.com", "s", "b", ""}).exit_code, 0);
  // A subject with a line break in it is not sent: the result is 0.
  EXPECT_EQ(Call("SendMail", "ssssss", {"127.0.0.1", "herd@farm.dk", "vet@example.com", "a\r\nBcc: x@y", "b", ""}).out,
            "n 0");

  // The PDF is written beside the script as "rapport.pdf".
  EXPECT_EQ(Call("PDFRapport", "ns", {"1", (files_ / "rapport.txt").string()}).exit_code, 0);
  EXPECT_TRUE(fs::exists(files_ / "rapport.pdf"));
  EXPECT_EQ(ReadWholeFile(files_ / "rapport.pdf").rfind("%PDF-", 0), 0u);

  const auto trace = files_.Trace();
  for (const char* text : {"TFTPImpl::SendMail", "TMailForm::TMailForm", "TFTPImpl::PingHost", "TFTPImpl::PDFRapport",
                           "TFormPrintToPDF::TFormPrintToPDF"}) {
    EXPECT_NE(std::find(trace.begin(), trace.end(), text), trace.end()) << text;
  }
  EXPECT_NE(std::find_if(trace.begin(), trace.end(),
                         [](const std::string& t) { return t.rfind("ERROR: The mail server refused the message: 550", 0) == 0; }),
            trace.end());
}

// A letterhead named ".emf" that was a FIFO held the report, and every call
// queued behind it, for ever.
TEST_F(VeltftpOnBus, ALetterheadThatIsNoFileCostsTheReportOnlyItsPicture) {
  StartServer("/Embedding");
  // A FIFO under a picture name: opening it to read would block until a writer came.
  ASSERT_EQ(::mkfifo((files_ / "logo.emf").c_str(), 0600), 0);
  WriteWholeFile(files_ / "rapport.txt",
                 "Header;Farm;Street;Town;DK;" + (files_ / "logo.emf").string() + ";Herd;CHR;Phone;\nParagraph;Body\n");
  EXPECT_EQ(Call("PDFRapport", "ns", {"1", (files_ / "rapport.txt").string()}).exit_code, 0);
  EXPECT_TRUE(fs::exists(files_ / "rapport.pdf"));
  // The next call is answered, so the server is not left waiting on the FIFO.
  EXPECT_EQ(Call("HostfromURL", "s", {"http://host/path"}).out, "s \"host\"");
  const auto trace = files_.Trace();
  EXPECT_NE(std::find(trace.begin(), trace.end(),
                      "TFormPrintToPDF::DrawHeader picture \"" + (files_ / "logo.emf").string() +
                          "\" is not a regular file"),
            trace.end());
}

// The most memory the server process has held (VmHWM), in kB.
long PeakMemoryKb(pid_t pid) {
  // Returns the number after "VmHWM:", e.g. "VmHWM:   81234 kB" gives 81234, because stol skips
  // the blanks and stops at " kB"; -1 when no such line is read.
  for (const std::string& line : ReadLines("/proc/" + std::to_string(pid) + "/status")) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// One small letterhead made the server decode gigabytes or run for minutes
// while every other call waited: PNG text chunks that inflate to 237 MB, a
// chunk that declares 2 GB, pixel data that goes on long after the last
// row, a JPEG of thousands of scans, and text that a metafile library
// writes into its drawing unescaped, adding millions of shapes. The server
// now draws only the pixels the converter hands back; each of these costs
// the report at most its picture, within the converter's limits.
TEST_F(VeltftpOnBus, HostilePicturesCostTheReportOnlyThePicture) {
  StartServer("/Embedding");
  const struct {
    const char* name;
    QByteArray bytes;
  } pictures[] = {
      {"text-chunks.emf", BitmapCarryingEmf(TextChunkPng(30, 7'900'000), EmbeddedKind::kPng, 1, 1, 1)},
      {"lying-chunk.emf", BitmapCarryingEmf(LyingChunkPng(0x7FFFFFF0), EmbeddedKind::kPng, 1, 1, 1)},
      {"trailing-data.emf", BitmapCarryingEmf(TrailingDataPng(int64_t{512} << 20), EmbeddedKind::kPng, 1, 1, 1)},
      {"text-chunks.ico", PngIcon(TextChunkPng(30, 7'900'000))},
      {"many-scans.emf", BitmapCarryingEmf(ManyScanJpeg(5600, 10'000), EmbeddedKind::kJpeg, 5600, 5600, 1)},
      {"shapes-in-text.emf", TextEmf(ShapeMultiplyingText(3, 215))},
      {"more-shapes-in-text.emf", TextEmf(ShapeMultiplyingText(4, 180))},
  };
  // Each picture is tried in turn as the letterhead.
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.name);
    WriteBytes(files_ / picture.name, picture.bytes);
    // The old PDF is removed, so the exists check proves that this run wrote one.
    fs::remove(files_ / "rapport.pdf");
    WriteWholeFile(files_ / "rapport.txt", "Header;Farm;Street;Town;DK;" + (files_ / picture.name).string() +
                                               ";Herd;CHR;Phone;\nParagraph;Body\n");
    EXPECT_EQ(Call("PDFRapport", "ns", {"1", (files_ / "rapport.txt").string()}).exit_code, 0);
    EXPECT_TRUE(fs::exists(files_ / "rapport.pdf")) << "the report went on";
    EXPECT_EQ(Call("HostfromURL", "s", {"http://host/path"}).out, "s \"host\"") << "the next call is served";
  }
  // The faults took the server to 957 MB and more; its own pictures are at
  // most 64 MB, the rest is the program (larger under a sanitizer).
  const long peak_kb = PeakMemoryKb(server_->pid());
  EXPECT_GT(peak_kb, 0);
  // 640 MB is the ceiling for the whole run of pictures.
  EXPECT_LT(peak_kb, 640 * 1024) << "the server's peak memory";
  const auto trace = files_.Trace();
  // No picture may leave an error line in the trace.
  for (const auto& line : trace) {
    EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
  }
}

// Activation by the bus and the lifetime rules need a bus whose activation
// folder is ours.
class VeltftpActivation : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    // Set in the test process itself, so the private bus and any server it starts inherit them.
    for (const auto& [name, value] : files_.Environment()) setenv(name.c_str(), value.c_str(), 1);
    // The private bus looks for its activation files under data_home, where -REGSERVER writes the
    // service file.
    auto bus = automation::testing::PrivateBus::Start(files_.data_home());
    ASSERT_TRUE(bus.ok()) << bus.status().ToString();
    bus_ = std::move(*bus);
  }
  void TearDown() override {
    // The bus goes first; the variables are removed only after it has stopped.
    bus_.reset();
    for (const auto& [name, value] : files_.Environment()) unsetenv(name.c_str());
  }
  QDBusConnection Watch() { return bus_->Connect(QStringLiteral("watch")); }

  ServerFiles files_;
  std::unique_ptr<automation::testing::PrivateBus> bus_;
};

TEST_F(VeltftpActivation, RegServerLetsTheBusStartItAndItEndsWithItsLastClient) {
  process::StartOptions options;
  options.environment = files_.Environment();
  // Registration writes a D-Bus service file and the registry file, then exits.
  auto registered = process::Run({Program(), "-REGSERVER"}, seconds(60), options);
  ASSERT_TRUE(registered.ok());
  EXPECT_EQ(registered->exit_code, 0);
  const fs::path service = files_.data_home() / "dbus-1" / "services" / "Veltrano.FTP.service";
  const std::string text = ReadWholeFile(service);
  EXPECT_NE(text.find("Name=Veltrano.FTP"), std::string::npos) << text;
  EXPECT_NE(text.find("Exec=" + Program() + " /Automation"), std::string::npos) << text;
  const std::string registry = ReadWholeFile(files_ / "registry.reg");
  EXPECT_NE(registry.find("[HKEY_CLASSES_ROOT\\CLSID\\{62F083E9-2987-4DB3-8756-07C450C11263}\\LocalServer32]"),
            std::string::npos) << registry;
  EXPECT_NE(registry.find("\"ThreadingModel\"=\"Apartment\""), std::string::npos);
  EXPECT_NE(registry.find("[HKEY_CLASSES_ROOT\\Veltrano.FTP\\CLSID]"), std::string::npos);

  // No server runs yet: this call makes the private bus start one from the service file.
  EXPECT_EQ(Call("HostfromURL", "s", {"ftp://h/x"}, bus_->address().toStdString()).out, "s \"h\"");
  // busctl has left: the server started with /Automation ends by itself.
  EXPECT_TRUE(WaitFor([&] { return !NameOwned(Watch()); })) << "the server kept running";
  bus_->Disconnect(QStringLiteral("watch"));

  // The switch is accepted in lower case; unregistering removes both the service file and every
  // registry line that names Veltrano.FTP.
  auto unregistered = process::Run({Program(), "/unregserver"}, seconds(60), options);
  ASSERT_TRUE(unregistered.ok());
  EXPECT_FALSE(fs::exists(service));
  EXPECT_EQ(ReadWholeFile(files_ / "registry.reg").find("Veltrano.FTP"), std::string::npos);
}

TEST_F(VeltftpActivation, EmbeddingKeepsRunningWithoutClients) {
  process::StartOptions options;
  options.environment = files_.Environment();
  options.environment.push_back({"DBUS_SESSION_BUS_ADDRESS", bus_->address().toStdString()});
  // A server started by hand with "/EMBEDDING", unlike one the bus activates, stays after its
  // clients leave.
  auto child = process::ChildProcess::Start({Program(), "/EMBEDDING"}, options);
  ASSERT_TRUE(child.ok());
  ASSERT_TRUE(WaitFor([&] { return NameOwned(Watch()); }));
  EXPECT_EQ(Call("HostfromURL", "s", {"a/b"}, bus_->address().toStdString()).out, "s \"a\"");
  // kStillRunning after 3 s shows that the server did not end when busctl left.
  EXPECT_EQ(child->Wait(seconds(3)).outcome, process::Outcome::kStillRunning);
  EXPECT_EQ(Call("HostfromURL", "s", {"c/d"}, bus_->address().toStdString()).out, "s \"c\"");
  // Only CloseApp ends it.
  EXPECT_EQ(Call("CloseApp", "", {}, bus_->address().toStdString()).exit_code, 0);
  EXPECT_EQ(child->Wait(seconds(20)).outcome, process::Outcome::kExited);
  bus_->Disconnect(QStringLiteral("watch"));
}

}  // namespace
}  // namespace veltrano::transfer
