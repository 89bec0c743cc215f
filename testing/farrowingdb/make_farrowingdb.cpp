// make-farrowingdb: writes a sample farrowing database, the registration
// templates and herdwise.ini into a folder, to try brovik by hand.
#include <cstring>
#include <iostream>
#include <string>

#include "testing/farrowingdb/farrowing_db.h"

namespace {

// Printed to stdout for --help and to stderr with exit code 2 for any bad command line.
constexpr char kUsage[] =
    "Usage: make-farrowingdb --folder DIR [--rows N] [--seed S]\n"
    "\n"
    "Writes DIR/database.mdb (table \"dat\", N rows not yet imported, default 20),\n"
    "DIR/REG_FIL/ottla.reg and DIR/REG_FIL/terminal.reg (empty templates) and\n"
    "DIR/herdwise.ini ([Ottla] DatabasePath=DIR). Then, in DIR:\n"
    "  BROVIK_PROGRAM_FOLDER=DIR brovik DIR/reg/\n"
    "\n"
    "Exit codes: 0 written, 1 a file could not be written, 2 bad command line.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  size_t rows = 20;
  uint32_t seed = 1;
  // Each value option consumes the next argument only when there is one. "--rows" as the last
  // argument has no value, falls to the else branch and gives exit code 2.
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool has_value = i + 1 < argc;
    if (option == "--help" || option == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (option == "--folder" && has_value) {
      folder = argv[++i];
    } else if (option == "--rows" && has_value) {
      rows = std::stoul(argv[++i]);
    } else if (option == "--seed" && has_value) {
      seed = static_cast<uint32_t>(std::stoul(argv[++i]));
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  // --folder is the one required option; rows and seed fall back to 20 and 1.
  if (folder.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  namespace fdb = veltrano::farrowingdb;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  // DIR/reg is the registration folder the usage text tells brovik to read.
  std::filesystem::create_directories(std::filesystem::path(folder) / "reg", error);
  // The braced list is built before the loop runs, so all three writes happen even when an earlier
  // one fails. Only the first failing status is reported, with exit code 1.
  for (const veltrano::Status& status :
       {fdb::WriteFarrowingDatabase(std::filesystem::path(folder) / "database.mdb", fdb::GenerateRows(rows, seed)),
        fdb::WriteRegistrationTemplates(std::filesystem::path(folder) / "REG_FIL"),
        fdb::WriteHerdwiseIni(folder, std::filesystem::absolute(folder).string())}) {
    if (!status.ok()) {
      std::cerr << "make-farrowingdb: " << status.message() << "\n";
      return 1;
    }
  }
  return 0;
}
