/*
 * Shows a list of gilts, read by index from a GiltFile, and records which line the user picks.
 * SetGilts must come before the dialog runs. OnInitDialog then reads each gilt and builds one line
 * per index, and OnOK or a double click stores the chosen line's position.
 */
#include "handheld/registers/gilts/gilt_pick_dialog.h"

#include <QListWidget>

#include "handheld/datastore/day_number.h"
#include "handheld/grid/GridText.h"
#include "handheld/registers/gilts/gilt_file.h"
#include "handheld/registers/gilts/gilt_labels.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/generic_dialog_ids.h"

namespace veltrano::trugo {

GiltPickDialog::GiltPickDialog(const GiltFile& gilts, QWidget* parent)
    : Dialog(DialogTemplateById(kGiltPickTemplate), parent), gilts_(gilts) {}

void GiltPickDialog::SetGilts(int count, const int32_t* indices) {
  // A null array counts as no gilts, so OnInitDialog never reads through it.
  count_ = indices != nullptr ? count : 0;
  indices_ = indices;
}

bool GiltPickDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  const int today = TodayDayNumber();
  // lines_ is rebuilt from scratch on every init.
  lines_.clear();
  QListWidget* list = List(generic_ids::kList);
  for (int k = 0; k < count_; ++k) {
    // A gilt that cannot be read keeps its line, so line k stays the
    // caller's entry k.
    const Result<GiltRecord> gilt = gilts_.Read(indices_[k]);
    lines_.push_back(gilt.ok() ? GiltPickLine(*gilt, today) : std::string());
    list->addItem(grid::ToDisplayText(lines_.back()));
  }
  // The first line starts selected, so OK without a tap returns 0.
  if (list->count() > 0) list->setCurrentRow(0);
  return true;
}

bool GiltPickDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == generic_ids::kList && code == ui::LBN_DBLCLK) {
    OnOK();
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

void GiltPickDialog::OnOK() {
  const QListWidget* list = List(generic_ids::kList);
  const QList<QListWidgetItem*> selected = list->selectedItems();
  // The row of the first selected item equals its index in the caller's array, since one line was
  // added per index, in order.
  chosen_ = selected.isEmpty() ? -1 : list->row(selected.front());
  EndDialog(ui::IDOK);
}

}  // namespace veltrano::trugo
