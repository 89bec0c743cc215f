// The download window "Download afregning" (TDLAfregning): the slaughterhouse
// choice, login, period and supplier list, the Download button, the busy
// animation and the status bar. Its rules live in carvex_core; this class
// only wires them to the widgets.
#pragma once

#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/dpapi/data_protector.h"
#include "settlement/service_settings.h"
#include "settlement/settlement_download.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace veltrano::settlement {

// The message boxes of the window, behind one seam so tests answer them.
class WindowDialogs {
 public:
  virtual ~WindowDialogs() = default;
  // An OK box.
  virtual void Inform(QWidget* parent, const QString& caption, const QString& text) = 0;
  // A Yes/No box; true for Yes.
  virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
};

// QMessageBox.
class MessageBoxDialogs : public WindowDialogs {
 public:
  void Inform(QWidget* parent, const QString& caption, const QString& text) override;
  bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) override;
};

struct WindowSetup {
  std::filesystem::path work_folder;   // reply, built and result files (the current folder)
  ServiceSettings services;
  const dpapi::DataProtector* protector = nullptr;  // null: passwords are not stored
  WindowDialogs* dialogs = nullptr;                 // null: message boxes
};

class TDLAfregning : public QWidget, private DownloadUi {
  Q_OBJECT

 public:
  explicit TDLAfregning(WindowSetup setup, QWidget* parent = nullptr);
  ~TDLAfregning() override;

  // Settings path := folder + "/download.dat".
  void SetSettingsDir(const std::filesystem::path& folder);
  void SetCategory(const std::string& code) { category_ = code; }
  // Adds the number's decimal text unless present; numbers not above 0 are ignored.
  void AddSupplier(int32_t number);
  void LoadSettings(const std::filesystem::path& path);
  void SaveSettings(const std::filesystem::path& path);
  void SetBusy(bool busy);
  void ShowStatus(const std::string& text, bool with_box) override;

  // True when Download was pressed (the exit code is then 1).
  bool ModalResultOk() const { return modal_result_ok_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class ThreadedRunner;

  void BuildControls();
  void RadioDCClick();
  void AButton1Click();
  bool FormCloseQuery();
  Slaughterhouse CheckedSlaughterhouse() const;

  // DownloadUi
  void ShowMessage(const std::string& text) override;
  void SetAnimation(bool running) override;

  WindowSetup setup_;
  MessageBoxDialogs default_dialogs_;
  std::unique_ptr<ThreadedRunner> runner_;
  std::filesystem::path settings_path_;
  std::string category_ = "S";
  bool modal_result_ok_ = false;
  bool shown_ = false;
  SettlementDownload* running_ = nullptr;  // the download in progress, if any

  QGroupBox* radio_group_ = nullptr;
  QButtonGroup* radio_buttons_ = nullptr;
  QRadioButton* radio_dc_ = nullptr;
  QRadioButton* radio_tican_ = nullptr;
  QRadioButton* radio_sb_ = nullptr;
  QLabel* dc_logo_ = nullptr;
  QLabel* tican_logo_ = nullptr;
  QLabel* sb_logo_ = nullptr;
  QLineEdit* se_nr_edit_ = nullptr;
  QLineEdit* id_edit_ = nullptr;
  QLineEdit* kodeord_edit_ = nullptr;
  QCheckBox* kodeord_check_ = nullptr;
  QLineEdit* p_start_edit_ = nullptr;
  QLineEdit* p_slut_edit_ = nullptr;
  QListWidget* lev_nr_list_ = nullptr;
  QPushButton* a_button1_ = nullptr;
  QProgressBar* animate1_ = nullptr;
  QStatusBar* status_bar_ = nullptr;
};

}  // namespace veltrano::settlement
