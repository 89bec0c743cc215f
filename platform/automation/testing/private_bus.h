// A session bus of a test's own: a dbus-daemon whose activation folders come
// from a given XDG_DATA_HOME, so that a test can register a server and see
// the bus start it for a client. Tests only.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/base/status.h"

namespace veltrano::automation::testing {

class PrivateBus {
 public:
  // Starts the daemon with XDG_DATA_HOME = `data_home`; waits at most 20 s
  // for its address.
  static Result<std::unique_ptr<PrivateBus>> Start(const std::filesystem::path& data_home);

  ~PrivateBus();  // disconnects what Connect made and stops the daemon
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const QString& address() const { return address_; }

  // A new client connection to this bus under a name of its own; the
  // connection leaves the bus on Disconnect(name) or with the PrivateBus,
  // once no QDBusConnection copy of it is left (so do not keep one in a
  // variable when the test needs it to leave).
  QDBusConnection Connect(const QString& name);
  void Disconnect(const QString& name);

 private:
  PrivateBus() = default;

  QProcess daemon_;
  QString address_;
  QStringList connections_;
};

// Makes the process's QCoreApplication when there is none yet (QtDBus wants one).
void EnsureCoreApplication();

// Runs `check` on the event loop until it holds or `timeout_ms` passes;
// returns the last result.
bool WaitUntil(const std::function<bool()>& check, int timeout_ms = 20000);

}  // namespace veltrano::automation::testing
