/*
 * Exports one D-Bus interface through a virtual object whose handleMessage goes to Dispatch.
 * Dispatch finds the method by member name, checks the in-signature, gets or makes the caller's
 * object and runs the handler with a Call. The single answer lives in a PendingCall shared by the
 * Call and any DelayedReply copies: the first Reply or Fail sends it, and the last owner sends a
 * failure if none did. Objects are keyed by the caller's unique bus name and dropped by Release
 * when the watcher made in Start sees that name leave.
 */
#include "platform/automation/automation_server.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QMetaObject>

#include <utility>

namespace veltrano::automation {
namespace internal {

// The one answer of a call, shared by the Call and its DelayedReply copies.
struct PendingCall {
  PendingCall(QDBusConnection bus, QDBusMessage call, QStringList types)
      : connection(std::move(bus)), message(std::move(call)), out_types(std::move(types)) {}
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;
  // Runs when the last shared owner goes, for example a DelayedReply dropped unanswered, so the
  // caller gets an error instead of waiting for its time-out.
  ~PendingCall() {
    if (!answered) Fail(QStringLiteral("The call was abandoned."));
  }

  void Reply(const QVariantList& values);
  void Fail(const QString& description) {
    // The flag makes the first answer win; later Reply or Fail calls, and the destructor, send
    // nothing.
    if (answered) return;
    answered = true;
    connection.send(message.createErrorReply(QString::fromLatin1(kExceptionErrorName), description));
  }

  QDBusConnection connection;
  QDBusMessage message;
  QStringList out_types;
  bool answered = false;
};

namespace {

// Gives a value the D-Bus type the method declares, so handlers may answer
// with plain ints and texts.
QVariant ToBusType(const QVariant& value, const QString& type) {
  // A handler may reply with a plain int. For "n", an int 5 goes out as int16 5, so the reply's
  // signature matches the declared one. Type codes not listed here pass through unchanged.
  if (type == QLatin1String("n")) return QVariant::fromValue(static_cast<short>(value.toInt()));
  if (type == QLatin1String("q")) return QVariant::fromValue(static_cast<ushort>(value.toUInt()));
  if (type == QLatin1String("i")) return QVariant::fromValue(value.toInt());
  if (type == QLatin1String("u")) return QVariant::fromValue(value.toUInt());
  if (type == QLatin1String("x")) return QVariant::fromValue(value.toLongLong());
  if (type == QLatin1String("t")) return QVariant::fromValue(value.toULongLong());
  if (type == QLatin1String("y")) return QVariant::fromValue(static_cast<uchar>(value.toUInt()));
  if (type == QLatin1String("b")) return QVariant::fromValue(value.toBool());
  if (type == QLatin1String("d")) return QVariant::fromValue(value.toDouble());
  if (type == QLatin1String("s")) return QVariant::fromValue(value.toString());
  return value;
}

}  // namespace

void PendingCall::Reply(const QVariantList& values) {
  if (answered) return;
  // A count mismatch sends an error instead. For example, two out types and one value give "The
  // method gave 1 results instead of 2."
  if (values.size() != out_types.size()) {
    Fail(QStringLiteral("The method gave %1 results instead of %2.").arg(values.size()).arg(out_types.size()));
    return;
  }
  QVariantList typed;
  // Values are matched to out types by position: out "ns" with {5, "AB"} sends a short and a
  // string.
  for (qsizetype i = 0; i < values.size(); ++i) typed.append(ToBusType(values[i], out_types[i]));
  answered = true;
  connection.send(message.createReply(typed));
}

}  // namespace internal

// ---- DelayedReply ----

void DelayedReply::Reply(const QVariantList& values) const {
  // A default-constructed DelayedReply has no pending call, so Reply and Fail do nothing and
  // answered() reports true.
  if (pending_) pending_->Reply(values);
}

void DelayedReply::Fail(const QString& description) const {
  if (pending_) pending_->Fail(description);
}

bool DelayedReply::answered() const { return !pending_ || pending_->answered; }

// ---- Call ----

Call::Call(const QDBusMessage& message, AutomationObject& object, std::shared_ptr<internal::PendingCall> pending)
    : caller_(message.service()), arguments_(message.arguments()), object_(object), pending_(std::move(pending)) {}

// value() gives an invalid QVariant for an index out of range, so these accessors then return 0,
// false or an empty string.
int16_t Call::Int16(int index) const { return static_cast<int16_t>(arguments_.value(index).toInt()); }
int32_t Call::Int32(int index) const { return arguments_.value(index).toInt(); }
uint32_t Call::UInt32(int index) const { return arguments_.value(index).toUInt(); }
bool Call::Bool(int index) const { return arguments_.value(index).toBool(); }
double Call::Double(int index) const { return arguments_.value(index).toDouble(); }
QString Call::String(int index) const { return arguments_.value(index).toString(); }

void Call::Reply(const QVariantList& values) { pending_->Reply(values); }
void Call::Fail(const QString& description) { pending_->Fail(description); }

DelayedReply Call::Delay() {
  // Marks the call so that Dispatch does not answer it when the handler returns. The returned copy
  // keeps the PendingCall alive after the Call is gone.
  delayed_ = true;
  return DelayedReply(pending_);
}

bool Call::answered_or_delayed() const { return delayed_ || pending_->answered; }

// ---- AutomationServer ----

class AutomationServer::Node : public QDBusVirtualObject {
 public:
  explicit Node(AutomationServer& server) : server_(server) {}
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    return server_.Dispatch(message, connection);
  }
  // The node is registered as a SingleNode, so the path argument is ignored and the one interface
  // is always described.
  QString introspect(const QString&) const override { return server_.Introspect(); }

