// quillet: finds and starts the mail program for Herdwise (see --help).
#include <cstring>
#include <iostream>

#include "maillauncher/mail_launcher.h"

namespace {

constexpr char kUsage[] =
    "Usage: quillet [ANY]\n"
    "\n"
    "Reads the mail program's folder from the registry value \"Main Dir\" under\n"
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\TavroSys ($VELTRANO_REGISTRY, else\n"
    "$XDG_CONFIG_HOME/veltrano/registry.reg). With any argument it starts\n"
    "<folder>TavroSmtp.exe (without arguments, without waiting for it).\n"
    "\n"
    "The result goes to \"quillet.log\" in the current folder, written anew:\n"
    "  1                  no folder is registered\n"
    "  0, folder          a folder is registered (no argument given)\n"
    "  0                  the mail program was started\n"
    "  2                  the mail program could not be started\n"
    "\n"
    "Exit codes:\n"
    "  0  always; the result is in the log only\n";

}  // namespace

int main(int argc, char** argv) {
  // Only a lone -h or --help prints the usage. Any other argument list, even "--help x", counts as
  // a start request.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  namespace ml = veltrano::maillauncher;
  // The registry file comes from DesktopRegistryFile(); the tests steer it with VELTRANO_REGISTRY.
  const veltrano::registry::Registry registry(veltrano::registry::DesktopRegistryFile());
  // The log name is relative, so the log lands in the current folder. The returned text is not
  // used here.
  ml::RunMailLauncher(argc > 1, registry, ml::kResultLogName, ml::StartProgram);
  // Callers learn the outcome from the log alone, never from the exit code.
  return 0;
}
