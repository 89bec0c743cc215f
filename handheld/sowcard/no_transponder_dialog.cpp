/*
 * Handles a read tag that no sow carries. The constructor keeps the ReadTag from ReadTagOf along
 * with its display text. Pressing Enter in the number field runs CommitNumber, which cleans the
 * typed number, looks it up in the sow table and sets number_, found_index_ and found_. Apply
 * reads those three fields to give the tag to the found sow, or to create a new sow at
 * found_index_. The dialog's result adds found_index_ to one of two bases, so the caller learns
 * both the action and the index.
 */
#include "handheld/sowcard/no_transponder_dialog.h"

#include "handheld/datastore/data_file_set.h"
#include "handheld/devices/iso_reader.h"
#include "handheld/devices/reader_types.h"
#include "handheld/grid/GridText.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/sow_card_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/sowcard/card_screen_shared.h"
#include "handheld/sowcard/sow_navigation.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/soft_input_panel.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {

namespace ids = sow_card_ids;

namespace {

using card_screen::CardText;

}  // namespace

// Only the two formats compared here make a text tag. Every other format yields a number tag, but
// the reader's number and text are passed to MakeReadTag either way.
ReadTag ReadTagOf(const IsoReader& reader, int16_t tag_format) {
  const bool text_tag = tag_format == kTagFormat15Digits || tag_format == kTagFormat12Digits;
  return MakeReadTag(text_tag, reader.tag_number(), reader.tag_text());
}

NoTransponderDialog::NoTransponderDialog(DataFileSet& files, ReadTag tag, QWidget* parent)
    : Dialog(DialogTemplateById(kNoTransponderTemplate), parent),
      files_(files),
      tag_(std::move(tag)),
      transponder_text_(grid::ToDisplayText(tag_.text)) {}

bool NoTransponderDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // QString::replace substitutes the tag's display text for every "%s" in the message text.
  SetDlgItemText(ids::kNtMessage, CardText(3, 16).replace(QStringLiteral("%s"), transponder_text_));
  SetDlgItemText(ids::kNtTransponderLabel, CardText(6, 67));
  SetDlgItemText(ids::kNtNumberLabel, CardText(6, 42));
  // Pushes the empty number and the transponder text into their controls, then puts the focus in
  // the number field so typing starts there.
  UpdateData(false);
  GotoDlgCtrl(ids::kNtNumber);
  return true;
}

void NoTransponderDialog::DoDataExchange(ui::DataExchange& dx) {
  // Both fields are bound in both directions: UpdateData(true) reads the controls into the
  // strings, and UpdateData(false) writes the strings back.
  ui::DDX_Text(dx, ids::kNtNumber, number_text_);
  ui::DDX_Text(dx, ids::kNtTransponder, transponder_text_);
}

void NoTransponderDialog::CommitNumber() {
  UpdateData(true);
  // Pressing Enter again on unchanged text skips a second search and leaves the Apply button as it
  // is.
  if (number_text_ == last_number_text_) return;
  last_number_text_ = number_text_;
  number_ = CleanSowNumber(grid::FromDisplayText(number_text_));
  // An empty cleaned number hides Apply but keeps found_index_ and found_ from the previous
  // commit; Apply still refuses because number_ is empty.
  if (number_.empty()) {
    ShowControl(ids::kNtApply, false);
    return;
  }
  // found_index_ is the table index, and found_ is read from the table right after this search.
  found_index_ = files_.sow_table().FindSowIndex(number_);
  found_ = files_.sow_table().SowFound();
  // The caption switches between two texts by found_, so the button shows which action Apply will
  // take.
  SetDlgItemText(ids::kNtApply, CardText(1, found_ ? 27 : 28));
  ShowControl(ids::kNtApply, true);
}

void NoTransponderDialog::Apply() {
  // Does nothing until a non-empty number has been committed and a lookup has given an index.
  if (number_.empty() || found_index_ < 0) return;
  if (found_) {
    // On failure the message is shown and the dialog stays open, so the user can try again or
    // cancel.
    if (Status given = GiveTagToSow(files_, found_index_, tag_); !given.ok()) {
      MessageBox(QString::fromStdString(given.message()), ui::MB_OK | ui::MB_ICONEXCLAMATION);
      return;
    }
    // For example, index 12 ends with 12 + kNoTransponderGivenBase, and the caller subtracts the
    // base to get the sow back.
    EndDialog(found_index_ + kNoTransponderGivenBase);
    return;
  }
  // A new sow goes in at found_index_, the place the search returned, and carries the cleaned
  // number and all three fields of the tag.
  if (Status created = CreateNewSow(files_, found_index_, number_, {}, tag_.text_tag, tag_.number, tag_.text);
      !created.ok()) {
    MessageBox(QString::fromStdString(created.message()), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return;
  }
  EndDialog(found_index_ + kNoTransponderCreatedBase);
}

bool NoTransponderDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == ids::kNtApply && code == ui::BN_CLICKED) {
    Apply();
    return true;
  }
  if (id == ids::kNtNumber && code == ui::EN_SETFOCUS) {
    ui::SoftInputPanel::Raise();
    return true;
  }
  if (id == ids::kNtNumber && code == ui::EN_KILLFOCUS) {
    // Leaving the field discards the typing.
    number_text_ = last_number_text_;
    // Writes the restored text back into the control, so the field matches number_ and the Apply
    // caption again.
    SetDlgItemText(ids::kNtNumber, number_text_);
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

bool NoTransponderDialog::PreTranslateMessage(const ui::Message& msg) {
  // Enter in the number field is consumed here, so it commits the number instead of reaching the
  // dialog's default key handling.
  if (msg.message == ui::WM_KEYDOWN && msg.wParam == ui::VK_RETURN && GetDlgCtrlID(msg.target) == ids::kNtNumber) {
    CommitNumber();
    return true;
  }
  return Dialog::PreTranslateMessage(msg);
}

// kNoTransponderNothing keeps a cancel apart from both index-based results.
void NoTransponderDialog::OnCancel() { EndDialog(kNoTransponderNothing); }

}  // namespace veltrano::trugo
