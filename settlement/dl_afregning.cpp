/*
 * Builds the settlement download window: a fixed-size Qt widget with controls at set positions. It
 * loads stored choices on the first show, runs a download when the button is pressed, and saves
 * the choices when the window closes. AButton1Click collects the controls into a DownloadInput and
 * runs SettlementDownload synchronously. ThreadedRunner keeps the event loop turning during each
 * request, so the window repaints and closeEvent can run while a download is still in progress.
 * FormCloseQuery treats an enabled Download button as "no download running". Text passes between
 * Qt's Unicode and cp1252 bytes through ToAnsi and FromAnsi.
 */
#include "settlement/dl_afregning.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QThread>

#include <iostream>
#include <thread>

#include "platform/codepage/codepage.h"
#include "settlement/day_number.h"
#include "settlement/download_settings.h"

namespace veltrano::settlement {
namespace {

constexpr char kCaption[] = "Slagteri afregning";
constexpr char kCloseQuestion[] = "Der er en download igang - ønsker du at afbryde den?";

// Edits and files hold 8-bit (ANSI) text; Qt holds Unicode.
std::string ToAnsi(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  return codepage::FromUtf8(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())),
                            codepage::CodePage::kCp1252);
}

QString FromAnsi(const std::string& bytes) {
  return QString::fromStdString(codepage::ToUtf8(bytes, codepage::CodePage::kCp1252));
}

// Every logo is a coloured label at the same spot and starts hidden; RadioDCClick shows the one
// for the checked button.
QLabel* MakeLogo(QWidget* parent, const char* name, const QString& text, const char* colours) {
  auto* logo = new QLabel(text, parent);
  logo->setObjectName(name);
  logo->setAlignment(Qt::AlignCenter);
  logo->setWordWrap(true);
  logo->setStyleSheet(QString("QLabel { %1; font-weight: bold; font-size: 15px; border-radius: 6px; }").arg(colours));
  logo->setGeometry(172, 14, 140, 84);
  logo->hide();
  return logo;
}

}  // namespace

void MessageBoxDialogs::Inform(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox::information(parent, caption, text, QMessageBox::Ok);
}

bool MessageBoxDialogs::AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
  return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Runs each request on a worker thread while the window's event loop keeps
