// The veltipcc program against the controller stand-in (testing/ipccpeer) on
// the test's own session bus: what reaches the wire, what the log says, what
// clients get back.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

#include "feedlink/ipcc_impl.h"
#include "platform/automation/testing/private_bus.h"
#include "platform/registry/registry.h"
#include "testing/support/python_peer.h"
#include "testing/support/temp_dir.h"

namespace veltrano::feedlink {
namespace {

using automation::testing::PrivateBus;
using automation::testing::WaitUntil;
using std::chrono::seconds;

const QString kName = QString::fromLatin1(kBusName);
const QString kPath = QString::fromLatin1(kObjectPath);
const QString kInterface = QString::fromLatin1(kInterfaceName);

// Record i of a table the peer sends has the key bytes i*16 .. i*16+15.
std::string PeerKey(int index) {
  std::string hex;
  for (int j = 0; j < 16; ++j) {
    char pair[3];
    // Upper-case pairs, as the peer prints received bytes. Index 1 gives 101112 through 1F, 32
    // characters in all.
    std::snprintf(pair, sizeof pair, "%02X", index * 16 + j);
    hex += pair;
  }
  return hex;
}

QDBusMessage Invoke(const QDBusConnection& bus, const QString& method, const QVariantList& args = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(kName, kPath, kInterface, method);
  call.setArguments(args);
  // Blocks for up to 30 s. An error reply is returned like any other, so callers check its type.
  return bus.call(call, QDBus::Block, 30000);
}

QDBusMessage SendData(int16_t len, const QString& text, const QDBusConnection& bus = QDBusConnection::sessionBus()) {
  // len goes out as a D-Bus int16, the same type that dbus-send's int16:3 sends below.
  return Invoke(bus, QStringLiteral("SendData"), {QVariant::fromValue<short>(len), text});
}

QDBusMessage ChkData(const QDBusConnection& bus = QDBusConnection::sessionBus()) {
  // The reply's two arguments carry a queued message's length and text, or 0 and an empty string.
  return Invoke(bus, QStringLiteral("ChkData"), {QVariant::fromValue<short>(0), QString()});
}

QDBusMessage SelectDevice(int16_t n) {
  return Invoke(QDBusConnection::sessionBus(), QStringLiteral("SelectDevice"), {QVariant::fromValue<short>(n)});
}

class VeltipccTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { automation::testing::EnsureCoreApplication(); }

