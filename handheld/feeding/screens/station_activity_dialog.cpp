/*
 * Shows what one feeding station of the controller is doing, by polling a StationActivity and
 * copying its view into the template's controls. OnInitDialog opens the activity; if that fails it
 * reports no connection and ends the screen with IDCANCEL, otherwise it fills the labels and the
 * station combo and arms kPollTimer for a first refresh after 100 ms. Each tick runs RefreshNow,
 * which stops the timer, refreshes, redraws through ShowView and arms the timer again for 500 ms.
 * Choosing a station arms a 5 ms tick instead. A hold on the fault picture resets the station, a
 * hold on the sow picture opens the sow card, and the monitor button opens a modal
 * StationMonitorDialog; the last two stop polling while they run.
 */
#include "handheld/feeding/screens/station_activity_dialog.h"

#include <QComboBox>

#include "handheld/feeding/screens/station_monitor_dialog.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/feeding_screen_ids.h"
#include "platform/ui/bitmaps.h"

namespace veltrano::trugo {

namespace ids = feeding_ids;

namespace {
// Resource ids passed to ui::LoadBitmap for the three hold pictures in OnInitDialog.
constexpr int kFaultBitmap = 180;
constexpr int kEmptyBitmap = 181;
constexpr int kSowBitmap = 182;
// Labels 1060 and 1101-1106 show the controller's label texts 4 and 5-10.
constexpr int kStationLabelText = 4;
constexpr int kFirstFieldLabelText = 5;
constexpr int kFieldLabels = 6;
// Controls that show only while a sow is in the station: they are hidden at start and ShowView
// switches them with the state.
constexpr int kSowFields[] = {ids::kSowNumber, ids::kTransponder, ids::kRation, ids::kRest};
}  // namespace

// node_ is declared before activity_, so activity_ is built on the screen's own copy of the node,
// not on the caller's argument; `cache` is held by reference and must outlive the screen.
StationActivityDialog::StationActivityDialog(const ControllerNode& node, StationTextCache& cache,
                                             BarnScreenNames names, SowCardOpener open_sow_card, QWidget* parent)
    : Dialog(DialogTemplateById(kStationActivityTemplate), parent),
      node_(node),
      names_(std::move(names)),
      open_sow_card_(std::move(open_sow_card)),
      activity_(node_, cache) {
  // Binding the pictures to their ids is what lets their hold notifies reach OnNotify under
  // kFaultPicture and kSowPicture.
  BindControl(ids::kFaultPicture, fault_picture_);
  BindControl(ids::kEmptyPicture, empty_picture_);
  BindControl(ids::kSowPicture, sow_picture_);
}

bool StationActivityDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  fault_picture_.SetPixmap(ui::LoadBitmap(kFaultBitmap));
  empty_picture_.SetPixmap(ui::LoadBitmap(kEmptyBitmap));
  sow_picture_.SetPixmap(ui::LoadBitmap(kSowBitmap));
  // The sow fields, minutes and seconds all start hidden; shown_state_ starts at kUnknown, so the
  // first ShowView always sets the picture visibility.
  for (int id : kSowFields) ShowControl(id, false);
  ShowControl(ids::kMinutesEmpty, false);
  ShowControl(ids::kSeconds, false);
  // On failure no timer is ever armed, so a screen that closes here never polls.
  if (!activity_.Open().ok()) {
    ShowNoConnection(*this, names_);
    EndDialog(ui::IDCANCEL);
    return true;
  }
  const StationTextCache& texts = activity_.texts();
  SetDlgItemText(ids::kStationLabel, DisplayText(texts.Label(kStationLabelText)));
  for (int k = 0; k < kFieldLabels; ++k) {
    SetDlgItemText(ids::kFirstFieldLabel + k, DisplayText(texts.Label(kFirstFieldLabelText + k)));
  }
  QComboBox* stations = Combo(ids::kStationCombo);
  // Combo item k is stations()[k]; OnCommand relies on this order to map the chosen index back to
  // a station. With no stations the combo stays empty and unselected.
  for (int s : activity_.stations()) stations->addItem(QString::number(s));
  if (stations->count() > 0) stations->setCurrentIndex(0);
  SetTimer(kPollTimer, kFirstRefreshMs);
  ShowBarnCaption(*this, names_);
  return true;
}