// turning, so the window repaints and can be closed during a download.
class TDLAfregning::ThreadedRunner : public RequestRunner {
 public:
  // The worker fills `reply` and asks the loop to quit through a queued call, so quit runs on this
  // thread even if it was posted before exec started. While exec blocks here, clicks and close
  // events are handled re-entrantly.
  inet::HttpReply Run(const inet::HttpRequest& request, inet::ByteSink& sink,
                      const inet::ProgressCallback& progress) override {
    inet::HttpReply reply;
    QEventLoop loop;
    std::atomic<bool> done{false};
    std::thread worker([&] {
      reply = inet::PerformHttp(request, sink, progress);
      done = true;
      QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    // The loop also ends when the application quits; the request then ends
    // by its cancel flag or its time-outs.
    worker.join();
    return reply;
  }
};

TDLAfregning::TDLAfregning(WindowSetup setup, QWidget* parent)
    : QWidget(parent), setup_(std::move(setup)), runner_(std::make_unique<ThreadedRunner>()) {
  // When setup supplies no dialogs, message boxes come from the built-in QMessageBox dialogs.
  if (setup_.dialogs == nullptr) setup_.dialogs = &default_dialogs_;
  setObjectName("DLAfregning");
  setWindowTitle("Download afregning");
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  setFixedSize(322, 387);
  BuildControls();
  // Centres the window on the primary screen; with no screen, Qt's default position stays.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->geometry();
    move((area.width() - width()) / 2, (area.height() - height()) / 2);
  }
}

TDLAfregning::~TDLAfregning() = default;

void TDLAfregning::BuildControls() {
  radio_group_ = new QGroupBox("Slagteri", this);
  radio_group_->setObjectName("RadioGroup1");
  radio_group_->setGeometry(8, 6, 156, 96);
  auto radio = [this](const QString& text, const char* name, int y) {
    auto* button = new QRadioButton(text, radio_group_);
    button->setObjectName(name);
    button->setGeometry(10, y, 140, 22);
    return button;
  };
  radio_dc_ = radio("Danish Crown", "RadioDC", 20);
  radio_tican_ = radio("Tican", "RadioTican", 44);
  radio_sb_ = radio("Slagteriet Brørup", "RadioSB", 68);
  // The group gives the buttons ids 1 to 3. QButtonGroup is exclusive by default, so only one
  // button can be checked.
  radio_buttons_ = new QButtonGroup(this);
  radio_buttons_->addButton(radio_dc_, 1);
  radio_buttons_->addButton(radio_tican_, 2);
  radio_buttons_->addButton(radio_sb_, 3);
  for (QRadioButton* radio : {radio_dc_, radio_tican_, radio_sb_}) {
    // toggled fires for the button that was unchecked as well as the one that was checked;
    // filtering on `checked` runs RadioDCClick once per change.
    connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) RadioDCClick();
    });
  }

  dc_logo_ = MakeLogo(this, "DCLogo", "DANISH\nCROWN", "background: #c8102e; color: white");
  tican_logo_ = MakeLogo(this, "TicanLogo", "TICAN", "background: #00529b; color: white");
  sb_logo_ = MakeLogo(this, "SBLogo", "Slagteriet\nBrørup", "background: #2e7d32; color: white");

  auto label = [this](const QString& text, int x, int y, int w) {
    auto* l = new QLabel(text, this);
    l->setGeometry(x, y, w, 21);
    return l;
  };
  auto edit = [this](const char* name, int x, int y, int w) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setGeometry(x, y, w, 22);
    return e;
  };
  label("SE-nummer", 8, 110, 90);
  se_nr_edit_ = edit("SENrEdit", 100, 110, 110);
  label("Brugerid", 8, 136, 90);
  id_edit_ = edit("IdEdit", 100, 136, 110);
  label("Kodeord", 8, 162, 90);
  kodeord_edit_ = edit("KodeordEdit", 100, 162, 110);
  kodeord_edit_->setEchoMode(QLineEdit::Password);
  kodeord_check_ = new QCheckBox("Gem kodeord", this);
  kodeord_check_->setObjectName("KodeordCheck");
  kodeord_check_->setGeometry(216, 162, 104, 22);

  label("Afregningsperiode", 8, 190, 110);
  p_start_edit_ = edit("PStartEdit", 120, 190, 64);
  // Six characters: exactly a ddmmyy date.
  p_start_edit_->setMaxLength(6);
  label("-", 190, 190, 10);
  p_slut_edit_ = edit("PSlutEdit", 202, 190, 64);
  p_slut_edit_->setMaxLength(6);

  label("Leverandør numre", 8, 218, 150);
  lev_nr_list_ = new QListWidget(this);
  lev_nr_list_->setObjectName("LevNrList");
  lev_nr_list_->setGeometry(8, 240, 200, 116);
  // MultiSelection lets a click toggle each row without modifier keys; only the selected rows are
  // downloaded.
  lev_nr_list_->setSelectionMode(QAbstractItemView::MultiSelection);

  a_button1_ = new QPushButton("Download", this);
  a_button1_->setObjectName("AButton1");
  a_button1_->setGeometry(220, 240, 94, 28);
  connect(a_button1_, &QPushButton::clicked, this, &TDLAfregning::AButton1Click);

  animate1_ = new QProgressBar(this);
  animate1_->setObjectName("Animate1");
  animate1_->setGeometry(220, 280, 94, 20);
  animate1_->setTextVisible(false);
  // Range 0..1 is the idle state; SetAnimation switches to 0..0, which Qt draws as a busy
  // indicator.
  animate1_->setRange(0, 1);
  animate1_->hide();

  status_bar_ = new QStatusBar(this);
  status_bar_->setObjectName("StatusBar");
  status_bar_->setSizeGripEnabled(false);
  status_bar_->setGeometry(0, 364, 322, 23);
}

// Only sets the path; the file is read on the first show and written on close.
void TDLAfregning::SetSettingsDir(const std::filesystem::path& folder) { settings_path_ = folder / kSettingsFileName; }

