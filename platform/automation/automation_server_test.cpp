// Drives the tiny test server over real buses: the test's own session bus
// (dbus-run-session) and, for activation, a private bus whose services
// folder the test chooses.
#include "platform/automation/automation_server.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/automation/registration.h"
#include "platform/automation/testing/private_bus.h"
#include "platform/registry/registry.h"

namespace veltrano::automation {
namespace {

using testing::PrivateBus;
using testing::WaitUntil;

// CallOn addresses every call to this name, path and interface.
const QString kName = QStringLiteral("Veltrano.Test");
const QString kPath = QStringLiteral("/Echo");
const QString kInterface = QStringLiteral("Veltrano.Test.IEcho");

// The test server as a child process whose output lines the test reads.
class ServerProcess {
 public:
  explicit ServerProcess(const QStringList& args, const QProcessEnvironment& environment =
                                                      QProcessEnvironment::systemEnvironment()) {
    process_.setProcessEnvironment(environment);
    // The server's stderr goes to the test's own, so its messages show up alongside a failing
    // test.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(AUTOMATION_TEST_SERVER), args);
  }
  ~ServerProcess() {
    // Killing a server that is still running keeps it from holding the bus name into later tests.
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(10000);
    }
  }

  // Reads lines until `line` came; false when the server ended or fell silent for 20 s first.
  bool WaitForLine(const QString& line) {
    // The 20 s deadline runs from the start of the call, however much other output arrives.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
      while (process_.canReadLine()) {
        // Lines are trimmed, so line endings and surrounding blanks do not matter.
        if (QString::fromUtf8(process_.readLine()).trimmed() == line) return true;
      }
      // The state is checked after reading, so lines that an ended server already wrote are still
      // seen.
      if (process_.state() == QProcess::NotRunning) return false;
      process_.waitForReadyRead(100);
      // Runs this process's own events, such as its D-Bus connections, while waiting.
      QCoreApplication::processEvents();
    }
    return false;
  }

  // Waits for the end; the exit code, or -1 when it still runs after 20 s.
  int WaitForExit() {
    // Polls in 50 ms waits until WaitUntil's limit runs out.
    if (!WaitUntil([this] {
          process_.waitForFinished(50);
          return process_.state() == QProcess::NotRunning;
        })) {
      return -1;
    }
    // A kill or crash also gives -1, so 0 means the server ended with code 0 itself.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
  }

  bool running() const { return process_.state() != QProcess::NotRunning; }

 private:
  QProcess process_;
};

class AutomationServerTest : public ::testing::Test {
 protected:
  // One core application serves the whole suite's Qt event and D-Bus use.
  static void SetUpTestSuite() { testing::EnsureCoreApplication(); }

  static QDBusMessage CallOn(const QDBusConnection& bus, const QString& method, const QVariantList& args = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(kName, kPath, kInterface, method);
    message.setArguments(args);
    // The call blocks, with a 20 s timeout. Failures come back as error messages whose name and
    // text the tests compare.
    return bus.call(message, QDBus::Block, 20000);
  }

  static std::filesystem::path Folder() {
    // The folder is named after the running test, so tests never share files.
    std::filesystem::path folder = std::filesystem::path(std::getenv("VELTRANO_TEST_OUTPUT")) /
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The folder is wiped first, so files from an earlier run cannot satisfy the checks.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
  }
};

