/*
 * Runs a station's monitor screen. On opening it builds a command bar with a "Stop" button and the
 * mode combo, and starts the poll timer. Each tick goes to RefreshNow, which stops the timer,
 * reads the monitor status, updates the mode combo, redraws the picture with its signal marks and
 * restarts the timer. Commands from "Stop", from a new mode choice or from a hold on the picture
 * all pass through Send. When a command fails, the user decides whether the screen stays open. The
 * picture folder is a process-wide static that every dialog shares.
 */
#include "handheld/feeding/screens/station_monitor_dialog.h"

#include <QComboBox>

#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/feeding_screen_ids.h"
#include "handheld/resources/images/images.h"
#include "platform/ui/bitmaps.h"

namespace veltrano::trugo {

namespace ids = feeding_ids;

namespace {

// A function-local static is set up on first use and shared by every dialog, so SetPictureFolder
// changes the folder for all later refreshes.
std::filesystem::path& Folder() {
  static std::filesystem::path folder = "My Documents";
  return folder;
}

}  // namespace

void StationMonitorDialog::SetPictureFolder(std::filesystem::path folder) { Folder() = std::move(folder); }
const std::filesystem::path& StationMonitorDialog::PictureFolder() { return Folder(); }

StationMonitorDialog::StationMonitorDialog(const ControllerNode& node, int station, BarnScreenNames names,
                                           QWidget* parent)
    : Dialog(DialogTemplateById(kStationMonitorTemplate), parent),
      node_(node),
      monitor_(node_, station),
      names_(std::move(names)) {
  // Binding the control to picture_ lets OnNotify read the held point from the same control that
  // the refresh draws into.
  BindControl(ids::kMonitorPicture, picture_);
}

bool StationMonitorDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // The bitmap strip is cut into images kCommandBarImageWidth pixels wide.
  bar_ = std::make_unique<ui::CommandBar>(this, ui::ImageList::FromStrip(ui::LoadBitmap(kCommandBarBitmap),
                                                                         kCommandBarImageWidth));
  // The button has no image (-1), sends kCommandStop and is 40 pixels wide.
  bar_->AddButton({-1, ids::kCommandStop, "Stop", 40, nullptr});
  bar_->show();
  QComboBox* modes = Combo(ids::kModeCombo);
  // The entries are "Mode 0" to "Mode N-1", so a combo index equals a mode number; RefreshNow and
  // ModeChoiceCode both rely on this.
  for (int m = 0; m < kMonitorModes; ++m) modes->addItem(QString("Mode %1").arg(m));
  modes->setCurrentIndex(0);
  bar_->PlaceControl(*modes);
  ShowBarnCaption(*this, names_);
  // The first refresh comes from the timer, kRefreshMs after opening, and not at once.
  SetTimer(kPollTimer, kRefreshMs);
  return true;
}

void StationMonitorDialog::RefreshNow() {
  // The timer is off while the read runs. It is restarted only after a successful refresh; a
  // failed read hands the next step to RetryOrClose.
  KillTimer(kPollTimer);
  const Result<MonitorStatus> status = monitor_.Read();
  if (!status.ok()) {
    RetryOrClose(*this, names_, kRefreshMs);
    return;
  }
  // The combo is set only when the controller's mode changes, so a tick with the same mode leaves
  // the user's choice untouched.
  if (status->mode != shown_mode_) {
    shown_mode_ = status->mode;
    // A mode outside the six shows no item.
    Combo(ids::kModeCombo)->setCurrentIndex(shown_mode_ < kMonitorModes ? shown_mode_ : -1);
  }
  // The picture is read anew each time: it may be replaced while the screen
  // is open.
  station_picture_ = LoadStationPicture(PictureFolder() / kStationPictureName);
  // The marks are drawn on a copy, so station_picture_ stays unmarked for the next refresh.
  picture_.SetPixmap(QPixmap::fromImage(DrawMonitorPicture(station_picture_, status->signal_bits)));
  SetTimer(kPollTimer, kRefreshMs);
}

void StationMonitorDialog::OnTimer(unsigned id) {
  // Timers other than the poll timer go to the base dialog.
  if (id != kPollTimer) return Dialog::OnTimer(id);
  RefreshNow();
}

void StationMonitorDialog::Send(int code) {
  // On success nothing is shown. On failure the user is asked, and a "no" closes the screen with
  // IDCANCEL while polling goes on otherwise.
  if (monitor_.SendCommand(code).ok()) return;
  if (!AskKeepPolling(*this, names_)) EndDialog(ui::IDCANCEL);
}

bool StationMonitorDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == ids::kCommandStop && code == ui::BN_CLICKED) {
    Send(kStopCode);
    return true;
  }
  if (id == ids::kModeCombo && code == ui::CBN_SELCHANGE) {
    // ModeChoiceCode compares the chosen index with the shown mode and gives no command when they
    // are equal, so choosing the current mode sends nothing.
    if (const std::optional<int> command = ModeChoiceCode(Combo(ids::kModeCombo)->currentIndex(), shown_mode_)) {
      Send(*command);
    }
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

ui::LRESULT StationMonitorDialog::OnNotify(int id, ui::NotifyHeader* header) {
  // Only the hold notification from the picture control is handled here; a null header and every
  // other notification go to the base dialog.
  if (id != ids::kMonitorPicture || header == nullptr || header->code != kPictureHoldCode) {
    return Dialog::OnNotify(id, header);
  }
  const QPoint at = picture_.held_point();
  const MonitorTap tap = TapOnPicture(at.x(), at.y());
  if (tap.kind == MonitorTap::kCommand) {
    Send(tap.code);
  } else if (tap.kind == MonitorTap::kPictureInfo) {
    // bits_per_pixel is 0 when the fallback canvas is shown.
    MessageBox(QString::fromStdString(PictureInfoText(station_picture_.bits_per_pixel)), ui::MB_OK);
  }
  return 0;
}

}  // namespace veltrano::trugo