// Numbers not above 0 and numbers whose text is already listed are ignored.
void TDLAfregning::AddSupplier(int32_t number) {
  if (number <= 0) return;
  QString text = QString::number(number);
  if (!lev_nr_list_->findItems(text, Qt::MatchExactly).isEmpty()) return;
  lev_nr_list_->addItem(text);
}

// The controls are cleared first and the check box defaults to checked. With an empty path or no
// file they stay that way and no radio button is checked. The period end is set to yesterday in
// every case.
void TDLAfregning::LoadSettings(const std::filesystem::path& path) {
  se_nr_edit_->clear();
  kodeord_edit_->clear();
  p_start_edit_->clear();
  id_edit_->clear();
  kodeord_check_->setChecked(true);
  std::error_code ec;
  // An error from exists counts as no file.
  if (!path.empty() && std::filesystem::exists(path, ec)) {
    DownloadSettings settings = LoadDownloadSettings(path, setup_.protector);
    se_nr_edit_->setText(FromAnsi(settings.se_number));
    kodeord_edit_->setText(FromAnsi(settings.password));
    kodeord_check_->setChecked(settings.remember_password);
    p_start_edit_->setText(FromAnsi(settings.period_start));
    switch (settings.slaughterhouse) {
      case Slaughterhouse::kBrorup:
        radio_sb_->setChecked(true);
        break;
      case Slaughterhouse::kTican:
        radio_tican_->setChecked(true);
        break;
      // Covers kDanishCrown and also any other stored value, such as kNone.
      default:
        radio_dc_->setChecked(true);
        break;
    }
    id_edit_->setText(FromAnsi(settings.user_id));
  }
  // TodayNumber() - 1 is yesterday; on 20 October 2002 the edit shows "191002".
  p_slut_edit_->setText(QString::fromStdString(DayToDdmmyy(static_cast<DayNumber>(TodayNumber() - 1))));
}

// Stores every control's current text, the period end included, and passes the protector (possibly
// null) along with the password.
void TDLAfregning::SaveSettings(const std::filesystem::path& path) {
  DownloadSettings settings;
  settings.se_number = ToAnsi(se_nr_edit_->text());
  settings.password = ToAnsi(kodeord_edit_->text());
  settings.remember_password = kodeord_check_->isChecked();
  settings.period_start = ToAnsi(p_start_edit_->text());
  settings.period_end = ToAnsi(p_slut_edit_->text());
  settings.slaughterhouse = CheckedSlaughterhouse();
  settings.user_id = ToAnsi(id_edit_->text());
  Status status = SaveDownloadSettings(path, settings, setup_.protector);
  // The window is closing: the reason goes to the standard error stream.
  if (!status.ok()) std::cerr << "carvex: " << status.message() << "\n";
}

// kNone is returned only when no button is checked, for example after starting without a settings
// file.
Slaughterhouse TDLAfregning::CheckedSlaughterhouse() const {
  if (radio_sb_->isChecked()) return Slaughterhouse::kBrorup;
  if (radio_tican_->isChecked()) return Slaughterhouse::kTican;
  if (radio_dc_->isChecked()) return Slaughterhouse::kDanishCrown;
  return Slaughterhouse::kNone;
}

void TDLAfregning::RadioDCClick() {
  dc_logo_->setVisible(radio_dc_->isChecked());
  tican_logo_->setVisible(radio_tican_->isChecked());
  sb_logo_->setVisible(radio_sb_->isChecked());
  // The three login edits are enabled unless radio_sb_ is the checked button.
  bool login = !radio_sb_->isChecked();
  se_nr_edit_->setEnabled(login);
  id_edit_->setEnabled(login);
  kodeord_edit_->setEnabled(login);
}

// Enables or disables every input control. When re-enabling, the login edits are disabled again if
// radio_sb_ is checked, matching what RadioDCClick sets.
void TDLAfregning::SetBusy(bool busy) {
  for (QWidget* w : std::initializer_list<QWidget*>{se_nr_edit_, id_edit_, kodeord_edit_, lev_nr_list_, p_start_edit_,
                                                    p_slut_edit_, a_button1_, kodeord_check_, radio_tican_, radio_dc_,
                                                    radio_sb_}) {
    w->setEnabled(!busy);
  }
  if (!busy && radio_sb_->isChecked()) {
    se_nr_edit_->setEnabled(false);
    id_edit_->setEnabled(false);
    kodeord_edit_->setEnabled(false);
  }
}