  void SetUp() override {
    // The peer stands in for the controller and gives the link address 7, the 07 in every ping
    // answer below.
    auto peer = testsupport::PythonPeer::Start("testing/ipccpeer/ipccpeer.py", {"--address", "7"});
    ASSERT_TRUE(peer.ok()) << peer.status().ToString();
    peer_.emplace(std::move(*peer));
    auto control = peer_->ReadLine(seconds(15));
    // The peer's first output line names its control port; substr(8) drops the CONTROL prefix and
    // its space.
    ASSERT_TRUE(control.ok() && control->starts_with("CONTROL "));
    control_.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(std::stoi(control->substr(8))));
    ASSERT_TRUE(control_.waitForConnected(15000));
    std::filesystem::create_directories(temp_ / "windows");
    // The file uses CR LF line ends and the peer's port instead of the default, so the program
    // connects to the peer.
    std::ofstream(temp_ / "windows" / "NetIpccIpccSettings.ini")
        << "[SocketSettings]\r\nIpccIpAddress=127.0.0.1\r\nIpccIpPort=" << peer_->port() << "\r\n";
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("VELTRANO_WINDOWS_DIR"), Path("windows"));
    environment_.insert(QStringLiteral("VELTRANO_REGISTRY"), Path("registry.reg"));
    // The registry and the activation file both land under the temporary folder, away from the
    // user's own.
    environment_.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
  }

  void TearDown() override {
    // A server started with /Embedding keeps running; killing it frees the bus name and the peer
    // for the next test.
    if (server_.state() != QProcess::NotRunning) {
      server_.kill();
      server_.waitForFinished(10000);
    }
  }

  QString Path(const char* name) const { return QString::fromStdString((temp_ / name).string()); }

  // Starts veltipcc and waits until it is connected and has its address.
  void StartServer(const QStringList& args = {QStringLiteral("/Embedding")}) {
    server_.setProcessEnvironment(environment_);
    // Only standard output is read, which is where the form mirrors every log line; standard error
    // goes to the test's own.
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(QStringLiteral(VELTIPCC_PROGRAM), args);
    // Connected is the link's line once the socket is up; the peer then reports its first
    // connection.
    ASSERT_TRUE(WaitForLog("Connected"));
    ASSERT_EQ(PeerEvent(), "CONNECTED 1");
    SyncLink();  // the ping answer comes after message 3 was taken
  }

  // A ping round trip: once its answer is back, the link has taken
  // everything the peer sent before it.
  void SyncLink() {
    ASSERT_EQ(Command("ping"), "OK");
    // A header-only message: 0500 is id 5 with the low byte first, and 07 is the address the peer
    // gave.
    ASSERT_EQ(NextRecv(), "050001070000");
  }

  // Runs a command of the peer's control port; its answer line.
  std::string Command(const std::string& command) {
    control_.write((command + "\n").c_str());
    // Every command is one line, and the peer answers each one with a line, OK on success.
    control_.flush();
    QDeadlineTimer deadline(20000);
    while (!control_.canReadLine() && !deadline.hasExpired()) control_.waitForReadyRead(100);
    return control_.readLine().trimmed().toStdString();
  }

  std::string PeerEvent() {
    auto line = peer_->ReadLine(seconds(20));
    // A missing event becomes text starting with (no event. That text fails any comparison, and
    // NextRecv stops on it.
    return line.ok() ? *line : "(no event: " + line.status().ToString() + ")";
  }

  // The next message the peer received from the link, as hexadecimal text.
  std::string NextRecv() {
    for (;;) {
      const std::string event = PeerEvent();
      // Other events, such as CONNECTED, are passed over.
      if (event.starts_with("RECV ")) return event.substr(5);
      if (event.starts_with("(no event")) return event;
    }
  }

  // Reads the program's log lines until `line` came; false when it ended or went silent.
  bool WaitForLog(const std::string& line) {
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
      while (server_.canReadLine()) {
        // chopped(1) drops the newline. Every line is kept, so a later check can find one that
        // came before the awaited line.
        const std::string got = QString::fromUtf8(server_.readLine()).chopped(1).toStdString();
        log_.push_back(got);
        if (got == line) return true;
      }
      // This is checked after reading, so lines written just before the program ended are still
      // seen.
      if (server_.state() == QProcess::NotRunning) return false;
      server_.waitForReadyRead(100);
    }
    return false;
  }

  // Polls ChkData until a message comes; its (len, data).
  std::pair<int, std::string> NextData() {
    std::pair<int, std::string> got{0, ""};
    WaitUntil([&] {
      const QDBusMessage reply = ChkData();
      got = {reply.arguments().value(0).toInt(), reply.arguments().value(1).toString().toStdString()};
      // An empty queue answers 0 and an empty string, so an empty message looks the same and this
      // loop passes over it; tests read those with ChkData directly.
      return got.first != 0 || !got.second.empty();
    });
    return got;
  }

  int WaitForExit() {
    if (!server_.waitForFinished(20000)) return -1;
    // A crash or a timeout gives -1, apart from the exit codes 0 and 2 that the program's usage
    // lists.
    return server_.exitStatus() == QProcess::NormalExit ? server_.exitCode() : -1;
  }

  testsupport::TempDir temp_;
  std::optional<testsupport::PythonPeer> peer_;
  QTcpSocket control_;
  QProcessEnvironment environment_;
  QProcess server_;
  std::vector<std::string> log_;
};

TEST_F(VeltipccTest, ConnectsTakesItsAddressAndAnswersPings) {
  StartServer();
  EXPECT_EQ(log_.front(), "Connecting");
  // After assign 9, the ping answer carries 09 where it carried 07.
  ASSERT_EQ(Command("assign 9"), "OK");
  ASSERT_EQ(Command("ping"), "OK");
  EXPECT_EQ(NextRecv(), "050001090000");
}