 private:
  AutomationServer& server_;
};

// bus_ starts as a named connection that is not connected; Start assigns the real bus.
AutomationServer::AutomationServer(QString bus_name, QString object_path, InterfaceSpec interface,
                                   ObjectFactory factory, Lifetime lifetime, QObject* parent)
    : QObject(parent),
      bus_name_(std::move(bus_name)),
      object_path_(std::move(object_path)),
      interface_(std::move(interface)),
      factory_(std::move(factory)),
      lifetime_(lifetime),
      node_(std::make_unique<Node>(*this)),
      bus_(QStringLiteral("veltrano-automation-unconnected")) {}

AutomationServer::~AutomationServer() {
  if (started_) {
    bus_.unregisterService(bus_name_);
    bus_.unregisterObject(object_path_);
  }
  // The watcher goes first, so no leave signal reaches Release while the objects are destroyed.
  // Clearing the map emits no objectReleased.
  watcher_.reset();
  objects_.clear();
}

Status AutomationServer::Start(QDBusConnection bus) {
  if (!bus.isConnected()) {
    return Status::Unavailable("the session bus cannot be reached: " + bus.lastError().message().toStdString());
  }
  // The object is exported before the name is claimed, and withdrawn again if the claim fails, so
  // a failed Start leaves the bus as it was.
  if (!bus.registerVirtualObject(object_path_, node_.get(), QDBusConnection::SingleNode)) {
    return Status::Unavailable("cannot export the object " + object_path_.toStdString());
  }
  if (!bus.registerService(bus_name_)) {
    bus.unregisterObject(object_path_);
    return Status::Unavailable("cannot claim the bus name " + bus_name_.toStdString() +
                               " (is the server running already?)");
  }
  bus_ = bus;
  started_ = true;
  // The watcher starts with no services; ObjectFor adds each client's name as its object is made.
  watcher_ = std::make_unique<QDBusServiceWatcher>(QString(), bus_, QDBusServiceWatcher::WatchForUnregistration);
  connect(watcher_.get(), &QDBusServiceWatcher::serviceUnregistered, this, &AutomationServer::Release);
  return Status::Ok();
}

