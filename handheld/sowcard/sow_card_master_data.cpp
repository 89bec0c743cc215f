// The sow card's master-data lines: choosing the shown sow (number, next and
// previous, pen order), creating a sow by her number, moving her to another
// pen, and opening the field editor on her master data or her removal.
#include <cstdio>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/day_number.h"
#include "handheld/grid/GridText.h"
#include "handheld/resources/dialogs/sow_card_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/sowcard/card_screen_shared.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "platform/ui/soft_input_panel.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {

namespace ids = sow_card_ids;

namespace {

using card_screen::CardText;

// This is the period given to the hide timer that StepSow starts after showing the pen-changed
// marker.
constexpr int kPenButtonMs = 1000;
// Pens are cut to their first 4 bytes before they are stored or looked up, so "12345" becomes
// "1234".
constexpr size_t kPenBytes = 4;

}  // namespace

// Fills the edit texts from the shown sow, or clears them when no sow is shown. Afterwards
// last_sow_number_text_ equals the shown number, so CommitSowNumber can tell a changed number from
// a repeated Enter. With a sow shown, sow_pen_text_ likewise holds her stored pen for CommitPen
// and OnFocus.
void SowCardDialog::FillMasterDataTexts() {
  if (!model_.has_sow()) {
    sow_number_text_.clear();
    breed_text_.clear();
    entry_text_.clear();
    // With pen order on, the typed pen stays: it names the pen looked at.
    if (!pen_order_mode_) pen_text_.clear();
  } else {
    const SowRecord& sow = model_.sow();
    sow_number_text_ = grid::ToDisplayText(sow.number());
    pen_text_ = sow_pen_text_ = grid::ToDisplayText(sow.current_pen());
    breed_text_ = grid::ToDisplayText(sow.breed());
    // The entry day is formatted using the herd's day base setting.
    entry_text_ = QString::fromLatin1(FormatDayNumber(sow.entry_day(), files_.settings().HerdDayBase).view());
  }
  last_sow_number_text_ = sow_number_text_;
  ShowMasterDataLabels();
}

void SowCardDialog::ShowMasterDataLabels() {
  // The farm and index labels are used only for a sow with a nonzero farm; any other case gets the
  // fixed table texts.
  if (model_.has_sow() && model_.sow().farm() != 0) {
    SetDlgItemText(ids::kFarmLabel, QString::number(model_.sow().farm()));
    SetDlgItemText(ids::kEntryLabel, QStringLiteral("%1=%2").arg(CardText(6, 65)).arg(model_.sow().index()));
    return;
  }
  SetDlgItemText(ids::kFarmLabel, CardText(6, 14));
  SetDlgItemText(ids::kEntryLabel, CardText(4, 1));
}

void SowCardDialog::RefreshPenOrder() {
  // The list holds table indices: an inserted sow or a changed pen moves
  // entries, so it is built again whenever it is in use.
  if (pen_order_mode_ || !pen_order_.empty()) pen_order_.Build(files_.sow_table(), model_.sow_index());
}

// Enter on an unchanged, non-empty number reloads the shown sow. An empty number counts as found,
// with index -1, so the card shows no sow. An unknown number asks whether to create her;
// cancelling restores the previous text.
void SowCardDialog::CommitSowNumber() {
  UpdateData(true);
  if (sow_number_text_ == last_sow_number_text_) {
    if (!sow_number_text_.isEmpty()) LoadSow(true);
    return;
  }
  const std::string number = CleanSowNumber(grid::FromDisplayText(sow_number_text_));
  SowTable& table = files_.sow_table();
  int index = -1;
  bool found = true;
  if (!number.empty()) {
    // When the number is not found, this index is still passed to CreateNewSow and then becomes
    // the shown index.
    index = table.FindSowIndex(number);
    found = table.SowFound();
  }
  if (found) {
    model_.set_sow_index(index);
    // In pen order, a found sow may be moved into the pen typed in the pen field, but only after
    // OK.
    if (index >= 0 && pen_order_mode_ && MessageBox(CardText(3, 6), ui::MB_OKCANCEL, CardText(3, 5)) == ui::IDOK) {
      SetShownSowPen(grid::FromDisplayText(pen_text_));
    }
    LoadSow(true);
    return;
  }
  const QString previous = last_sow_number_text_;
  // If the field loses focus while the question is open, OnFocus restores the typed number from
  // this value rather than the old one.
  last_sow_number_text_ = sow_number_text_;
  if (MessageBox(CardText(3, 4), ui::MB_OKCANCEL, CardText(3, 3)) != ui::IDOK) {
    sow_number_text_ = last_sow_number_text_ = previous;
    UpdateData(false);
    return;
  }
  CreateSow(index, number, previous);
}

