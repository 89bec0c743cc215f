// brovik: imports farrowing registrations into Herdwise's registration
// files (see --help).
#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "farrowimport/import_log.h"
#include "farrowimport/main_form.h"
#include "farrowimport/registration_import.h"
#include "platform/recordmanager/record_manager.h"

namespace {

constexpr char kUsage[] =
    "Usage: brovik [REGISTRATION-FOLDER]\n"
    "\n"
    "Imports the farrowing registrations not yet imported from the table \"dat\"\n"
    "of the farrowing database into \"ottla.reg\" and \"terminal.reg\", and marks\n"
    "each imported row. REGISTRATION-FOLDER is put in front of the file names as\n"
    "it stands, so it ends with \"/\" (none: the current folder); the full path\n"
    "has room for 54 characters. A missing registration file is made from its\n"
    "empty template in ./REG_FIL/.\n"
    "\n"
    "Settings: herdwise.ini in the program's folder (or $BROVIK_PROGRAM_FOLDER),\n"
    "section [Ottla]: DatabasePath, the folder of \"database.mdb\" (an SQLite\n"
    "database read through ODBC; at most 79 characters), and OdbcDriver (SQLite3).\n"
    "Log: brovik.log in the current folder, written anew each run.\n"
    "Journal: brovik.journal in REGISTRATION-FOLDER holds the batch in flight;\n"
    "a run that was stopped leaves it, and the next run finishes or forgets it.\n"
    "Lock: a run holds brovik.lock in REGISTRATION-FOLDER; a run started while\n"
    "another holds it adds a line saying so to brovik.log and ends without\n"
    "importing.\n"
    "\n"
    "Exit codes:\n"
    "  0  always; what happened is in brovik.log\n";

std::filesystem::path ProgramFolder() {
  const char* named = std::getenv("BROVIK_PROGRAM_FOLDER");
  if (named != nullptr && named[0] != '\0') return named;
  return QCoreApplication::applicationDirPath().toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  namespace bk = veltrano::brovik;
  bk::ImportLog log(bk::kImportLogName);
  QApplication app(argc, argv);  // takes its own options out of argv
  QApplication::setApplicationName(bk::kApplicationTitle);

  veltrano::recordmanager::RecordManager record_manager;
  bk::MainFormSetup setup;
  setup.registration_directory = argc > 1 ? argv[1] : "";
  setup.herdwise_ini = ProgramFolder() / bk::kHerdwiseIniName;
  setup.record_manager = &record_manager;
  setup.log = &log;
  bk::TMainForm form(setup);
  form.show();
  app.exec();
  return 0;
}
