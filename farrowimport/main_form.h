// The import's window "Ottla Importer": a small fixed window without
// controls that exists while the import runs. Showing it starts the import
// (FormShow); when the import is done the window closes itself, except
// after a database failure, whose error box leaves it open until the user
// closes it.
#pragma once

#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>

#include "farrowimport/error_box.h"
#include "farrowimport/file_slot_table.h"
#include "farrowimport/folder_lock.h"
#include "farrowimport/import_log.h"
#include "farrowimport/registration_import.h"
#include "platform/recordmanager/record_manager.h"

namespace veltrano::brovik {

// Error boxes as QMessageBox (critical), parented to the window.
class QtErrorBox : public ErrorBox {
 public:
  explicit QtErrorBox(QWidget* parent) : parent_(parent) {}
  void Show(const std::string& caption, const std::string& text) override;

 private:
  QWidget* parent_;
};

struct MainFormSetup {
  std::string registration_directory;  // argument 1, a plain prefix of the file names
  std::filesystem::path herdwise_ini;
  recordmanager::RecordManagerCall* record_manager = nullptr;  // REQUIRED
  ImportLog* log = nullptr;                                    // REQUIRED
  std::optional<FolderLock> lock;                              // REQUIRED: StartRun's
  ErrorBox* error_box = nullptr;                               // null: QtErrorBox
};

class TMainForm : public QWidget {
  Q_OBJECT

 public:
  explicit TMainForm(MainFormSetup setup, QWidget* parent = nullptr);

  // The import's outcome once it has run.
  std::optional<RegistrationImport::Outcome> outcome() const { return outcome_; }
  const TFileSlotTable& file_slots() const { return slots_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();

  MainFormSetup setup_;
  QtErrorBox qt_error_box_;
  TFileSlotTable slots_;
  bool shown_ = false;
  std::optional<RegistrationImport::Outcome> outcome_;
};

}  // namespace veltrano::brovik
