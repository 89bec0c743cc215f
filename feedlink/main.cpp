// veltipcc: the feeding-computer link server. Keeps one TCP connection to the
// feeding computer's network controller and serves the automation object
// VeltIPCC.IPCC on the D-Bus session bus. See docs/veltipcc.md.
#include <QApplication>
#include <QDBusConnection>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "feedlink/ipcc_impl.h"
#include "feedlink/link_settings.h"
#include "feedlink/veltipcc_form.h"
#include "platform/automation/automation_server.h"
#include "platform/automation/registration.h"
#include "platform/automation/switches.h"

namespace automation = veltrano::automation;
namespace feedlink = veltrano::feedlink;

namespace {

constexpr char kUsage[] =
    "Usage: veltipcc [/RegServer | /UnregServer | /Automation | /Embedding]\n"
    "\n"
    "Feeding-computer link server: keeps one connection to the feeding computer's\n"
    "network controller and serves VeltIPCC.IPCC (object /IPCC, interface\n"
    "VeltIPCC.IIIPCC) on the D-Bus session bus. Switches may start with / or -\n"
    "and are read in any case.\n"
    "\n"
    "  /RegServer    register the server (registry and D-Bus activation file), end\n"
    "  /UnregServer  remove that registration, end\n"
    "  /Automation   started for a client: end when the last client has left\n"
    "  /Embedding    started for a client: keep running until closed\n"
    "  (none)        register, then run until closed\n"
    "  --help        this text\n"
    "\n"
    "Files: $VELTRANO_WINDOWS_DIR/NetIpccIpccSettings.ini (default folder\n"
    "$XDG_CONFIG_HOME/veltrano), section [SocketSettings], keys IpccIpAddress\n"
    "(127.0.0.1) and IpccIpPort (5103); the registry file $VELTRANO_REGISTRY\n"
    "(default $XDG_CONFIG_HOME/veltrano/registry.reg); the activation file\n"
    "$XDG_DATA_HOME/dbus-1/services/VeltIPCC.IPCC.service.\n"
    "\n"
    "Exit codes: 0 normal end (also after /RegServer and /UnregServer, whether\n"
    "or not the registration could be written); 2 the session bus cannot be\n"
    "reached or VeltIPCC.IPCC is already served by another process.\n";

// Each argument is compared exactly and case-sensitively, so one of these three spellings anywhere
// in the command line wins over every other switch.
bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "/?") == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // This is checked before anything else, so asking for help never touches the registration or the
  // bus.
  if (AsksForHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const automation::StartPlan plan = automation::PlanStart(automation::ParseSwitches(argc, argv));
  const std::filesystem::path program = automation::CurrentProgramPath();
  // The program's own path goes into the registration, so activation later starts this same
  // binary.
  const veltrano::Status registered =
      automation::ApplyRegistration(plan.action, feedlink::TIPCCImpl::Registration(program), program);
  // A failed registration is only reported. The program goes on, and the two registration switches
  // still end with 0.
  if (!registered.ok()) std::fprintf(stderr, "veltipcc: registration: %s\n", registered.ToString().c_str());
  // These actions return before any QApplication exists, so no window is made and no connection to
  // the controller is opened.
  if (plan.action == automation::StartAction::kRegisterAndExit ||
      plan.action == automation::StartAction::kUnregisterAndExit) {
    return 0;
  }

  // Without a screen the window is drawn offscreen and the server runs the same.
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
      std::getenv("QT_QPA_PLATFORM") == nullptr) {
    // This must happen before QApplication is built, because the platform plugin is chosen then.
    // An explicit QT_QPA_PLATFORM is left as it is.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication app(argc, argv);
  // Closing the window must not end the event loop by itself. Quitting goes through the form's
  // closed signal, which is emitted only after the close guard has let the close through.
  app.setQuitOnLastWindowClosed(false);

  // The form owns the socket and the link that the server's interface talks to. It is made before
  // the server and, being declared first, is destroyed after it.
  feedlink::TVeltIPCCForm form(feedlink::ReadLinkSettings(feedlink::SettingsFile()));
  automation::AutomationServer server(QString::fromLatin1(feedlink::kBusName),
                                      QString::fromLatin1(feedlink::kObjectPath),
                                      feedlink::TIPCCImpl::Interface(form.link()), nullptr, plan.lifetime);
  // Claiming the bus name fails when another process already serves it. Returning here, before
  // Open, keeps a second instance from connecting to the controller.
  const veltrano::Status started = server.Start(QDBusConnection::sessionBus());
  if (!started.ok()) {
    std::fprintf(stderr, "veltipcc: %s\n", started.ToString().c_str());
    return 2;
  }
  // The guard reads the server's count of objects that clients hold. Capturing by reference holds
  // because server lives until main returns after exec.
  form.SetCloseGuard([&server] { return server.objectCount(); });
  QObject::connect(&form, &feedlink::TVeltIPCCForm::closed, &app, &QCoreApplication::quit);
  form.showMinimized();
  // Open only starts the connection; its progress is handled as socket events once exec runs the
  // loop.
  form.Open();
  return app.exec();
}