void TDLAfregning::ShowStatus(const std::string& text, bool with_box) {
  // Progress texts come from the request's worker thread.
  if (QThread::currentThread() != thread()) {
    QPointer<TDLAfregning> self(this);
    QMetaObject::invokeMethod(
        this, [self, text] { if (self) self->ShowStatus(text, false); }, Qt::QueuedConnection);
    return;
  }
  status_bar_->showMessage(QString::fromStdString(text));
  // repaint paints at once instead of scheduling a paint, so the text shows even while this thread
  // stays busy.
  status_bar_->repaint();
  if (with_box) setup_.dialogs->Inform(this, kCaption, QString::fromStdString(text));
}

void TDLAfregning::ShowMessage(const std::string& text) {
  setup_.dialogs->Inform(this, kCaption, QString::fromStdString(text));
}

void TDLAfregning::SetAnimation(bool running) {
  // Once shown, the bar stays visible; only its range switches between busy (0..0) and idle
  // (0..1).
  animate1_->show();
  animate1_->setRange(0, running ? 0 : 1);
}

void TDLAfregning::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // shown_ makes the settings load only on the first show, so hiding and showing again keeps the
  // user's edits.
  if (shown_) return;
  shown_ = true;
  LoadSettings(settings_path_);
  SetBusy(false);
}

void TDLAfregning::AButton1Click() {
  // Set before the download runs, so pressing Download makes the exit code 1 even when the
  // download fails.
  modal_result_ok_ = true;  // the button's modal result, set before the download runs
  SetBusy(true);
  DownloadInput input;
  input.slaughterhouse = CheckedSlaughterhouse();
  input.se_number = ToAnsi(se_nr_edit_->text());
  input.user_id = ToAnsi(id_edit_->text());
  input.password = ToAnsi(kodeord_edit_->text());
  input.period_start = ToAnsi(p_start_edit_->text());
  input.period_end = ToAnsi(p_slut_edit_->text());
  input.category = category_;
  for (int row = 0; row < lev_nr_list_->count(); ++row) {
    if (lev_nr_list_->item(row)->isSelected()) input.selected_suppliers.push_back(ToAnsi(lev_nr_list_->item(row)->text()));
  }
  // The download lives in this stack frame. running_ points to it only while Run executes, so
  // FormCloseQuery can cancel it from a nested event loop.
  SettlementDownload download(setup_.work_folder, setup_.services, *this, *runner_);
  running_ = &download;
  QPointer<TDLAfregning> self(this);
  bool done = download.Run(input);
  // The event loop ran inside Run; if the window object was destroyed meanwhile, the method
  // returns without touching any member.
  if (!self) return;
  running_ = nullptr;
  SetBusy(false);
  // Closes only after a completed download that was not cancelled. The button is enabled again by
  // then, so FormCloseQuery allows the close without asking.
  if (done && !download.cancelled()) {
    modal_result_ok_ = true;
    close();
  }
}

bool TDLAfregning::FormCloseQuery() {
  // SetBusy(true) disables the button for the length of a download, so an enabled button means the
  // window can close without asking.
  if (a_button1_->isEnabled()) return true;
  // Answering no keeps the window open and the download running.
  if (!setup_.dialogs->AskYesNo(this, kCaption, kCloseQuestion)) return false;
  SetBusy(false);
  // running_ is non-null only while AButton1Click's Run is further up the stack; Cancel asks that
  // download to stop.
  if (running_ != nullptr) running_->Cancel();
  // Result files in the work folder are removed; failures are ignored through the error code.
  for (const std::string& name : ResultFileNames()) {
    std::error_code ec;
    std::filesystem::remove(setup_.work_folder / name, ec);
  }
  return true;
}

// If FormCloseQuery refuses, the event is ignored and the window stays open. Every accepted close
// saves the controls, including the close after a successful download.
void TDLAfregning::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  SaveSettings(settings_path_);
  event->accept();
}

}  // namespace veltrano::settlement