void StationActivityDialog::RefreshNow() {
  // The timer is killed first so that a call from a test or a combo change leaves no earlier tick
  // pending. It is armed again only on success; a failure hands over to RetryOrClose with the
  // normal 500 ms pause.
  KillTimer(kPollTimer);
  if (!activity_.Refresh().ok()) {
    // OK tries again after the usual pause, Cancel closes the screen.
    RetryOrClose(*this, names_, kRefreshMs);
    return;
  }
  ShowView();
  SetTimer(kPollTimer, kRefreshMs);
}

void StationActivityDialog::OnTimer(unsigned id) {
  if (id != kPollTimer) return Dialog::OnTimer(id);
  RefreshNow();
}

void StationActivityDialog::ShowView() {
  const StationActivityView& v = activity_.view();
  // Visibility changes only when the state changes, while the texts are rewritten on every
  // refresh. For example, a sow that stays in the station costs no ShowControl calls for the
  // pictures.
  if (v.state != shown_state_) {
    shown_state_ = v.state;
    ShowControl(ids::kEmptyPicture, v.state == StationState::kEmpty);
    ShowControl(ids::kSowPicture, v.state == StationState::kSow);
    ShowControl(ids::kFaultPicture, v.state == StationState::kFault);
    for (int id : kSowFields) ShowControl(id, v.state == StationState::kSow);
    // Minutes show for every state except kSow, which includes kEmpty, kFault and kUnknown.
    ShowControl(ids::kMinutesEmpty, v.state != StationState::kSow);
  }
  SetDlgItemText(ids::kStatusText, DisplayText(v.status_text));
  if (v.state == StationState::kSow) {
    SetDlgItemText(ids::kSowNumber, DisplayText(v.sow_number));
    SetDlgItemText(ids::kTransponder, DisplayText(v.transponder));
    SetDlgItemText(ids::kRation, DisplayText(v.ration));
    SetDlgItemText(ids::kRest, DisplayText(v.rest));
  } else {
    SetDlgItemInt(ids::kMinutesEmpty, v.minutes);
  }
  // Seconds follow their own flag in the view, whatever the state.
  ShowControl(ids::kSeconds, v.seconds_visible);
  if (v.seconds_visible) SetDlgItemInt(ids::kSeconds, v.seconds);
}

bool StationActivityDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == ids::kStationCombo && code == ui::CBN_SELCHANGE) {
    const int index = Combo(ids::kStationCombo)->currentIndex();
    // The range check covers index -1, which means no selection, and any index beyond the station
    // list.
    if (index >= 0 && index < static_cast<int>(activity_.stations().size())) {
      activity_.ChooseStation(activity_.stations()[static_cast<size_t>(index)]);
      SetTimer(kPollTimer, kChosenRefreshMs);
    }
    return true;
  }
  if (id == ids::kMonitorButton && code == ui::BN_CLICKED) {
    OpenMonitor();
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

ui::LRESULT StationActivityDialog::OnNotify(int id, ui::NotifyHeader* header) {
  // Only a picture hold is handled here; every other notify, and a null header, goes to the base
  // dialog.
  if (header == nullptr || header->code != kPictureHoldCode) return Dialog::OnNotify(id, header);
  if (id == ids::kFaultPicture) {
    // A failed reset reports no connection but leaves the screen open.
    if (!activity_.ResetStation().ok()) ShowNoConnection(*this, names_);
  } else if (id == ids::kSowPicture && open_sow_card_) {
    // Polling stops while the opener runs and restarts at the normal 500 ms once it returns.
    KillTimer(kPollTimer);
    open_sow_card_(activity_.view().sow_number);
    SetTimer(kPollTimer, kRefreshMs);
  }
  return 0;
}

void StationActivityDialog::OpenMonitor() {
  // A station below 1 means none is chosen, so nothing opens.
  if (activity_.station() < 1) return;
  KillTimer(kPollTimer);
  StationMonitorDialog monitor(node_, activity_.station(), names_, this);
  monitor.DoModal();
  SetTimer(kPollTimer, kRefreshMs);
}

}  // namespace veltrano::trugo