TEST_F(AutomationServerTest, AnswersCallsAndReportsFailuresAsExceptionErrors) {
  // Every test waits for the READY line before making its first call.
  ServerProcess server({QStringLiteral("/Embedding")});
  ASSERT_TRUE(server.WaitForLine(QStringLiteral("READY")));
  const QDBusConnection bus = QDBusConnection::sessionBus();

  // Echo answers with its string argument.
  QDBusMessage reply = CallOn(bus, QStringLiteral("Echo"), {QStringLiteral("hello")});
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_EQ(reply.arguments().value(0).toString(), QStringLiteral("hello"));

  // [in, out] values come back in order, with the declared int16 type.
  reply = CallOn(bus, QStringLiteral("Swap"), {QVariant::fromValue<short>(4), QStringLiteral("ab")});
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(reply.signature(), QStringLiteral("ns"));
  EXPECT_EQ(reply.arguments().value(0).toInt(), 5);
  EXPECT_EQ(reply.arguments().value(1).toString(), QStringLiteral("AB"));

  // Fail's description arrives as the message of a Veltrano.Error.Exception error.
  reply = CallOn(bus, QStringLiteral("Fail"), {QStringLiteral("disk full")});
  EXPECT_EQ(reply.errorName(), QStringLiteral("Veltrano.Error.Exception"));
  EXPECT_EQ(reply.errorMessage(), QStringLiteral("disk full"));

  // An int where a string is declared is refused by the signature check with InvalidArgs.
  reply = CallOn(bus, QStringLiteral("Echo"), {42});
  EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
  // CallOn names the interface, so an unknown member gets UnknownMethod instead of being left
  // unhandled.
  reply = CallOn(bus, QStringLiteral("NoSuchMethod"));
  EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));

  // A plain client sees the same, including the introspected signatures.
  QProcess client;
  // dbus-send types its arguments itself; int16 7 and "xy" come back as int16 8 and "XY".
  client.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"), QStringLiteral("--dest=") + kName,
                kPath, kInterface + QStringLiteral(".Swap"), QStringLiteral("int16:7"), QStringLiteral("string:xy")});
  ASSERT_TRUE(client.waitForFinished(20000));
  const QString output = QString::fromUtf8(client.readAllStandardOutput());
  EXPECT_EQ(client.exitCode(), 0);
  EXPECT_TRUE(output.contains(QStringLiteral("int16 8"))) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("XY"))) << output.toStdString();

  client.start(QStringLiteral("dbus-send"), {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                             QStringLiteral("--dest=") + kName, kPath,
                                             kInterface + QStringLiteral(".Fail"), QStringLiteral("string:oops")});
  ASSERT_TRUE(client.waitForFinished(20000));
  // A failed call makes dbus-send exit non-zero and print the error name and message on stderr.
  EXPECT_NE(client.exitCode(), 0);
  EXPECT_TRUE(QString::fromUtf8(client.readAllStandardError()).contains(QStringLiteral("Veltrano.Error.Exception: oops")));

  client.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"), QStringLiteral("--dest=") + kName,
                kPath, QStringLiteral("org.freedesktop.DBus.Introspectable.Introspect")});
  ASSERT_TRUE(client.waitForFinished(20000));
  const QString introspection = QString::fromUtf8(client.readAllStandardOutput());
  EXPECT_TRUE(introspection.contains(QStringLiteral("<method name=\"Swap\">"))) << introspection.toStdString();
  // Out parameters appear in the introspection with their declared name and type.
  EXPECT_TRUE(introspection.contains(QStringLiteral("<arg name=\"len\" type=\"n\" direction=\"out\"/>")));
}

TEST_F(AutomationServerTest, DelayedCallLeavesTheServerServingOtherCalls) {
  ServerProcess server({QStringLiteral("/Embedding")});
  ASSERT_TRUE(server.WaitForLine(QStringLiteral("READY")));
  // Two separate connections, so the held call and the other calls come from different clients.
  QDBusConnection first = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("delay-a"));
  QDBusConnection second = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("delay-b"));

  QDBusMessage hold = QDBusMessage::createMethodCall(kName, kPath, kInterface, QStringLiteral("Hold"));
  hold.setArguments({QStringLiteral("late")});
  // The call is asynchronous with a 60 s timeout, so the test can go on while Hold is unanswered.
  QDBusPendingCall pending = first.asyncCall(hold, 60000);
  // The held call is open while other calls are answered.
  QDBusMessage reply = CallOn(second, QStringLiteral("Echo"), {QStringLiteral("meanwhile")});
  EXPECT_EQ(reply.arguments().value(0).toString(), QStringLiteral("meanwhile"));
  // Hold is still unfinished after Echo was answered, which shows the server's event loop kept
  // running.
  EXPECT_FALSE(pending.isFinished());
  reply = CallOn(second, QStringLiteral("ReleaseHeld"));
  // The held call is only answered after ReleaseHeld, which itself replies 1.
  EXPECT_EQ(reply.arguments().value(0).toInt(), 1);
  pending.waitForFinished();
  EXPECT_EQ(pending.reply().arguments().value(0).toString(), QStringLiteral("late"));

  // Named connections stay open until they are disconnected by name.
  QDBusConnection::disconnectFromBus(QStringLiteral("delay-a"));
  QDBusConnection::disconnectFromBus(QStringLiteral("delay-b"));
}

TEST_F(AutomationServerTest, EachClientHasItsOwnObjectReleasedWhenItLeaves) {
  ServerProcess server({QStringLiteral("/Embedding")});
  ASSERT_TRUE(server.WaitForLine(QStringLiteral("READY")));
  // Connections are named and never held in variables, so that
  // disconnectFromBus really closes them.
  const QString a = QStringLiteral("client-a");
  const QString b = QStringLiteral("client-b");
  QDBusConnection::connectToBus(QDBusConnection::SessionBus, a);
  QDBusConnection::connectToBus(QDBusConnection::SessionBus, b);
  CallOn(QDBusConnection(a), QStringLiteral("Echo"), {QStringLiteral("1")});
  CallOn(QDBusConnection(b), QStringLiteral("Echo"), {QStringLiteral("1")});
  CallOn(QDBusConnection(b), QStringLiteral("Echo"), {QStringLiteral("2")});
  // Call counts of 1 and 2 show that the two connections got different objects; Objects reports
  // both.
  EXPECT_EQ(CallOn(QDBusConnection(a), QStringLiteral("Calls")).arguments().value(0).toInt(), 1);
  EXPECT_EQ(CallOn(QDBusConnection(b), QStringLiteral("Calls")).arguments().value(0).toInt(), 2);
  EXPECT_EQ(CallOn(QDBusConnection(a), QStringLiteral("Objects")).arguments().value(0).toInt(), 2);

  QDBusConnection::disconnectFromBus(a);
  // The number printed after RELEASED falls from 1 to 0 as the two clients leave.
  ASSERT_TRUE(server.WaitForLine(QStringLiteral("RELEASED 1")));
  QDBusConnection::disconnectFromBus(b);
  ASSERT_TRUE(server.WaitForLine(QStringLiteral("RELEASED 0")));

  // Under EMBEDDING the server outlives its last object and serves a new client.
  const QDBusMessage reply = CallOn(QDBusConnection::sessionBus(), QStringLiteral("Calls"));
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
  // A fresh object for the default connection starts at 0 calls.
  EXPECT_EQ(reply.arguments().value(0).toInt(), 0);
  EXPECT_TRUE(server.running());
}

