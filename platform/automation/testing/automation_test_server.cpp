// A tiny automation server for the tests of the automation layer: bus name
// "Veltrano.Test", object "/Echo", interface "Veltrano.Test.IEcho".
// Prints "READY" once it serves, and "CREATED <n>" and "RELEASED <n>" with
// the object count whenever an object comes or goes. Exit codes: 0 normal end, 2 the bus or the name is not available.
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/automation/automation_server.h"
#include "platform/automation/registration.h"
#include "platform/automation/switches.h"

namespace automation = veltrano::automation;

namespace {

// Each client's object counts its own calls, to show objects are per client.
class EchoObject : public automation::AutomationObject {
 public:
  // Incremented by Echo and read back by Calls on the same object.
  int calls = 0;
};

using HeldCalls = std::vector<std::pair<automation::DelayedReply, QString>>;

// The server is passed as a pointer to a pointer because this spec must exist before the server is
// built; main fills in the pointer afterwards, and Objects dereferences it only when that method
// is called. Hold and ReleaseHeld share the one held list.
automation::InterfaceSpec EchoInterface(const automation::AutomationServer* const* server,
                                        std::shared_ptr<HeldCalls> held) {
  using automation::Call;
  using automation::Param;
  return {QStringLiteral("Veltrano.Test.IEcho"),
          {
              {QStringLiteral("Echo"), {{QStringLiteral("text"), QStringLiteral("s")}},
               {{QStringLiteral("result"), QStringLiteral("s")}},
               [](Call& call) {
                 // call.object<EchoObject>() is the object this call is bound to, so the count
                 // grows only on that object.
                 ++call.object<EchoObject>().calls;
                 call.Reply({call.String(0)});
               }},
              {QStringLiteral("Fail"), {{QStringLiteral("description"), QStringLiteral("s")}}, {},
               [](Call& call) { throw automation::AutomationError(call.String(0).toStdString()); }},
              // Held until ReleaseHeld, to show that a delayed call leaves the
              // event loop serving other calls.
              {QStringLiteral("Hold"), {{QStringLiteral("text"), QStringLiteral("s")}},
               {{QStringLiteral("result"), QStringLiteral("s")}},
               [held](Call& call) { held->emplace_back(call.Delay(), call.String(0)); }},
              {QStringLiteral("ReleaseHeld"), {}, {{QStringLiteral("count"), QStringLiteral("i")}},
               [held](Call& call) {
                 // The count is taken before the list is cleared, so the reply says how many held
                 // calls were just answered.
                 const int count = static_cast<int>(held->size());
                 for (const auto& [reply, text] : *held) reply.Reply({text});
                 // Clearing means a second ReleaseHeld answers 0, and no held call is replied to
                 // twice.
                 held->clear();
                 call.Reply({count});
               }},
              {QStringLiteral("Swap"),
               {{QStringLiteral("len"), QStringLiteral("n")}, {QStringLiteral("data"), QStringLiteral("s")}},
               {{QStringLiteral("len"), QStringLiteral("n")}, {QStringLiteral("data"), QStringLiteral("s")}},
               [](Call& call) { call.Reply({call.Int16(0) + 1, call.String(1).toUpper()}); }},
              {QStringLiteral("Calls"), {}, {{QStringLiteral("count"), QStringLiteral("i")}},
               [](Call& call) { call.Reply({call.object<EchoObject>().calls}); }},
              {QStringLiteral("Objects"), {}, {{QStringLiteral("count"), QStringLiteral("i")}},
               [server](Call& call) { call.Reply({(*server)->objectCount()}); }},
          }};
}

}  // namespace

int main(int argc, char** argv) {
  // --help is handled before QCoreApplication and switch parsing, so it neither registers anything
  // nor touches the bus.
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    std::puts("Usage: automation_test_server [/RegServer | /UnregServer | /Automation | /Embedding]\n"
              "Test server Veltrano.Test (/Echo, Veltrano.Test.IEcho) for the automation tests.\n"
              "Registry: $VELTRANO_REGISTRY; activation file: $XDG_DATA_HOME/dbus-1/services.\n"
              "Exit codes: 0 normal end, 2 no session bus or the name is taken.");
    return 0;
  }
  QCoreApplication app(argc, argv);
  // Without a switch the plan is kRegisterAndRun, so a start by hand re-registers the server.
  const automation::StartPlan plan = automation::PlanStart(automation::ParseSwitches(argc, argv));
  // The single owned key, the ProgID key, has both entries below it, so unregistration removes
  // them together.
  const automation::ServerRegistration registration{
      "Veltrano.Test", {{"Veltrano.Test", "", "Test Object"}, {"Veltrano.Test\\CLSID", "", "{TEST}"}},
      {"Veltrano.Test"}};
  const veltrano::Status registered =
      automation::ApplyRegistration(plan.action, registration, automation::CurrentProgramPath());
  // A registration failure is only logged; the start goes on.
  if (!registered.ok()) std::fprintf(stderr, "registration: %s\n", registered.ToString().c_str());
  if (plan.action == automation::StartAction::kRegisterAndExit ||
      plan.action == automation::StartAction::kUnregisterAndExit) {
    return 0;
  }
  // Stays null until the server exists; the Objects handler reads the server through this
  // variable.
  const automation::AutomationServer* self = nullptr;
  automation::AutomationServer server(
      QStringLiteral("Veltrano.Test"), QStringLiteral("/Echo"), EchoInterface(&self, std::make_shared<HeldCalls>()),
      [](const QString&) { return std::make_unique<EchoObject>(); }, plan.lifetime);
  // Set before Start, so the Objects handler can never see a null server.
  self = &server;
  QObject::connect(&server, &automation::AutomationServer::objectCreated, [&server] {
    std::printf("CREATED %d\n", server.objectCount());
    // Flushed at once so a test reading the pipe sees each line as it is printed, not when the
    // buffer fills.
    std::fflush(stdout);
  });
  QObject::connect(&server, &automation::AutomationServer::objectReleased, [&server] {
    std::printf("RELEASED %d\n", server.objectCount());
    std::fflush(stdout);
  });
  const veltrano::Status started = server.Start(QDBusConnection::sessionBus());
  if (!started.ok()) {
    std::fprintf(stderr, "%s\n", started.ToString().c_str());
    return 2;
  }
  // Printed only after Start succeeded, so a test can wait for this line before calling the
  // server.
  std::printf("READY\n");
  std::fflush(stdout);
  return app.exec();
}
