// Stands in for an ATL out-of-process automation server on the D-Bus session
// bus. The server claims its bus name (the ProgID), exports one object path
// ("/" + coclass name) with one interface, and keeps one object per client
// connection, as COM gives each client its own object: the object is made at
// the client's first call and released when the client's connection leaves
// the bus. Methods are declared as data (name, typed in and out parameters, a
// handler), so a server's interface class stays a table of handlers.
//
// Failures: a handler that throws AutomationError (or any std::exception)
// fails the call with the D-Bus error "Veltrano.Error.Exception" whose
// message is the description, as DISP_E_EXCEPTION with an error-info record.
// A call that takes long takes itself over with Call::Delay() and answers
// later, so the event loop (and the server's windows) keep running.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/automation/switches.h"
#include "platform/base/status.h"

namespace veltrano::automation {

// The D-Bus error name of a failed automation method (DISP_E_EXCEPTION).
inline constexpr char kExceptionErrorName[] = "Veltrano.Error.Exception";

// Caption and text of the question asked when the server's window is closed
// while clients still hold objects (default answer: no).
inline constexpr char kCloseWarningCaption[] = "COM Server Warning";
inline constexpr char kCloseWarningText[] =
    "There are still active automation objects in this program. Clients that use them may fail if "
    "it is closed now.\n\nClose the program anyway?";

// Thrown inside a handler to fail the call with kExceptionErrorName.
class AutomationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One parameter: its name (shown by introspection) and its D-Bus type
// signature: "n" int16 (short, VARIANT_BOOL), "i" int32, "u" uint32,
// "b" boolean, "d" double, "s" string (BSTR).
struct Param {
  QString name;
  QString type;
};

// The object a client gets. A server whose objects hold state of their own
// derives from it; Call::object<T>() hands it to the handlers.
class AutomationObject {
 public:
  virtual ~AutomationObject() = default;
};

class Call;

struct Method {
  QString name;
  std::vector<Param> in;    // [in] parameters, in order
  std::vector<Param> out;   // [out, retval], then the [in, out] parameters, in order
  std::function<void(Call&)> handler;
};

struct InterfaceSpec {
  QString name;   // e.g. "VeltIPCC.IIIPCC"
  std::vector<Method> methods;
};

namespace internal {
struct PendingCall;
}

// The answer to a call that a handler took over with Call::Delay(). Copies
// share one answer: the first Reply or Fail sends it, later ones do nothing.
// When the last copy goes away unanswered, the call fails with "The call was
// abandoned." so the client never waits for its time-out.
class DelayedReply {
 public:
  DelayedReply() = default;
  // `values` are converted to the method's out types.
  void Reply(const QVariantList& values = {}) const;
  void Fail(const QString& description) const;
  bool answered() const;

 private:
  friend class Call;
  explicit DelayedReply(std::shared_ptr<internal::PendingCall> pending) : pending_(std::move(pending)) {}
  std::shared_ptr<internal::PendingCall> pending_;
};

// One incoming method call, valid while its handler runs.
class Call {
 public:
  Call(const QDBusMessage& message, AutomationObject& object, std::shared_ptr<internal::PendingCall> pending);

  // The unique bus name of the calling connection (":1.42").
  const QString& caller() const { return caller_; }
  AutomationObject& object() const { return object_; }
  template <typename T>
  T& object() const {
    return static_cast<T&>(object_);
  }

  // The [in] arguments, already checked against the method's in types.
  const QVariantList& arguments() const { return arguments_; }
  int16_t Int16(int index) const;
  int32_t Int32(int index) const;
  uint32_t UInt32(int index) const;
  bool Bool(int index) const;
  double Double(int index) const;
  QString String(int index) const;

  // Answers now; `values` are converted to the method's out types.
  void Reply(const QVariantList& values = {});
  void Fail(const QString& description);
  // Takes the call over; answer it later through the returned reply.
  DelayedReply Delay();
  bool answered_or_delayed() const;

 private:
  QString caller_;
  QVariantList arguments_;
  AutomationObject& object_;
  std::shared_ptr<internal::PendingCall> pending_;
  bool delayed_ = false;
};

// The server: one bus name, one object path, one interface.
class AutomationServer : public QObject {
  Q_OBJECT

 public:
  // Makes the object of a client at its first call.
  using ObjectFactory = std::function<std::unique_ptr<AutomationObject>(const QString& client)>;

  AutomationServer(QString bus_name, QString object_path, InterfaceSpec interface, ObjectFactory factory,
                   Lifetime lifetime, QObject* parent = nullptr);
  ~AutomationServer() override;
  AutomationServer(const AutomationServer&) = delete;
  AutomationServer& operator=(const AutomationServer&) = delete;

  // Exports the object path on `bus` and claims the bus name. kUnavailable
  // when the bus cannot be reached or the name is owned by another process.
  Status Start(QDBusConnection bus);

  // Objects alive, one per client connection that has called and not left.
  int objectCount() const { return static_cast<int>(objects_.size()); }
  const QString& busName() const { return bus_name_; }

 signals:
  void objectCreated(const QString& client);
  void objectReleased(const QString& client);
  // After the last object went; under kEndWithLastObject the server has then
  // posted its quit to the application's event loop.
  void lastObjectReleased();

 private:
  class Node;
  friend class Node;

  bool Dispatch(const QDBusMessage& message, const QDBusConnection& connection);
  QString Introspect() const;
  AutomationObject* ObjectFor(const QString& client, const QDBusConnection& connection);
  void Release(const QString& client);

  QString bus_name_;
  QString object_path_;
  InterfaceSpec interface_;
  ObjectFactory factory_;
  Lifetime lifetime_;
  std::unique_ptr<Node> node_;
  std::unique_ptr<QDBusServiceWatcher> watcher_;
  std::map<QString, std::unique_ptr<AutomationObject>> objects_;
  bool started_ = false;
  QDBusConnection bus_;
};

}  // namespace veltrano::automation
