// brovik: imports farrowing registrations into Herdwise's registration
// files (see --help).
#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>

#include "farrowimport/folder_lock.h"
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
    "Log: brovik.log in the current folder, emptied at the start of each run\n"
    "(an older log is overwritten), before the window is needed: a run that\n"
    "finds no display ends there, by Qt's abort, leaving the log empty.\n"
    "Journal: brovik.journal in REGISTRATION-FOLDER holds the batch in flight;\n"
    "a run that was stopped leaves it, and the next run finishes or forgets it.\n"
    "Lock: a run holds brovik.lock in REGISTRATION-FOLDER from its start; a run\n"
    "started while another holds it adds a line saying so to brovik.log (and\n"
    "leaves the rest of it) and ends without importing. The lock must be a\n"
    "regular file (a link or anything else of that name is refused); it is made\n"
    "readable for all, and a run needs no write access to it.\n"
    "REGISTRATION-FOLDER must be on a local disk or on a share whose locks all\n"
    "its users share: on a share mounted without lock support (or reached by\n"
    "another path that does not share its locks) neither the lock nor the\n"
    "registration files' own locks keep two runs apart, and records are lost\n"
    "and the files corrupted.\n"
    "\n"
    "Exit codes:\n"
    "  0  always once the run has started; what happened is in brovik.log\n";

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
  // Before the application, which needs a display: a run that cannot get
  // one still leaves a log of its own, and a run that finds the folder taken
  // needs none.
  const std::string registration_directory = argc > 1 ? argv[1] : "";
  bk::ImportLog log(bk::kImportLogName);
  bk::FolderLock lock = bk::StartRun(registration_directory, log);
  if (lock.state() == bk::FolderLock::State::kTaken) return 0;
  QApplication app(argc, argv);
  QApplication::setApplicationName(bk::kApplicationTitle);

  veltrano::recordmanager::RecordManager record_manager;
  bk::MainFormSetup setup;
  setup.registration_directory = registration_directory;
  setup.herdwise_ini = ProgramFolder() / bk::kHerdwiseIniName;
  setup.record_manager = &record_manager;
  setup.log = &log;
  setup.lock = std::move(lock);
  bk::TMainForm form(std::move(setup));
  form.show();
  app.exec();
  return 0;
}
