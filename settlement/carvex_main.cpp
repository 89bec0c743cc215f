// carvex: downloads slaughter settlements for Herdwise (see --help).
#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "platform/dpapi/data_protector.h"
#include "settlement/dl_afregning.h"
#include "settlement/service_settings.h"
#include "settlement/supplier_list.h"

namespace {

// Printed for --help or -h. The exit codes it lists are main's return value.
constexpr char kUsage[] =
    "Usage: carvex [SETTINGS-FOLDER [CATEGORY]]\n"
    "\n"
    "Downloads slaughter settlements for the supplier numbers in \"slglevnr.dat\"\n"
    "(current folder) from Danish Crown, Tican or Slagteriet Brørup.\n"
    "\n"
    "  SETTINGS-FOLDER  folder of \"download.dat\" (the window's stored choices);\n"
    "                   without it nothing is loaded or stored\n"
    "  CATEGORY         category code sent to Danish Crown (default S)\n"
    "\n"
    "Files (current folder): slglevnr.dat (input); slg.dat, slgsap.dat, slgtic.dat,\n"
    "slgsb.dat, slgdmc.dat (results); *.tmp while a download builds them.\n"
    "Service addresses: [Services] of carvex.ini beside the program, or the file\n"
    "named by CARVEX_CONFIG. The stored password is protected with the key\n"
    "$XDG_CONFIG_HOME/veltrano/dpapi.key (~/.config when unset).\n"
    "\n"
    "Exit codes:\n"
    "  0  the window was closed without pressing Download\n"
    "  1  Download was pressed at least once (whether or not it succeeded)\n";

// A non-empty CARVEX_CONFIG wins; otherwise the file sits beside the executable.
// applicationDirPath needs the QApplication, so this is called only after it exists.
std::filesystem::path ServiceSettingsFile() {
  const char* named = std::getenv("CARVEX_CONFIG");
  if (named != nullptr && named[0] != '\0') return named;
  return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
         veltrano::settlement::kServiceSettingsFileName;
}

}  // namespace

int main(int argc, char** argv) {
  // The help flags are checked before QApplication is constructed, so printing the usage does not
  // start the GUI.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kUsage;
      return 0;
    }
  }
  QApplication app(argc, argv);
  // The application's title; not the display name, which Qt would add to the window caption.
  QApplication::setApplicationName("Download Slagteriafregninger");
  const QStringList args = QApplication::arguments();

  namespace st = veltrano::settlement;
  std::optional<veltrano::dpapi::DataProtector> protector;
  // Without a protector the program still runs: setup.protector stays null and the error goes to
  // standard error.
  if (auto opened = veltrano::dpapi::DataProtector::OpenForCurrentUser(); opened.ok()) {
    protector.emplace(std::move(opened).value());
  } else {
    std::cerr << "carvex: passwords will not be stored: " << opened.status().message() << "\n";
  }

  st::WindowSetup setup;
  setup.work_folder = std::filesystem::current_path();
  setup.services = st::LoadServiceSettings(ServiceSettingsFile());
  setup.protector = protector ? &*protector : nullptr;
  st::TDLAfregning window(setup);

  const st::SupplierList suppliers = st::ReadSupplierFile(st::kSupplierFileName);
  // AddSupplier drops numbers not above 0 and duplicates, so the list holds each positive number
  // once.
  for (const std::string& number : suppliers.items()) window.AddSupplier(std::stoi(number));
  // Must come before show(): the window loads its settings on the first show from the path set
  // here. Without the argument that path stays empty.
  if (args.size() > 1) window.SetSettingsDir(args[1].toStdString());
  // The category reaches the window as Latin-1 bytes.
  if (args.size() > 2) window.SetCategory(args[2].toLatin1().toStdString());

  window.show();
  app.exec();
  // ModalResultOk turns true as soon as Download is pressed, so any press gives exit code 1.
  return window.ModalResultOk() ? 1 : 0;
}
