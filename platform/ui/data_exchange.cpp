/*
 * The DDX_ routines move values between dialog controls and variables in the direction dx.saving()
 * chooses: saving reads controls into variables, and loading writes variables into controls. After
 * the first failure every later call returns at once, so a run of calls stops at the first bad
 * field. The DDV_ checks that need a control use the one most recently exchanged, recorded through
 * set_last_control, so each must come right after the DDX call for its field.
 */
#include "platform/ui/data_exchange.h"

#include <QComboBox>
#include <QListWidget>

#include "platform/ui/dialog.h"

namespace veltrano::ui {

// The first failure wins. Without an id (-1), it is blamed on the last exchanged control.
void DataExchange::Fail(const QString& message, int controlId) {
  if (failed_) return;
  failed_ = true;
  message_ = message;
  failed_control_ = controlId >= 0 ? controlId : last_control_;
}

void DDX_Text(DataExchange& dx, int id, QString& value) {
  if (dx.failed()) return;
  dx.set_last_control(id);
  if (dx.saving()) {
    value = dx.dialog().GetDlgItemText(id);
  } else {
    dx.dialog().SetDlgItemText(id, value);
  }
}

void DDX_Text(DataExchange& dx, int id, int& value) {
  if (dx.failed()) return;
  dx.set_last_control(id);
  if (!dx.saving()) {
    dx.dialog().SetDlgItemInt(id, value);
    return;
  }
  bool ok = false;
  // Text that does not parse fails the exchange and leaves the variable unchanged.
  const int parsed = dx.dialog().GetDlgItemInt(id, &ok);
  if (!ok) {
    dx.Fail(QString::fromLatin1(kParseIntMessage), id);
    return;
  }
  value = parsed;
}

void DDX_Check(DataExchange& dx, int id, int& value) {
  if (dx.failed()) return;
  dx.set_last_control(id);
  if (dx.saving()) {
    value = dx.dialog().IsDlgButtonChecked(id);
  } else {
    dx.dialog().CheckDlgButton(id, value);
  }
}

void DDX_CBIndex(DataExchange& dx, int id, int& index) {
  if (dx.failed()) return;
  dx.set_last_control(id);
  QComboBox* combo = dx.dialog().Combo(id);
  // A missing combo box is skipped without failing; the same holds for the list box below.
  if (combo == nullptr) return;
  if (dx.saving()) {
    index = combo->currentIndex();
  } else {
    combo->setCurrentIndex(index);
  }
}

void DDX_LBIndex(DataExchange& dx, int id, int& index) {
  if (dx.failed()) return;
  dx.set_last_control(id);
  QListWidget* list = dx.dialog().List(id);
  if (list == nullptr) return;
  if (dx.saving()) {
    index = list->currentRow();
  } else {
    list->setCurrentRow(index);
  }
}

void DDV_MinMaxInt(DataExchange& dx, int value, int minimum, int maximum) {
  // Range checks run only when saving; loading writes values unchecked.
  if (dx.failed() || !dx.saving()) return;
  if (value < minimum || value > maximum) {
    dx.Fail(QString::asprintf(kIntRangeMessage, minimum, maximum));
  }
}

void DDV_MaxChars(DataExchange& dx, const QString& value, int count) {
  if (dx.failed()) return;
  if (!dx.saving()) {
    // When loading, the limit goes to the last exchanged control. DDX_Text on a field followed by
    // DDV_MaxChars(dx, s, 20) limits that edit to 20 characters, and saving 21 characters fails.
    dx.dialog().LimitText(dx.last_control(), count);
    return;
  }
  if (value.size() > count) dx.Fail(QString::asprintf(kMaxCharsMessage, count));
}

}  // namespace veltrano::ui