void SowCardDialog::CreateSow(int index, const std::string& number, const QString& previous) {
  // In pen order, the new sow's entry pen is the typed pen; otherwise it is left empty.
  const std::string entry_pen = pen_order_mode_ ? grid::FromDisplayText(pen_text_).substr(0, kPenBytes) : std::string();
  if (Status created = CreateNewSow(files_, index, number, entry_pen); !created.ok()) {
    ShowWriteError(created);
    sow_number_text_ = last_sow_number_text_ = previous;
    UpdateData(false);
    return;
  }
  model_.set_sow_index(index);
  // The insert shifts table indices, so the pen order is rebuilt before she is loaded.
  RefreshPenOrder();
  LoadSow(true);
  // The new sow's data are entered at once.
  editing_.OpenEditor(kEventMasterData, -1, true, true);
  OpenFieldEditor();
}

// Writes a copy of the sow with the new pen and kSowPenChanged. If the write fails, both pen texts
// go back to the stored pen. If it succeeds, the pen order is rebuilt because she changed pen.
void SowCardDialog::SetShownSowPen(const std::string& pen) {
  if (!model_.has_sow()) return;
  SowRecord moved = model_.sow();
  moved.set_current_pen(pen.substr(0, kPenBytes));
  if (Status written = model_.WriteSow(moved, kSowPenChanged); !written.ok()) {
    ShowWriteError(written);
    pen_text_ = sow_pen_text_ = grid::ToDisplayText(model_.sow().current_pen());
    return;
  }
  RefreshPenOrder();
}

void SowCardDialog::CommitPen() {
  UpdateData(true);
  if (pen_text_ == sow_pen_text_) return;
  // Taken before the question, so a second Enter with the same text does nothing.
  sow_pen_text_ = pen_text_;
  const std::string pen = grid::FromDisplayText(pen_text_).substr(0, kPenBytes);
  // Without pen order a shown sow moves at once; with pen order she moves only after OK.
  if (model_.has_sow() &&
      (!pen_order_mode_ || MessageBox(CardText(3, 8), ui::MB_OKCANCEL, CardText(3, 7)) == ui::IDOK)) {
    SetShownSowPen(pen);
    LoadSow(true);
    return;
  }
  if (!pen_order_mode_) return;
  // Not moved: the card goes to the first sow of the typed pen.
  model_.set_sow_index(pen_order_.FirstOfPen(pen));
  LoadSow(true);
}

// In pen order, the card steps through the built list and shows the pen-changed marker when the
// new entry's pen differs from the shown sow's pen. Otherwise StepSowIndex steps over the whole
// table. When the index stays the same, nothing is reloaded.
void SowCardDialog::StepSow(bool forward, bool scroll) {
  int index = model_.sow_index();
  if (pen_order_mode_) {
    if (pen_order_.empty()) return;
    const bool shown = model_.has_sow();
    const std::string old_pen = shown ? model_.sow().current_pen() : std::string();
    index = pen_order_.Step(forward);
    if (shown && pen_order_.at(pen_order_.position()).pen != old_pen) {
      ShowControl(ids::kPenChanged, true);
      SetTimer(ids::kTimerHidePenButton, kPenButtonMs);
    }
  } else {
    index = StepSowIndex(model_.sow_index(), files_.sow_table().size(), forward);
  }
  if (index == model_.sow_index()) return;
  model_.set_sow_index(index);
  LoadSow(scroll);
}