bool AutomationServer::Dispatch(const QDBusMessage& message, const QDBusConnection& connection) {
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  if (!message.interface().isEmpty() && message.interface() != interface_.name) return false;
  const Method* method = nullptr;
  // Matching is by name only; if two entries share a name, the last one wins.
  for (const Method& candidate : interface_.methods) {
    if (candidate.name == message.member()) method = &candidate;
  }
  if (method == nullptr) {
    // A call with no interface that names an unknown member is left unhandled rather than answered
    // with an error.
    if (message.interface().isEmpty()) return false;
    connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                             QStringLiteral("No method %1 in %2").arg(message.member(), interface_.name)));
    return true;
  }
  QString in_signature;
  // The expected signature is the in types joined, so "n" and "s" give "ns". A call whose
  // arguments give "i" where "s" is expected is refused before any object is made.
  for (const Param& param : method->in) in_signature += param.type;
  if (message.signature() != in_signature) {
    connection.send(message.createErrorReply(
        QDBusError::InvalidArgs,
        QStringLiteral("%1 takes (%2), not (%3)").arg(method->name, in_signature, message.signature())));
    return true;
  }
  AutomationObject* object = ObjectFor(message.service(), connection);
  QStringList out_types;
  for (const Param& param : method->out) out_types.append(param.type);
  // The Call holds one reference and any Delay() copy holds another, so a delayed answer outlives
  // this function.
  auto pending = std::make_shared<internal::PendingCall>(connection, message, out_types);
  Call call(message, *object, pending);
  try {
    method->handler(call);
  } catch (const std::exception& error) {
    // If the handler answered before throwing, this Fail does nothing.
    call.Fail(QString::fromUtf8(error.what()));
  } catch (...) {
    call.Fail(QStringLiteral("Unknown error"));
  }
  // A handler that neither answered nor delayed gets an empty reply when the method has no out
  // parameters, and an error otherwise.
  if (!call.answered_or_delayed()) {
    if (method->out.empty()) {
      call.Reply();
    } else {
      call.Fail(QStringLiteral("The method gave no result."));
    }
  }
  return true;
}

QString AutomationServer::Introspect() const {
  // Produces only the interface element: one <method> per entry, with one <arg> per parameter, in
  // parameters before out ones.
  QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(interface_.name);
  for (const Method& method : interface_.methods) {
    xml += QStringLiteral("    <method name=\"%1\">\n").arg(method.name);
    for (const Param& param : method.in) {
      xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"in\"/>\n").arg(param.name, param.type);
    }
    for (const Param& param : method.out) {
      xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"out\"/>\n").arg(param.name, param.type);
    }
    xml += QStringLiteral("    </method>\n");
  }
  return xml + QStringLiteral("  </interface>\n");
}

AutomationObject* AutomationServer::ObjectFor(const QString& client, const QDBusConnection& connection) {
  auto found = objects_.find(client);
  if (found != objects_.end()) return found->second.get();
  std::unique_ptr<AutomationObject> object = factory_ ? factory_(client) : std::make_unique<AutomationObject>();
  AutomationObject* raw = object.get();
  objects_.emplace(client, std::move(object));
  if (watcher_) watcher_->addWatchedService(client);
  emit objectCreated(client);
  // A client that left before its watch was set would hold its object for
  // ever; release it once this call is done.
  QDBusConnectionInterface* bus = connection.interface();
  if (bus != nullptr && !bus->isServiceRegistered(client).value()) {
    // The release is queued, so the object stays alive while the call that made it runs. A later
    // Release is a no-op if the watcher already removed the client.
    QMetaObject::invokeMethod(this, [this, client] { Release(client); }, Qt::QueuedConnection);
  }
  return raw;
}

void AutomationServer::Release(const QString& client) {
  auto found = objects_.find(client);
  // Unknown clients are ignored, including a second release of the same client.
  if (found == objects_.end()) return;
  objects_.erase(found);
  if (watcher_) watcher_->removeWatchedService(client);
  emit objectReleased(client);
  if (!objects_.empty()) return;
  emit lastObjectReleased();
  if (lifetime_ == Lifetime::kEndWithLastObject) {
    // Posted, as a quit message is, so the current event finishes first.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  }
}

}  // namespace veltrano::automation
