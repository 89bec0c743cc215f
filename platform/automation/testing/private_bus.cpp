/*
 * Runs a dbus-daemon child as a throwaway session bus and hands out named client connections to
 * it, along with two helpers for driving Qt's event loop in tests. Start launches the daemon with
 * a chosen XDG_DATA_HOME and reads the bus address from its first output line. Connect and
 * Disconnect keep the list of names that the destructor closes before it stops the daemon.
 * EnsureCoreApplication has to run before QtDBus is used, and WaitUntil pumps events so that
 * replies and signals arrive while a test polls.
 */
#include "platform/automation/testing/private_bus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QThread>

namespace veltrano::automation::testing {

Result<std::unique_ptr<PrivateBus>> PrivateBus::Start(const std::filesystem::path& data_home) {
  std::unique_ptr<PrivateBus> bus(new PrivateBus());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data_home.string()));
  // Servers the daemon starts must find this bus, not the caller's.
  environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  bus->daemon_.setProcessEnvironment(environment);
  bus->daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  bus->daemon_.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
  if (!bus->daemon_.waitForStarted(20000)) return Status::Unavailable("dbus-daemon did not start");
  QDeadlineTimer deadline(20000);
  // waitForReadyRead can return after only part of a line, so the loop checks canReadLine again
  // each time and waits only for the time left. The max with 1 keeps the wait positive, because a
  // negative timeout means wait forever in Qt.
  while (!bus->daemon_.canReadLine() && !deadline.hasExpired()) {
    bus->daemon_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
  }
  if (!bus->daemon_.canReadLine()) return Status::TimedOut("dbus-daemon gave no address");
  // The daemon prints its address followed by a newline, which trimmed drops.
  bus->address_ = QString::fromUtf8(bus->daemon_.readLine()).trimmed();
  return bus;
}

PrivateBus::~PrivateBus() {
  // Connections are closed first so that none is left attached to the bus once the daemon is gone.
  for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
  daemon_.terminate();
  // If the daemon has not ended 5 s after SIGTERM, it is killed and waited on once more.
  if (!daemon_.waitForFinished(5000)) {
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }
}

QDBusConnection PrivateBus::Connect(const QString& name) {
  connections_.append(name);
  return QDBusConnection::connectToBus(address_, name);
}

void PrivateBus::Disconnect(const QString& name) {
  connections_.removeAll(name);
  QDBusConnection::disconnectFromBus(name);
}

void EnsureCoreApplication() {
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  // argc and argv are static because QCoreApplication keeps referring to them for its whole life.
  // The instance is never deleted.
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

bool WaitUntil(const std::function<bool()>& check, int timeout_ms) {
  QDeadlineTimer deadline(timeout_ms);
  while (!check()) {
    // The condition is checked once more after the deadline, so that a condition that became true
    // during the last pause still counts.
    if (deadline.hasExpired()) return check();
    // Events are processed for up to 20 ms so queued D-Bus traffic is delivered, and the 5 ms
    // sleep keeps the loop from spinning when nothing is pending.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

}  // namespace veltrano::automation::testing
