/*
 * Shows a read-only 6 x 6 grid in which flag cells take images from a bitmap strip and check-box
 * cells carry the language codes. Cells past the last language are painted in the locked colour.
 * LanguageChoice decides which box is ticked. On each end-of-edit notice the dialog clears the old
 * box, re-ticks the chosen one and puts that language in force at once. OK, unless an edit is
 * open, writes the global index to the settings file, reports the outcome and closes the screen.
 */
#include "handheld/shell/language_dialog.h"

#include "handheld/datastore/data_file_set.h"
#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/language_codec.h"
#include "handheld/shell/settings_write_report.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {

namespace {

constexpr int kGridId = 1002;
constexpr int kFlagBitmap = 145;
constexpr int kFlagWidth = 32;
constexpr QRect kGridPlace(4, 4, 234, 256);

}  // namespace

LanguageDialog::LanguageDialog(DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kLanguageTemplate), parent),
      files_(files),
      grid_(0, 0, 0, 0),
      choice_(::veltrano::trugo::LanguageIndex) {
  BindControl(kGridId, grid_);
}

bool LanguageDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetUpGrid();
  return true;
}

void LanguageDialog::SetUpGrid() {
  // The strip is cut into 32-pixel images, and image k is language k's flag. flags_ is a member
  // because the grid keeps only a pointer to it.
  flags_ = ui::ImageList::FromStrip(ui::LoadBitmap(kFlagBitmap), kFlagWidth);
  grid_.m_pCellImages = &flags_;
  grid_.SetDefaultCellMargin(0);
  grid_.SetRowCount(kLanguageGridRows);
  grid_.SetColumnCount(kLanguageGridColumns);
  grid_.SetFixedRowCount(0);
  grid_.SetFixedColumnCount(0);
  for (int col = 0; col < kLanguageGridColumns; ++col) grid_.SetColumnWidth(col, kLanguageColumnWidths[col]);
  for (int row = 0; row < kLanguageGridRows; ++row) {
    grid_.SetRowHeight(row, kLanguageRowHeight);
    for (int col = 0; col < kLanguageGridColumns; ++col) {
      grid_.SetCellState(row, col, grid_.GetCellState(row, col) | grid::state::kReadOnly);
      if (!LanguageAt(row, col)) grid_.SetCellBackColour(row, col, grid::kLockedBackColour);
    }
  }
  for (int language = 0; language < kLanguageCount; ++language) {
    // Dereferencing is sound here: every number from 0 below kLanguageCount has a cell.
    const LanguageCell flag = *FlagCellOf(language);
    const LanguageCell check = *CheckCellOf(language);
    grid_.SetCellImage(flag.row, flag.column, language);
    grid_.SetCellType(check.row, check.column, grid::CGridCellCheck::kClass);
    grid_.SetCellState(check.row, check.column, grid_.GetCellState(check.row, check.column) | grid::state::kReadOnly);
    grid_.SetCellText(check.row, check.column, std::string(LanguageCode(language)));
  }
  SetCheck(choice_.ticked(), true);
}

void LanguageDialog::SetCheck(const std::optional<LanguageCell>& cell, bool checked) {
  if (!cell) return;
  // The cast gives null for a cell that is not a check cell, and such a cell is left alone.
  // Passing false keeps this change from notifying the dialog again.
  auto* box = dynamic_cast<grid::CGridCellCheck*>(grid_.GetCell(cell->row, cell->column));
  if (box != nullptr) box->SetCheck(checked ? 1 : 0, false);
}

ui::LRESULT LanguageDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (id != kGridId || header == nullptr || header->code != grid::GRIDN_ENDEDIT) return Dialog::OnNotify(id, header);
  const auto* notify = static_cast<const grid::GridNotify*>(header);
  // The old tick is read before Tap moves it, so that it can be cleared afterwards.
  const std::optional<LanguageCell> previous = choice_.ticked();
  const std::optional<int> language = choice_.Tap(notify->iRow, notify->iColumn);
  // A tap on a flag or a grey cell returns none from Tap, and the boxes stay as they are.
  if (!language) return 0;
  SetCheck(previous, false);
  // A box the user cleared is ticked again: one language is always chosen.
  SetCheck(choice_.ticked(), true);
  // The language takes effect before OK; leaving by close keeps it in force for this run, but it
  // is not stored.
  UseLanguage(*language);
  return 0;
}

bool LanguageDialog::PreTranslateMessage(const ui::Message& msg) {
  // Enter and Escape go to the grid, never to the screen's OK and Cancel.
  if (msg.message == ui::WM_KEYDOWN && (msg.wParam == ui::VK_RETURN || msg.wParam == ui::VK_ESCAPE)) {
    DispatchDirect(msg);
    return true;
  }
  return Dialog::PreTranslateMessage(msg);
}

void LanguageDialog::OnOK() {
  // While a cell editor is open, OK does nothing, so the screen stays up.
  if (grid_.m_bEditInProgress) return;
  const Status stored = files_.settings_file().WriteLanguageIndex(::veltrano::trugo::LanguageIndex);
  // The language stays in force for this run even when it could not be stored.
  ReportSettingsWrite(*this, stored);
  EndDialog(ui::IDOK);
}

void LanguageDialog::OnSize(int width, int height) {
  Dialog::OnSize(width, height);
  // The grid is set to the same fixed rectangle on every resize, whatever the dialog's size.
  grid_.setGeometry(kGridPlace);
}

}  // namespace veltrano::trugo
