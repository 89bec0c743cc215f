// The sow card and the tag reader: a read tag shows the sow that carries it
// (or asks what to do with an unknown tag), gives a new transponder to the
// sow in the master-data editor, and the reader's display shows a summary
// of the sow found.
#include <cstdio>

#include "handheld/datastore/data_file_set.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/grid/GridText.h"
#include "handheld/registers/common/screen_reader.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/sowcard/card_screen_shared.h"
#include "handheld/sowcard/gilt_take_over.h"
#include "handheld/sowcard/no_transponder_dialog.h"
#include "handheld/sowcard/sow_card_dialog.h"

namespace veltrano::trugo {

namespace {

using card_screen::CardText;
using card_screen::kEditorValueColumn;

// Characters on one reader display line; a longer tag text continues on the next line.
constexpr int kDisplayWidth = 12;
constexpr int kAlignLeft = 0;
// Alignment values passed to ShowText.
constexpr int kAlignRight = 2;
// The transponder cell of the master-data editor.
constexpr int kEditorTransponderRow = 3;
// Highest reader state that OnReaderCommand treats as known.
constexpr int kReaderStateLast = 11;
// Besides standby and reading, the state in which the reader's
// identification is shown.
constexpr int kReaderStateTen = 10;

// Example: a 15-character text gives its last 3 characters, and a text of 12 or fewer gives an
// empty string. The tail is not cut to 12.
std::string From13th(const std::string& text) {
  return text.size() > kDisplayWidth ? text.substr(kDisplayWidth) : std::string();
}

}  // namespace

// The reader button's place on the command bar: 2 while page_ is not negative, otherwise 1.
int SowCardDialog::ReaderButtonIndex() const { return page_ >= 0 ? 2 : 1; }

int SowCardDialog::ReaderImage() const {
  // The picture follows the autostart setting.
  return ReaderButtonPicture(files_.settings().reader.autostart != 0);
}

void SowCardDialog::AttachReader() {
  // theIsoReader may be null; each use of it in these methods checks for that first.
  if (theIsoReader != nullptr) theIsoReader->Attach(hwnd());
}

// Used before a modal box, with the alarm light lit when alarm is set; ReaderResume undoes it
// afterwards.
void SowCardDialog::ReaderToStandby(bool alarm) {
  IsoReader* reader = theIsoReader;
  if (reader == nullptr) return;
  reader->Standby();
  if (alarm) reader->SetAlarmLight('1');
}

void SowCardDialog::ReaderResume(bool clear_display) {
  IsoReader* reader = theIsoReader;
  // Only a reader at least in standby is resumed: the alarm light goes off and the reader is
  // attached to this window again.
  if (reader == nullptr || reader->state() < kReaderStandby) return;
  reader->SetAlarmLight('0');
  AttachReader();
  if (clear_display) reader->ClearDisplay();
}

void SowCardDialog::OnReaderTag() {
  const IsoReader* reader = theIsoReader;
  if (reader == nullptr) return;
  OnTagRead(ReadTagOf(*reader, files_.settings().reader.tag_format));
}

void SowCardDialog::ShowTagOnReader(const ReadTag& tag) {
  IsoReader* reader = theIsoReader;
  if (reader == nullptr) return;
  reader->ShowText(1, 0, From13th(tag.text), kAlignLeft);
  reader->ShowText(0, 0, tag.text.substr(0, kDisplayWidth), kAlignLeft);
}

void SowCardDialog::OnTagRead(const ReadTag& tag) {
  // The search runs first because the master-data editor needs its result too, whether or not a
  // sow was found.
  const int found = FindSowByTag(files_.sow_table(), tag.text_tag, tag.number, tag.text);
  if (editing_.editor().kind == kEventMasterData) {
    TagToMasterData(tag, found);
    return;
  }
  // An event is being edited (the reader is on standby, but a tag read just
  // before may still arrive): another sow must not be loaded under it.
  if (editing_.editor_open()) return;
  int index = found;
  // For an unknown tag, the reader stops with its alarm and shows the tag and a prompt while the
  // dialog is open. The dialog is scoped, so it is destroyed before the reader resumes. A result
  // at or above kNoTransponderCreatedBase means a new sow was made, so the pen order is rebuilt to
  // include her.
  if (index < 0) {
    ReaderToStandby(true);
    ShowTagOnReader(tag);
    if (theIsoReader != nullptr) theIsoReader->ShowText(2, 0, TableText(3, 35), kAlignLeft);
    int result = kNoTransponderNothing;
    {
      NoTransponderDialog dialog(files_, tag, nullptr);
      result = dialog.DoModal();
    }
    index = DecodeNoTransponderResult(result);
    if (result >= kNoTransponderCreatedBase) RefreshPenOrder();
    ReaderResume(true);
  }
  // Still no sow if the dialog gave none; otherwise she is loaded and her summary is shown on the
  // reader.
  if (index < 0) return;
  model_.set_sow_index(index);
  LoadSow(true);
  ShowSowOnReader();
}

void SowCardDialog::TagToMasterData(const ReadTag& tag, int found) {
  ShowTagOnReader(tag);
  // The tag already belongs to the edited sow, so nothing changes.
  if (found >= 0 && found == model_.sow_index()) return;
  if (found >= 0) {
    // Another sow carries the tag: it is never given to this one.
    ReaderToStandby(true);
    // The text's two %s are replaced in turn, first by the tag and then by the number of the sow
    // that carries it.
    QString text = CardText(3, 17);
    text.replace(text.indexOf(QStringLiteral("%s")), 2, grid::ToDisplayText(tag.text));
    text.replace(text.indexOf(QStringLiteral("%s")), 2, grid::ToDisplayText(files_.sow_table().at(found).number()));
    MessageBox(text, ui::MB_OK, QStringLiteral("IsoReader"));
    ReaderResume(false);
    return;
  }
  // Works on a copy of the edited sow, which is handed back with ReplaceEditedSow.
  SowRecord sow = editing_.editor().sow;
  // With gilt files and the sow's own record, the take-over decides, and it gets a callback that
  // puts the reader to standby. Only a true result replaces the edited sow and refills the editor.
  // The reader resumes whatever the outcome.
  if (files_.flags().HasGiltFiles != 0 && editing_.editor().own_record) {
    GiltTakeOver take_over(gilts_, files_.settings(), prompts_, [this] { ReaderToStandby(true); });
    const Result<bool> taken = tag.text_tag ? take_over.ByTextTag(sow, sow.text_transponder(), tag.text, true)
                                            : take_over.ByTag(sow, sow.transponder(), tag.number, true);
    if (!taken.ok()) {
      ShowWriteError(taken.status());
    } else if (*taken) {
      editing_.ReplaceEditedSow(sow);
      FillFieldEditor();
    }
    ReaderResume(false);
    return;
  }
  if (editor_grid_.IsCellInGrid(kEditorTransponderRow, kEditorValueColumn)) {
    // Redraw is turned off around the change so the cell is painted once.
    editor_grid_.SetRedraw(false);
    editor_grid_.SetCellText(kEditorTransponderRow, kEditorValueColumn, tag.text);
    editor_grid_.SetRedraw(true);
  }
  // Only the transponder matching the kind of tag read is set.
  if (tag.text_tag) {
    sow.set_text_transponder(tag.text);
  } else {
    sow.set_transponder(tag.number);
  }
  editing_.ReplaceEditedSow(sow);
}

void SowCardDialog::ShowSowOnReader() {
  IsoReader* reader = theIsoReader;
  if (reader == nullptr || !model_.has_sow()) return;
  const EventRowList& main = model_.lists().main;
  // The summary has four lines and gets the last main row, or null when she has none. Empty halves
  // are not sent, so a line can carry a left and a right text.
  const std::array<ReaderLine, 4> lines =
      ReaderSummary(model_.sow(), model_.status(), model_.status_day(), main.empty() ? nullptr : &main.rows.back(),
                    files_.settings().HerdDayBase);
  for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
    const ReaderLine& text = lines[static_cast<size_t>(line)];
    if (!text.left.empty()) reader->ShowText(line, 0, text.left, kAlignLeft);
    if (!text.right.empty()) reader->ShowText(line, 0, text.right, kAlignRight);
  }
}

