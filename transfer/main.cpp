// veltftp: the transfer automation server (bus name "Veltrano.FTP").
#include <QApplication>
#include <QDBusConnection>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "platform/automation/automation_server.h"
#include "platform/automation/registration.h"
#include "platform/automation/switches.h"
#include "transfer/call_queue.h"
#include "transfer/ftp_impl.h"
#include "transfer/ftp_interface.h"
#include "transfer/program_folder.h"
#include "transfer/qt_windows.h"
#include "transfer/trace_log.h"

namespace automation = veltrano::automation;
namespace transfer = veltrano::transfer;

namespace {

// Printed by --help before any setup. The exit code it describes matches main, which returns 0 on
// every path.
constexpr char kUsage[] =
    "Usage: veltftp [/RegServer | /UnregServer | /Automation | /Embedding] [--program-folder DIR]\n"
    "\n"
    "The transfer automation server: serves the object \"/FTP\" (interface Veltrano.IFTP)\n"
    "under the bus name \"Veltrano.FTP\" on the D-Bus session bus.\n"
    "\n"
    "Switches (after \"/\" or \"-\", any case):\n"
    "  RegServer    register (registry stand-in and D-Bus activation file), then end\n"
    "  UnregServer  remove the registration, then end\n"
    "  Automation   started by the bus for a client: end with the last client\n"
    "  Embedding    started by the bus: keep running without clients\n"
    "  (none)       register, then run until CloseApp or the end of the session\n"
    "\n"
    "Options:\n"
    "  --program-folder DIR  the folder of veltftp.log, ftp.log, herdwise.ini and the\n"
    "                        text libraries (GB.dll, <code>.dll); default: the folder of\n"
    "                        this program, or $VELTFTP_PROGRAM_FOLDER when set\n"
    "  --help                this text\n"
    "\n"
    "Environment: VELTFTP_PROGRAM_FOLDER, VELTFTP_BOX_ANSWERS (answer message boxes\n"
    "unattended), VELTRANO_REGISTRY, XDG_DATA_HOME, XDG_CONFIG_HOME.\n"
    "\n"
    "Exit code: 0 (registration failures and a bus that cannot be reached are written\n"
    "to veltftp.log).\n";

// The print and PDF stand-ins are part of this program, so they can always
// be created; each check still makes its invisible parent window.
bool EnsureControl(int /*kind*/, const char* /*file_name*/) {
  // Both arguments are ignored; the call only writes this trace line and reports success.
  transfer::WriteTrace("TConnectForm::TConnectForm");
  return true;
}

// Chooses Qt's offscreen platform when neither an X11 nor a Wayland display is set, so
// QApplication can be built on a headless host; a QT_QPA_PLATFORM that is already set wins. This
// must run before QApplication is constructed.
void UseOffscreenWithoutDisplay() {
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return;
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --program-folder are handled before the first trace line is written.
  // --program-folder consumes the next argument and is ignored when it is the last one.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--program-folder") == 0 && i + 1 < argc) transfer::SetProgramFolder(argv[++i]);
  }
  transfer::WriteTrace("opstart");
  try {
    UseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const automation::StartPlan plan = automation::PlanStart(automation::ParseSwitches(argc, argv));
    // Registration is applied before the plan's action is checked. A failure is only written to
    // the trace and does not stop the start.
    const veltrano::Status registered =
        automation::ApplyRegistration(plan.action, transfer::FtpRegistration(), automation::CurrentProgramPath());
    if (!registered.ok()) transfer::WriteTrace("registrering: " + registered.ToString());
    // The register and unregister switches end here, right after registration.
    if (plan.action == automation::StartAction::kRegisterAndExit ||
        plan.action == automation::StartAction::kUnregisterAndExit) {
      return 0;
    }
    QApplication::setApplicationName(QStringLiteral("Veltrano"));
    // The only window stays hidden, so the event loop must not end just because no window is open.
    QApplication::setQuitOnLastWindowClosed(false);
    transfer::WriteTrace("efter Initialize");
    EnsureControl(1, "VSPRINT7.ocx");
    EnsureControl(4, "VSPDF.ocx");
    transfer::WriteTrace("efter ocx registrering");

    QWidget main_form;  // the hidden main window
    main_form.setWindowTitle(QStringLiteral("MainForm"));
    main_form.resize(483, 305);
    transfer::QtMessageHost message_host;
    // Installed before the transfer objects are made, so their message boxes go to the Qt host
    // rather than the standard-error fallback.
    transfer::SetMessageHost(&message_host);
    transfer::QtTransferWindows windows;
    transfer::TFTPImpl impl(windows);
    // Connects the FTP window to the implementation's session, once both exist.
    windows.ftp_window()->Attach(&impl.session());
    transfer::WriteTrace("efter TForm1 create");

    int exit_code = 0;
    {
      // The queue and the server live in this block, so they are destroyed before the message host
      // is uninstalled and before message_host goes out of scope.
      transfer::CallQueue queue;
      automation::AutomationServer server(transfer::kBusName, transfer::kObjectPath,
                                          transfer::FtpInterface(impl, queue), nullptr, plan.lifetime);
      // A bus that cannot be reached is only traced; app.exec is then skipped and the program
      // still ends with 0.
      const veltrano::Status started = server.Start(QDBusConnection::sessionBus());
      if (!started.ok()) {
        transfer::WriteTrace("WinMain, catch ");
        transfer::WriteTrace(started.message());
      } else {
        exit_code = app.exec();
      }
    }
    // Reset to the fallback before message_host is destroyed at the end of the try block, so the
    // installed pointer never outlives the object.
    transfer::SetMessageHost(nullptr);
    (void)exit_code;
    return 0;
  } catch (const std::exception& error) {
    transfer::WriteTrace("WinMain, catch ");
    transfer::WriteTrace(error.what());
    return 0;
  }
}