TEST_F(VeltipccTest, SendDataGoesOnTheWireAndEchoComesBackThroughChkData) {
  StartServer();
  // A plain client.
  QProcess client;
  // dbus-send is a separate client that knows nothing of Qt types.
  client.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=") + kName, kPath,
                kInterface + QStringLiteral(".SendData"), QStringLiteral("int16:3"), QStringLiteral("string:01ab00")});
  ASSERT_TRUE(client.waitForFinished(30000));
  EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
  // 3B01 is id 315 with the low byte first, and 0300 is the length 3. Then come the bytes 01 AB
  // 00, from the lower-case text.
  EXPECT_EQ(NextRecv(), "3B010107030001AB00");

  // The peer sends the data back, and ChkData gives it with its length in upper-case hexadecimal.
  EXPECT_EQ(NextData(), (std::pair<int, std::string>{3, "01AB00"}));
  const QDBusMessage empty = ChkData();
  // Even with nothing queued, the reply keeps the int16-then-string signature.
  EXPECT_EQ(empty.signature(), QStringLiteral("ns"));
  EXPECT_EQ(empty.arguments().value(0).toInt(), 0);
  EXPECT_EQ(empty.arguments().value(1).toString(), QString());

  // A scripted answer and an empty data message keep their order.
  ASSERT_EQ(Command("script -"), "OK");
  ASSERT_EQ(SendData(1, QStringLiteral("FF")).type(), QDBusMessage::ReplyMessage);
  // 0100 is the length 1, and FF is the single byte.
  EXPECT_EQ(NextRecv(), "3B0101070100FF");
  ASSERT_EQ(Command("data 0102"), "OK");
  SyncLink();  // so both 316s have reached the link
  QDBusMessage reply = ChkData();
  EXPECT_EQ(reply.arguments().value(0).toInt(), 0);  // the empty one came first
  reply = ChkData();
  EXPECT_EQ(reply.arguments().value(1).toString(), QStringLiteral("0102"));
}