void SowCardDialog::OnReaderState() {
  const IsoReader* reader = theIsoReader;
  // Only the button picture changes here. reader_image_ caches the last picture, so the bar is
  // touched only when it differs.
  if (reader == nullptr || !reader_in_use_ || command_bar_ == nullptr) return;
  const int image = ReaderButtonPicture(false);
  if (image == reader_image_) return;
  reader_image_ = image;
  command_bar_->ReplaceButton(ReaderButtonIndex(), ReaderButton(image));
}

void SowCardDialog::OnReaderCommand() {
  IsoReader* reader = theIsoReader;
  if (reader == nullptr || !reader_in_use_) return;
  const int state = reader->state();
  // A closed reader gets the autostart picture and is attached again.
  if (state == kReaderClosed) {
    reader_image_ = kReaderPictureAutostart;
    if (command_bar_ != nullptr) command_bar_->ReplaceButton(ReaderButtonIndex(), ReaderButton(reader_image_));
    AttachReader();
    return;
  }
  // A state outside standby to kReaderStateLast is shown as a number, together with the time since
  // the last write.
  if (state < kReaderStandby || state > kReaderStateLast) {
    MessageBox(QStringLiteral("IsoReader\nState: %1, %2").arg(state).arg(reader->ms_since_write()), ui::MB_OK,
               QStringLiteral("Bluetooth"));
    return;
  }
  // In these three states the reader's ID is shown, and Cancel detaches the reader. Other states
  // in range do nothing.
  if (state == kReaderStandby || state == kReaderReading || state == kReaderStateTen) {
    const QString id = QString::fromStdString(reader->GetReaderId());
    if (MessageBox(id, ui::MB_OKCANCEL, QStringLiteral("Bluetooth")) == ui::IDCANCEL) reader->Detach(true);
  }
}

}  // namespace veltrano::trugo
