/*
 * Qt implementations of the transfer program's views and message boxes, built so callers on worker
 * threads never touch widgets directly. Updates go through Later, which queues a lambda on the
 * widget's thread and drops it if the widget is gone. Widget creation and modal dialogs go through
 * OnMainThread, which runs the work on the application thread and waits for it. QtTransferWindows
 * owns the FTP session window and creates new ping and HTTP views on request. QtMessageHost shows
 * real boxes, or, when VELTFTP_BOX_ANSWERS is set, answers from that list without showing
 * anything.
 */
#include "transfer/qt_windows.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QVBoxLayout>

#include <cstdlib>
#include <sstream>

#include "transfer/ftp_session.h"

namespace veltrano::transfer {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Queues `work` on the widget's thread; dropped when the widget is gone.
template <typename Widget, typename Work>
void Later(Widget* widget, Work work) {
  // The guard is checked when the queued call runs, because the widget may be deleted in between.
  // The call is queued even from the widget's own thread, so it never runs inside the caller.
  QPointer<Widget> guard(widget);
  QMetaObject::invokeMethod(
      widget,
      [guard, work] {
        if (guard) work(guard.data());
      },
      Qt::QueuedConnection);
}

// A small window of one ping test.
class PingWindow : public QWidget {
 public:
  PingWindow() {
    setWindowTitle(QStringLiteral("PingForm"));
    resize(200, 102);
    auto* layout = new QVBoxLayout(this);
    auto* memo = new QPlainTextEdit(this);
    memo->setReadOnly(true);
    layout->addWidget(memo);
  }
};

class QtPingView : public PingView {
 public:
  QtPingView() {
    // The blocking call creates the window on the GUI thread and sets window_ before the
    // constructor returns.
    OnMainThread([this] { window_ = new PingWindow(); });
  }
  // Deletion is queued behind any updates already queued for the window.
  ~QtPingView() override { Later(window_.data(), [](PingWindow* w) { w->deleteLater(); }); }
  void Show(const std::string& caption) override {
    Later(window_.data(), [caption](PingWindow* w) {
      w->setWindowTitle(Q(caption));
      w->show();
    });
  }
  void Close() override { Later(window_.data(), [](PingWindow* w) { w->hide(); }); }

 private:
  QPointer<PingWindow> window_;
};

class HttpWindow : public QWidget {
 public:
  explicit HttpWindow(bool secure) {
    resize(secure ? 403 : 395, secure ? 180 : 131);
    auto* layout = new QVBoxLayout(this);
    label = new QLabel(this);
    address = new QLineEdit(this);
    address->setReadOnly(true);
    progress = new QProgressBar(this);
    status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    layout->addWidget(label);
    layout->addWidget(address);
    layout->addWidget(progress);
    layout->addWidget(status);
  }
  QLabel* label;
  QLineEdit* address;
  QProgressBar* progress;
  QStatusBar* status;
};

class QtHttpView : public HttpView {
 public:
  explicit QtHttpView(bool secure) {
    OnMainThread([this, secure] { window_ = new HttpWindow(secure); });
  }
  ~QtHttpView() override { Later(window_.data(), [](HttpWindow* w) { w->deleteLater(); }); }
  void SetTexts(const std::string& caption, const std::string& label) override {
    Later(window_.data(), [caption, label](HttpWindow* w) {
      w->setWindowTitle(Q(caption));
      w->label->setText(Q(label));
    });
  }
  void ShowAddress(bool show, const std::string& url) override {
    Later(window_.data(), [show, url](HttpWindow* w) {
      w->address->setText(Q(url));
      w->address->setVisible(show);
      // The label is hidden together with the address.
      w->label->setVisible(show);
    });
  }
  void SetProgress(int maximum, int position) override {
    Later(window_.data(), [maximum, position](HttpWindow* w) {
      w->progress->setRange(0, maximum);
      // A position past the maximum shows as a full bar.
      w->progress->setValue(std::min(position, maximum));
    });
  }
  void SetStatus(const std::string& text) override {
    Later(window_.data(), [text](HttpWindow* w) { w->status->showMessage(Q(text)); });
  }
  void SetVisible(bool visible) override {
    Later(window_.data(), [visible](HttpWindow* w) {
      w->setVisible(visible);
      if (visible) w->raise();
    });
  }

