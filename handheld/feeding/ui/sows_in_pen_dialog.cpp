/*
 * Shows the sows of the pen in PenScreenPen in a list box and opens the card of the sow that is
 * chosen. OnInitDialog builds the list once; each selection change sets CardSowIndex and runs the
 * card over this dialog.
 */
#include "handheld/feeding/ui/sows_in_pen_dialog.h"

#include <QListWidget>
#include <cstdio>

#include "handheld/grid/GridText.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/feeding_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/handover.h"

namespace veltrano::trugo {

namespace ids = feeding_ids;

SowsInPenDialog::SowsInPenDialog(DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kSowsInPenTemplate), parent), files_(files) {}

bool SowsInPenDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  char caption[128];
  // The caption's format comes from the text table, with the pen number filled in.
  std::snprintf(caption, sizeof caption, std::string(TableText(3, 33)).c_str(), PenScreenPen);
  SetDlgItemText(ids::kSowListCaption, grid::ToDisplayText(caption));
  DataFileRecords records(files_);
  const DataFileHeader& header = files_.header(DataFileId::kSoer);
  // Every sow record of the file is scanned: its base count plus the added ones.
  listed_ = SowsInPen(records, files_.sow_table(), header.base_count + header.added_count, PenScreenPen);
  if (QListWidget* list = List(ids::kSowList)) {
    list->clear();
    for (const SowInPen& sow : listed_) list->addItem(grid::ToDisplayText(sow.number));
  }
  return true;
}

void SowsInPenDialog::OnSelChange() {
  QListWidget* list = List(ids::kSowList);
  if (list == nullptr) return;
  const int row = list->currentRow();
  if (row < 0 || row >= static_cast<int>(listed_.size())) return;
  CardSowIndex = listed_[static_cast<size_t>(row)].table_index;
  RunSowCard(this);
  // Clearing the selection lets a second pick of the same sow raise a selection change again.
  list->clearSelection();
  list->setCurrentRow(-1);
}

bool SowsInPenDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == ids::kSowList && code == ui::LBN_SELCHANGE) {
    OnSelChange();
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

}  // namespace veltrano::trugo
