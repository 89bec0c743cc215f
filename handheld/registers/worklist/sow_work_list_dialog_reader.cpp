// The sow work list and the tag reader: the reader button with the link's
// picture, a read tag ticking or adding her row (an unknown tag asks what to
// do with it), and the MultiReader's keys adjusting what its display shows.
// The rules are WorkListReader's; this wires them to the reader and the grid.
#include <QString>

#include "handheld/datastore/animal_id.h"
#include "handheld/datastore/data_file_set.h"
#include "handheld/devices/iso_reader.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/grid/GridText.h"
#include "handheld/registers/worklist/sow_work_list_dialog.h"
#include "handheld/registers/courses/treatment_courses.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/handover.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {
namespace {

// The sow card's opening mode that registers a medicine for the sow at once.
constexpr int kCardRegisterMedicine = 7;

// The reader the program has, when one is configured.
class IsoReaderPanel : public ReaderPanel {
 public:
  bool IsMultiReader() const override { return theIsoReader != nullptr && theIsoReader->kind() == kReaderMultiReader; }
  void ShowText(int line, int column, std::string_view text, int align) override {
    if (theIsoReader != nullptr) theIsoReader->ShowText(line, column, text, align);
  }
  void SetLight(char mode) override {
    if (theIsoReader != nullptr) theIsoReader->SetLight(mode);
  }
  void SetIndicator(char mode) override {
    if (theIsoReader != nullptr) theIsoReader->SetIndicator(mode);
  }
  void ClearDisplay() override {
    if (theIsoReader != nullptr) theIsoReader->ClearDisplay();
  }
};

}  // namespace

void SowWorkListDialog::CreateReader() {
  panel_ = std::make_unique<IsoReaderPanel>();
  reader_ = std::make_unique<WorkListReader>(list_, *panel_);
}

void SowWorkListDialog::SetUpReader() {
  if (!ScreenReader::present()) return;
  reader_image_ = screen_reader_.ButtonImage();
  reader_button_ = bar_->AddButton({reader_image_, kReaderButton, {}, 0, nullptr});
  // A linked reader, or one set to start by itself, reads for this screen.
  screen_reader_.AttachOnOpening();
}

void SowWorkListDialog::ShowReaderImage(int image) {
  if (reader_button_ < 0 || image == reader_image_) return;
  reader_image_ = image;
  bar_->SetButtonImage(reader_button_, image);
}

void SowWorkListDialog::OnReaderState() {
  const IsoReader* reader = theIsoReader;
  if (reader == nullptr) return;
  ShowReaderImage(ReaderButtonPicture(false));
}

void SowWorkListDialog::OnReaderButton() {
  IsoReader* reader = theIsoReader;
  if (reader == nullptr || reader_button_ < 0) return;
  const int16_t state = reader->state();
  if (state == kReaderClosed) {
    ShowReaderImage(kReaderPictureAutostart);
    screen_reader_.Attach();
  } else if (state == kReaderStandby || state == kReaderReading) {
    const QString id = grid::ToDisplayText(reader->GetReaderId());
    if (MessageBox(id, ui::MB_OKCANCEL, QStringLiteral("Bluetooth")) == ui::IDCANCEL) reader->Detach(true);
  } else if (state < kReaderStandby) {
    MessageBox(QStringLiteral("IsoReader\nState: %1, %2").arg(state).arg(reader->tag_number()), ui::MB_OK,
               QStringLiteral("Bluetooth"));
  }
}

void SowWorkListDialog::OnReaderTag() {
  const IsoReader* reader = theIsoReader;
  if (reader == nullptr) return;
  const int16_t format = files_.settings().reader.tag_format;
  const ReaderTag tag = reader->LastTag();
  OnTag(format == kTagFormat15Digits || format == kTagFormat12Digits, tag.number, tag.text);
}

int SowWorkListDialog::OnUnknownTag(bool text_tags, int32_t number, const std::string& text) {
  screen_reader_.Pause(true);
  panel_->ShowText(0, 0, text_tags ? text : FormatAnimalId(number), kAlignCentre);
  panel_->ShowText(1, 0, TableText(3, 35), kAlignLeft);
  // A tag that cannot name a sow is never given to one.
  UnknownTagAnswer answer;
  if (UsableReadTag(text_tags, number, text)) answer = RunUnknownTag(this, text_tags, number, text);
  screen_reader_.Resume();
  if (answer.kind == UnknownTagAnswer::kCreated) {
    // The new sow took her place in the table: the rows after it move up.
    list_.SowInserted(answer.sow_index);
    ShowRows();
  }
  return answer.sow_index;
}

void SowWorkListDialog::OnTag(bool text_tags, int32_t number, const std::string& text) {
  int index = FindSowByReadTag(files_.sow_table(), text_tags, number, text);
  if (index < 0) index = OnUnknownTag(text_tags, number, text);
  if (index < 0) return;
  const Result<int> row = reader_->OnKnownSow(index);
  if (!Report(row.status())) return;
  ShowRows();
  if (*row < 0) return;
  const int g = GridRow(*row);
  if (g > 0) {
    grid_.SetFocusCell(g, kColParity);
    grid_.EnsureVisible(g, kColParity);
  }
  if (reader_->card_mode() != 0) OpenCardOn(*row, reader_->card_mode());
}

void SowWorkListDialog::OnReaderKey() {
  const IsoReader* reader = theIsoReader;
  if (reader == nullptr) return;
  const Result<ReaderKeyResult> done = reader_->OnKey(reader->key());
  if (Report(done.status()) && *done == ReaderKeyResult::kOpenMedicineCard) OpenMedicineCardFromReader();
  ShowRows();
}

void SowWorkListDialog::OpenMedicineCardFromReader() {
  TreatmentChanged = 0;
  CardSowIndex = reader_->sow_index();
  CardOpenMode = kCardRegisterMedicine;
  PenScreenMode = 0;
  PenScreenPen = 0;
  RunCardWithReader();
  if (TreatmentChanged == 0) return;
  Report(list_.Rebuild());
  ShowRows(RowFit::kTrim);
}

void SowWorkListDialog::RunCardWithReader(SowCardEnd* end) {
  const ReaderStandbyScope standby(screen_reader_);
  RunSowCard(this, end);
}

ui::LRESULT SowWorkListDialog::OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) {
  switch (message) {
    case ui::WM_READER_STATE: OnReaderState(); return 0;
    case ui::WM_READER_TAG: OnReaderTag(); return 0;
    case ui::WM_READER_KEY: OnReaderKey(); return 0;
    default: return Dialog::OnPrivateMessage(message, wParam, lParam);
  }
}

}  // namespace veltrano::trugo