TEST_F(VeltipccTest, SelectsByNumberOrTypeFiveHundredSixtyAndPausesWithoutBlocking) {
  StartServer();
  // Records are written as number:type. Here three records are numbered 1, 2 and 2, all of type 0,
  // and the first one numbered 2 is record 1.
  ASSERT_EQ(Command("table 1:0,2:0,2:0"), "OK");
  SyncLink();

  // A second connection under its own name, used to make a call while the first connection waits
  // on SelectDevice.
  QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("other-client"));
  QElapsedTimer elapsed;
  elapsed.start();
  QDBusMessage call = QDBusMessage::createMethodCall(kName, kPath, kInterface, QStringLiteral("SelectDevice"));
  call.setArguments({QVariant::fromValue<short>(2)});
  // The call is sent without waiting, so this thread can act during the server's pause.
  QDBusPendingCall select = QDBusConnection::sessionBus().asyncCall(call, 30000);
  // 1500 is id 21, and 1100 is the length 17: the 16 key bytes of record 1, then the byte 03.
  EXPECT_EQ(NextRecv(), "150001071100" + PeerKey(1) + "03");
  // The pause leaves the server serving other clients.
  EXPECT_EQ(ChkData(QDBusConnection(QStringLiteral("other-client"))).type(), QDBusMessage::ReplyMessage);
  // The call is still unanswered after the other client got its reply, so that reply came during
  // the pause.
  EXPECT_FALSE(select.isFinished());
  select.waitForFinished();
  EXPECT_EQ(select.reply().type(), QDBusMessage::ReplyMessage);
  // Timed from before the call, the pause lasts at least 1400 ms.
  EXPECT_GE(elapsed.elapsed(), 1400);
  QDBusConnection::disconnectFromBus(QStringLiteral("other-client"));
  // WaitForLog compares whole lines, the trailing space included.
  EXPECT_TRUE(WaitForLog("Device selected "));

  // No record is numbered 2 here. Record 0 has type 560, so its key is sent.
  ASSERT_EQ(Command("table 3:560,1:0"), "OK");
  SyncLink();
  ASSERT_EQ(SelectDevice(2).type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(NextRecv(), "150001071100" + PeerKey(0) + "03");

  // Neither the number nor type 560, and a table cut inside its second
  // record: nothing is sent.
  for (const char* table : {"table 1:0,3:0", "tablecut 60 1:0,2:0"}) {
    ASSERT_EQ(Command(table), "OK");
    SyncLink();
    ASSERT_EQ(SelectDevice(2).type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(Command("ping"), "OK");
    // The link's messages reach the peer in order, so a ping answer coming next shows that nothing
    // was sent for the selection.
    EXPECT_EQ(NextRecv(), "050001070000") << table;
  }
}

TEST_F(VeltipccTest, StartedWithoutSwitchesRegistersAndMessageNineEndsIt) {
  // With no switches, the program first registers itself, which writes the activation file checked
  // below.
  StartServer({});
  EXPECT_TRUE(std::filesystem::exists(temp_ / "data/dbus-1/services/VeltIPCC.IPCC.service"));
  // close has the peer send message 9. With no objects held, the form closes without asking.
  ASSERT_EQ(Command("close"), "OK");
  EXPECT_EQ(WaitForExit(), 0);
  // The program's end shows up at the peer as a dropped connection.
  EXPECT_EQ(PeerEvent(), "DISCONNECTED");
}

TEST_F(VeltipccTest, LostConnectionIsLoggedAndNeverReopenedAndTheQueueSurvives) {
  StartServer();
  ASSERT_EQ(Command("data 0102"), "OK");
  // hangup makes the peer drop the connection from its side.
  ASSERT_EQ(Command("hangup"), "OK");
  ASSERT_TRUE(WaitForLog("Disconnected"));
  EXPECT_EQ(PeerEvent(), "DISCONNECTED");
  // The message taken before the hang-up is still in the queue.
  EXPECT_EQ(NextData(), (std::pair<int, std::string>{2, "0102"}));
  // Sending goes nowhere; the call still succeeds.
  EXPECT_EQ(SendData(1, QStringLiteral("00")).type(), QDBusMessage::ReplyMessage);
  // There is still one connection in total, so the program did not connect again.
  EXPECT_EQ(Command("status"), "OK CONNECTIONS 1");
}

TEST_F(VeltipccTest, SplitAndMergedMessagesAreEachTakenWholeAndInOrder) {
  StartServer();
  // Pieces of one and four bytes, then five messages in one write.
  for (const char* command : {"split 1", "data 0A0B", "ping", "split 4", "data 0C", "split 0", "merge", "data 01",
                              "ping", "data 0203", "data -", "data 04", "flush"}) {
    ASSERT_EQ(Command(command), "OK") << command;
  }
  // There is one answer for each ping, so both pings were taken whole from the cut and merged
  // input.
  EXPECT_EQ(NextRecv(), "050001070000");
  EXPECT_EQ(NextRecv(), "050001070000");
  // The data messages come out in the order sent, none split or joined to another.
  const std::pair<int, std::string> expected[] = {{2, "0A0B"}, {1, "0C"}, {1, "01"}, {2, "0203"}};
  for (const auto& want : expected) EXPECT_EQ(NextData(), want);
  // The empty message is next: ChkData tells it apart from an empty queue
  // only by what follows.
  EXPECT_EQ(ChkData().arguments().value(0).toInt(), 0);
  EXPECT_EQ(NextData(), (std::pair<int, std::string>{1, "04"}));
}

TEST_F(VeltipccTest, MalformedLengthsAreRefusedWithALogLine) {
  StartServer();
  // A header announcing 5001 bytes, the 5001 bytes, then a proper message.
  ASSERT_EQ(Command("raw 3C0100018913" + std::string(5001 * 2, '5') + "3C010001010042"), "OK");
  ASSERT_TRUE(WaitForLog("Message 316 refused: it announces 5001 payload bytes, at most 5000 fit"));
  // The message after the skipped payload is read from its real start.
  EXPECT_EQ(NextData(), (std::pair<int, std::string>{1, "42"}));

  // The four cases are a negative length, a length one past 5000, a non-hexadecimal pair, and a
  // text one character short of the 6 that length 3 needs.
  const std::pair<int16_t, const char*> refused[] = {{-1, ""}, {5001, ""}, {3, "01zz00"}, {3, "01ab0"}};
  for (const auto& [len, text] : refused) {
    // Each call still gets a normal reply; the refusals only show in the log.
    EXPECT_EQ(SendData(len, QString::fromLatin1(text)).type(), QDBusMessage::ReplyMessage);
  }
  // Only the last refusal is awaited. The others were stored in log_ on the way and are looked up
  // there.
  ASSERT_TRUE(WaitForLog("Data message refused: the text holds 5 characters, 6 are needed"));
  for (const char* line : {"Data message refused: length -1 is outside 0 to 5000",
                           "Data message refused: length 5001 is outside 0 to 5000",
                           "Data message refused: characters 3 and 4 are not hexadecimal"}) {
    EXPECT_NE(std::find(log_.begin(), log_.end(), line), log_.end()) << line;
  }
  ASSERT_EQ(SendData(1, QStringLiteral("7f")).type(), QDBusMessage::ReplyMessage);
  // The lower-case text goes out as the byte 7F.
  EXPECT_EQ(NextRecv(), "3B01010701007F");
}

TEST_F(VeltipccTest, RegisteredServerIsStartedByTheBusAndUnregistrationLeavesTheTypeLibrary) {
  QProcess registration;
  registration.setProcessEnvironment(environment_);
  // A dash and upper case: switches are read in any case and with either prefix.
  registration.start(QStringLiteral(VELTIPCC_PROGRAM), {QStringLiteral("-REGSERVER")});
  ASSERT_TRUE(registration.waitForFinished(20000));
  EXPECT_EQ(registration.exitCode(), 0);
  // Registration ends before the form exists, so no log line reaches standard output.
  EXPECT_TRUE(registration.readAllStandardOutput().isEmpty());  // no window, no link

  const std::filesystem::path program = std::filesystem::canonical(VELTIPCC_PROGRAM);
  registry::Registry registry(temp_ / "registry.reg");
  const std::string clsid = std::string("HKEY_CLASSES_ROOT\\CLSID\\") + kClsid;
  auto server_command = registry.QueryValue(clsid + "\\LocalServer32", "");
  ASSERT_TRUE(server_command.ok() && server_command->has_value());
  // The stored command starts the program with /Automation, so a server started that way ends with
  // its last client.
  EXPECT_EQ((*server_command)->text, program.string() + " /Automation");
  auto progid = registry.QueryValue("HKEY_CLASSES_ROOT\\VeltIPCC.IPCC\\CLSID", "");
  ASSERT_TRUE(progid.ok() && progid->has_value());
  EXPECT_EQ((*progid)->text, kClsid);

  // Servers the bus starts inherit the bus's environment.
  for (const auto& name : {"VELTRANO_WINDOWS_DIR", "VELTRANO_REGISTRY"}) {
    // These are set in this process before the private bus starts, so the bus and the server it
    // starts inherit them.
    qputenv(name, environment_.value(QString::fromLatin1(name)).toLocal8Bit());
  }
  auto bus = PrivateBus::Start(temp_ / "data");
  ASSERT_TRUE(bus.ok()) << bus.status().ToString();
  (*bus)->Connect(QStringLiteral("activating"));
  QDBusConnection observer = (*bus)->Connect(QStringLiteral("observer"));
  // The first call to the name makes the bus start the server from the activation file under the
  // temporary data folder.
  const QDBusMessage reply = ChkData(QDBusConnection(QStringLiteral("activating")));
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_EQ(reply.arguments().value(0).toInt(), 0);
  // The started server reached the peer, so it found the settings through the inherited variables.
  EXPECT_EQ(PeerEvent(), "CONNECTED 1");
  // Started with /Automation: it ends when its only client leaves.
  (*bus)->Disconnect(QStringLiteral("activating"));
  // The name goes away once the server has ended, and the observer connection watches for that.
  EXPECT_TRUE(WaitUntil([&] { return !observer.interface()->isServiceRegistered(kName).value(); }));
  EXPECT_EQ(PeerEvent(), "DISCONNECTED");

  // Lower case this time.
  registration.start(QStringLiteral(VELTIPCC_PROGRAM), {QStringLiteral("/unregserver")});
  ASSERT_TRUE(registration.waitForFinished(20000));
  EXPECT_EQ(registration.exitCode(), 0);
  EXPECT_FALSE(std::filesystem::exists(temp_ / "data/dbus-1/services/VeltIPCC.IPCC.service"));
  EXPECT_FALSE(*registry.KeyExists(clsid));
  EXPECT_FALSE(*registry.KeyExists("HKEY_CLASSES_ROOT\\VeltIPCC.IPCC"));
  // Unregistration leaves the TypeLib key in place.
  EXPECT_TRUE(*registry.KeyExists(std::string("HKEY_CLASSES_ROOT\\TypeLib\\") + kLibid));
}

}  // namespace
}  // namespace veltrano::feedlink