 private:
  QPointer<HttpWindow> window_;
};

// The dial-up entry chooser ("Opkald").
class ConnectDialog : public QDialog {
 public:
  ConnectDialog(const std::string& caption, const std::string& label, const std::vector<std::string>& entries,
                int selected) {
    setWindowTitle(Q(caption));
    resize(342, 164);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(Q(label), this);
    combo = new QComboBox(this);
    // Editable, so the user may type an entry that is not in the list; a negative selection leaves
    // the edit text empty.
    combo->setEditable(true);
    for (const auto& entry : entries) combo->addItem(Q(entry));
    combo->setCurrentIndex(selected);
    if (selected < 0) combo->setEditText(QString());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(text);
    layout->addWidget(combo);
    layout->addWidget(buttons);
  }
  QComboBox* combo;
};

QMessageBox::StandardButtons ButtonsOf(int flags) {
  // Only the button-type bits count; any type not listed gives a single OK button.
  switch (flags & kMbTypeMask) {
    case kMbOkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case kMbAbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case kMbYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case kMbYesNo: return QMessageBox::Yes | QMessageBox::No;
    case kMbRetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

QMessageBox::Icon IconOf(int flags) {
  switch (flags & kMbIconMask) {
    case kMbIconHand: return QMessageBox::Critical;
    case kMbIconQuestion: return QMessageBox::Question;
    case kMbIconExclamation: return QMessageBox::Warning;
    case kMbIconAsterisk: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// Maps the clicked button back to its id; any other result counts as Cancel.
int IdOf(int button) {
  switch (button) {
    case QMessageBox::Ok: return kIdOk;
    case QMessageBox::Cancel: return kIdCancel;
    case QMessageBox::Abort: return kIdAbort;
    case QMessageBox::Retry: return kIdRetry;
    case QMessageBox::Ignore: return kIdIgnore;
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    default: return kIdCancel;
  }
}

}  // namespace

// On the application thread the work runs directly, since a blocking queued call to its own thread
// would deadlock. From other threads the caller waits until the work is done, which is why
// reference captures are allowed. A QCoreApplication must exist.
void OnMainThread(const std::function<void()>& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (QThread::currentThread() == app->thread()) {
    work();
  } else {
    QMetaObject::invokeMethod(app, work, Qt::BlockingQueuedConnection);
  }
}

// Unlike the ping and HTTP windows, this one is built on the calling thread, so QtTransferWindows
// must be constructed on the GUI thread, as Qt widgets require.
FtpSessionWindow::FtpSessionWindow() {
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QStringLiteral("FTP - Session"));
  resize(278, 268);
  auto* layout = new QVBoxLayout(this);
  from_label_ = new QLabel(QStringLiteral("Fra"), this);
  from_ = new QLineEdit(this);
  from_->setReadOnly(true);
  from_->setFocusPolicy(Qt::NoFocus);
  to_label_ = new QLabel(this);
  to_ = new QLineEdit(this);
  to_->setReadOnly(true);
  to_->setFocusPolicy(Qt::NoFocus);
  abort_ = new QPushButton(QStringLiteral("Afbryd"), this);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  log_ = new QPlainTextEdit(this);
  log_->setReadOnly(true);
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  log_->setMaximumBlockCount(kLogLines);  // also keeps no undo history
  status_ = new QStatusBar(this);
  for (QWidget* widget : std::initializer_list<QWidget*>{from_label_, from_, to_label_, to_, abort_, progress_, log_, status_}) {
    layout->addWidget(widget);
  }
  // Called on the main thread while the transfer runs on the call worker.
  connect(abort_, &QPushButton::clicked, this, [this] {
    // A click with no session attached is ignored.
    if (session_ != nullptr) session_->AbortClicked();
  });
}

void FtpSessionWindow::SetTexts(const std::string& caption, const std::string& from_label, const std::string& to_label,
                                const std::string& abort_caption) {
  Later(this, [caption, from_label, to_label, abort_caption](FtpSessionWindow* w) {
    w->setWindowTitle(Q(caption));
    w->from_label_->setText(Q(from_label));
    w->to_label_->setText(Q(to_label));
    w->abort_->setText(Q(abort_caption));
  });
}

void FtpSessionWindow::SetVisible(bool visible) {
  Later(this, [visible](FtpSessionWindow* w) { w->setVisible(visible); });
}

void FtpSessionWindow::SetNames(const std::string& local, const std::string& remote) {
  Later(this, [local, remote](FtpSessionWindow* w) {
    w->from_->setText(Q(local));
    w->to_->setText(Q(remote));
  });
}

void FtpSessionWindow::ResetProgress() {
  Later(this, [](FtpSessionWindow* w) { w->progress_->setValue(0); });
}

void FtpSessionWindow::AddLogLine(const std::string& line) {
  // At most 4 UTF-8 bytes make one character, so the cut keeps enough text for the length check.
  // Longer lines are cut to kLogLineChars − 3 UTF-16 units, minus a dangling high surrogate so no
  // pair is split, then "..." brings the total to at most kLogLineChars.
  QString shown = Q(line.substr(0, 4 * kLogLineChars));  // enough bytes for the characters shown
  if (shown.size() > kLogLineChars) {
    shown.truncate(kLogLineChars - 3);
    if (shown.back().isHighSurrogate()) shown.chop(1);
    shown += QStringLiteral("...");
  }
  Later(this, [shown](FtpSessionWindow* w) {
    w->status_->showMessage(shown);
    w->log_->appendPlainText(shown);
    w->log_->moveCursor(QTextCursor::End);
  });
}

QtTransferWindows::QtTransferWindows() : ftp_window_(std::make_unique<FtpSessionWindow>()) {}
QtTransferWindows::~QtTransferWindows() = default;

// The window belongs to this object and lives as long as it does; each New call creates a separate
// window.
FtpSessionView* QtTransferWindows::FtpView() { return ftp_window_.get(); }
std::unique_ptr<PingView> QtTransferWindows::NewPingView() { return std::make_unique<QtPingView>(); }
std::unique_ptr<HttpView> QtTransferWindows::NewHttpView(bool secure) { return std::make_unique<QtHttpView>(secure); }

QtMessageHost::QtMessageHost() {
  // The variable being set at all, even to an empty value, makes the host unattended. Empty items
  // are skipped, and items atoi cannot read become 0.
  if (const char* answers = std::getenv("VELTFTP_BOX_ANSWERS"); answers != nullptr) {
    unattended_ = true;
    std::istringstream list(answers);
    for (std::string item; std::getline(list, item, ',');) {
      if (!item.empty()) answers_.push_back(std::atoi(item.c_str()));
    }
  }
}

int QtMessageHost::Show(const std::string& text, const std::string& caption, int flags) {
  if (unattended_) {
    // Answers are used in order, one per box; once they run out, each box gets FirstButton for its
    // flags.
    if (answers_.empty()) return FirstButton(flags);
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  int result = kIdCancel;
  OnMainThread([&] {
    QMessageBox box(IconOf(flags), Q(caption), Q(text), ButtonsOf(flags));
    result = IdOf(box.exec());
  });
  return result;
}

std::optional<std::string> QtMessageHost::ChooseConnection(const std::string& caption, const std::string& label,
                                                           const std::vector<std::string>& entries, int selected) {
  // An unattended host has no answer for the chooser and returns nullopt, as if cancelled.
  if (unattended_) return std::nullopt;
  std::optional<std::string> chosen;
  OnMainThread([&] {
    ConnectDialog dialog(caption, label, entries, selected);
    // The edited text is returned even when it matches no entry.
    if (dialog.exec() == QDialog::Accepted) chosen = dialog.combo->currentText().toStdString();
  });
  return chosen;
}

}  // namespace veltrano::transfer