void SowCardDialog::BuildPenOrder() {
  event_grid_.SetFocusCell(-1, -1);
  // UpdateData(true) takes the box's new state before it is tested. Turning pen order off leaves
  // the list as it is, so RefreshPenOrder keeps rebuilding it while it is non-empty.
  UpdateData(true);
  if (pen_order_mode_) pen_order_.Build(files_.sow_table(), model_.sow_index());
}

void SowCardDialog::EditMasterData() {
  if (!model_.has_sow()) return;
  // own_record and pen_editable decide which fields the editor lets change.
  const SowCardModel::MasterDataEdit edit = model_.PrepareMasterDataEdit();
  editing_.OpenEditor(kEventMasterData, -1, edit.own_record, edit.pen_editable);
  OpenFieldEditor();
}

void SowCardDialog::EditRemoval() {
  // Without a shown sow there is nothing to remove.
  if (!model_.has_sow()) return;
  Result<int> row = model_.PrepareRemoval();
  if (!row.ok()) {
    ShowWriteError(row.status());
    return;
  }
  // A negative row is a nursing sow: there is nothing to edit.
  if (*row < 0) return;
  // A new removal is on the card at once, whatever the editor does next.
  ShowSow(true);
  editing_.OpenEditor(kEventRemoval, *row, true, true);
  OpenFieldEditor();
}

void SowCardDialog::SelectSowNumberText() {
  GotoDlgCtrl(ids::kSowNumber);
  sow_number_edit_.selectAll();
}

bool SowCardDialog::OnMasterDataCommand(int id, int code) {
  if (id == ids::kPenOrder && code == ui::BN_CLICKED) {
    BuildPenOrder();
    return true;
  }
  // Focus notifications are handled only for the four master-data fields; anything else returns
  // false to the caller.
  if (code != ui::EN_SETFOCUS && code != ui::EN_KILLFOCUS) return false;
  if (id != ids::kSowNumber && id != ids::kPen && id != ids::kEntry && id != ids::kRemoval) return false;
  OnFocus(id, code == ui::EN_SETFOCUS);
  return true;
}

void SowCardDialog::OnFocus(int id, bool gained) {
  // Gaining focus takes the focus cell away from the event grid. The number and pen fields also
  // raise the soft input panel.
  if (gained) event_grid_.SetFocusCell(-1, -1);
  switch (id) {
    case ids::kSowNumber:
      focus_sow_number_ = gained;
      if (gained) {
        ui::SoftInputPanel::Raise();
      } else {
        // Leaving the field discards the typing.
        sow_number_text_ = last_sow_number_text_;
        SetDlgItemText(ids::kSowNumber, sow_number_text_);
      }
      break;
    case ids::kPen:
      focus_pen_ = gained;
      if (gained) {
        ui::SoftInputPanel::Raise();
      } else {
        // As with the number, leaving the pen field discards uncommitted typing.
        pen_text_ = sow_pen_text_;
        SetDlgItemText(ids::kPen, pen_text_);
      }
      break;
    case ids::kEntry:
      focus_entry_ = gained;
      break;
    case ids::kRemoval:
      focus_removal_ = gained;
      break;
    default:
      break;
  }
}

bool SowCardDialog::OnMasterDataKey(int id, int vk) {
  switch (id) {
    case ids::kSowNumber:
      if (vk == ui::VK_RETURN) {
        CommitSowNumber();
        // The commit may have restored the previous number, so the field is set again from the
        // text.
        SetDlgItemText(ids::kSowNumber, sow_number_text_);
        return true;
      }
      if (vk == ui::VK_UP || vk == ui::VK_DOWN) {
        // Down steps forward and Up steps back, without scrolling.
        StepSow(vk == ui::VK_DOWN, false);
        return true;
      }
      return false;
    case ids::kPen:
      if (vk != ui::VK_RETURN) return false;
      CommitPen();
      return true;
    case ids::kEntry:
      if (vk != ui::VK_RETURN) return false;
      EditMasterData();
      return true;
    case ids::kRemoval:
      if (vk != ui::VK_RETURN) return false;
      EditRemoval();
      return true;
    default:
      return false;
  }
}

}  // namespace veltrano::trugo