TEST_F(AutomationServerTest, AutomationServerEndsWithItsLastObject) {
  // Started with -AUTOMATION, the server keeps running while its client is connected and ends with
  // code 0 after it leaves.
  ServerProcess server({QStringLiteral("-AUTOMATION")});
  ASSERT_TRUE(server.WaitForLine(QStringLiteral("READY")));
  QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("last"));
  EXPECT_EQ(CallOn(QDBusConnection(QStringLiteral("last")), QStringLiteral("Echo"), {QStringLiteral("x")}).type(),
            QDBusMessage::ReplyMessage);
  EXPECT_TRUE(server.running());
  QDBusConnection::disconnectFromBus(QStringLiteral("last"));
  EXPECT_EQ(server.WaitForExit(), 0);
}

TEST_F(AutomationServerTest, SecondInstanceCannotTakeTheBusName) {
  ServerProcess first({QStringLiteral("/Embedding")});
  ASSERT_TRUE(first.WaitForLine(QStringLiteral("READY")));
  ServerProcess second({QStringLiteral("/Embedding")});
  // The second instance cannot claim the name and ends with code 2, leaving the first one running.
  EXPECT_EQ(second.WaitForExit(), 2);
  EXPECT_TRUE(first.running());
}

TEST_F(AutomationServerTest, RegisteredServerIsStartedByTheBusAndUnregistrationRemovesIt) {
  const std::filesystem::path folder = Folder();
  const std::filesystem::path data_home = folder / "data";
  const std::filesystem::path registry_file = folder / "registry.reg";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Both the service file and the registry land inside this test's folder, not the user's.
  environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data_home.string()));
  environment.insert(QStringLiteral("VELTRANO_REGISTRY"), QString::fromStdString(registry_file.string()));

  {
    ServerProcess registration({QStringLiteral("/RegServer")}, environment);
    // Registration ends by itself with code 0; the scope ends its process before the files are
    // read.
    ASSERT_EQ(registration.WaitForExit(), 0);
  }
  const std::filesystem::path service = data_home / "dbus-1/services/Veltrano.Test.service";
  std::ifstream in(service);
  std::stringstream text;
  text << in.rdbuf();
  // The service file makes the bus run the canonical server path with /Automation when the name is
  // first called.
  EXPECT_EQ(text.str(), "[D-BUS Service]\nName=Veltrano.Test\nExec=" +
                            std::filesystem::canonical(AUTOMATION_TEST_SERVER).string() + " /Automation\n");
  registry::Registry registry(registry_file);
  EXPECT_TRUE(*registry.KeyExists("HKEY_CLASSES_ROOT\\Veltrano.Test\\CLSID"));

  // The bus reads its services folder at start, so it starts after registration.
  auto bus = PrivateBus::Start(data_home);
  ASSERT_TRUE(bus.ok()) << bus.status().ToString();
  (*bus)->Connect(QStringLiteral("activating-client"));
  // A second connection watches the name, because the activating one is about to leave.
  QDBusConnection observer = (*bus)->Connect(QStringLiteral("observer"));
  // Calling the name while no server runs makes the private bus start one from the service file.
  const QDBusMessage reply =
      CallOn(QDBusConnection(QStringLiteral("activating-client")), QStringLiteral("Echo"), {QStringLiteral("started for me")});
  ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  EXPECT_EQ(reply.arguments().value(0).toString(), QStringLiteral("started for me"));
  EXPECT_TRUE(observer.interface()->isServiceRegistered(kName).value());

  // Started with /Automation, it ends once its only client has left.
  (*bus)->Disconnect(QStringLiteral("activating-client"));
  // WaitUntil polls until the name is gone or its limit passes.
  EXPECT_TRUE(WaitUntil([&] { return !observer.interface()->isServiceRegistered(kName).value(); }));

  {
    ServerProcess unregistration({QStringLiteral("-unregserver")}, environment);
    ASSERT_EQ(unregistration.WaitForExit(), 0);
  }
  // Unregistration removes both the service file and the HKEY_CLASSES_ROOT key it wrote.
  EXPECT_FALSE(std::filesystem::exists(service));
  EXPECT_FALSE(*registry.KeyExists("HKEY_CLASSES_ROOT\\Veltrano.Test"));
}

}  // namespace
}  // namespace veltrano::automation
