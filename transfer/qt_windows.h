// The Qt front of the transfer server: the FTP session window, the per-call
// HTTP and ping windows, the dial-up chooser and the message boxes. The core
// calls them from the call worker; every widget lives on the main thread and
// each call is handed over to it. Offscreen they behave the same.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <memory>

#include "transfer/message_host.h"
#include "transfer/transfer_windows.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QComboBox;

namespace veltrano::transfer {

class FtpSession;

// The FTP session window (278 x 268, tool window, no border icons). Its log
// shows the newest kLogLines lines, each cut to kLogLineChars characters;
// "ftp.log" keeps every line whole, so a long session or a huge host name
// does not make the window grow without end.
class FtpSessionWindow : public QWidget, public FtpSessionView {
 public:
  static constexpr int kLogLines = 500;
  static constexpr int kLogLineChars = 1000;

  FtpSessionWindow();
  // The abort button breaks off what `session` runs.
  void Attach(FtpSession* session) { session_ = session; }

  void SetTexts(const std::string& caption, const std::string& from_label, const std::string& to_label,
                const std::string& abort_caption) override;
  void SetVisible(bool visible) override;
  void SetNames(const std::string& local, const std::string& remote) override;
  void ResetProgress() override;
  void AddLogLine(const std::string& line) override;

 private:
  QLabel* from_label_;
  QLabel* to_label_;
  QLineEdit* from_;
  QLineEdit* to_;
  QPushButton* abort_;
  QProgressBar* progress_;
  QPlainTextEdit* log_;
  QStatusBar* status_;
  FtpSession* session_ = nullptr;
};

class QtTransferWindows : public TransferWindows {
 public:
  QtTransferWindows();
  ~QtTransferWindows() override;
  FtpSessionView* FtpView() override;
  std::unique_ptr<PingView> NewPingView() override;
  std::unique_ptr<HttpView> NewHttpView(bool secure) override;
  FtpSessionWindow* ftp_window() { return ftp_window_.get(); }

 private:
  std::unique_ptr<FtpSessionWindow> ftp_window_;
};

// Message boxes as QMessageBox and the chooser as a small dialog, shown on
// the main thread. With VELTFTP_BOX_ANSWERS set ("6,7,1": button
// identifiers), boxes are not shown: each takes the next answer (then the
// first button) and the chooser is cancelled; for unattended runs and tests.
class QtMessageHost : public MessageHost {
 public:
  QtMessageHost();
  int Show(const std::string& text, const std::string& caption, int flags) override;
  std::optional<std::string> ChooseConnection(const std::string& caption, const std::string& label,
                                              const std::vector<std::string>& entries, int selected) override;

 private:
  bool unattended_ = false;
  std::deque<int> answers_;
};

// Runs `work` on the main thread and waits for it (directly when already
// there).
void OnMainThread(const std::function<void()>& work);

}  // namespace veltrano::transfer
