/*
 * Fills in the pen screens of the Big Dutchman, DM6000, Funki, Pellon and Schauer barns on the
 * shared PenScreenDialog. Each class supplies its table through CreateTable, and its barn's
 * caption through ScreenTitle, as the title. DM6000 adds a curve pick list that writes the chosen
 * curve straight to the pen file and refreshes the list rows. RunMakerPenScreen maps a barn kind
 * to one of these dialogs and runs it modally.
 */
#include "handheld/feeding/ui/maker_pen_dialogs.h"

#include <vector>

#include "handheld/feeding/pens/big_dutchman_pen_table.h"
#include "handheld/feeding/pens/dm6000_pen_table.h"
#include "handheld/feeding/pens/funki_pellon_schauer_tables.h"
#include "handheld/shell/main_menu_model.h"
#include "handheld/shell/pick_list_dialog.h"

namespace veltrano::trugo {

std::unique_ptr<PenScreenTable> BigDutchmanPenDialog::CreateTable() {
  return std::make_unique<BigDutchmanPenTable>();
}

std::string BigDutchmanPenDialog::ScreenTitle() { return PenBarnCaption(kBarnBigDutchman); }

std::unique_ptr<PenScreenTable> DM6000PenDialog::CreateTable() {
  // The table gets the curve names read from the files, so curve numbers can be shown by name.
  return std::make_unique<Dm6000PenTable>(ReadDm6000CurveNames(files()));
}

std::string DM6000PenDialog::ScreenTitle() { return PenBarnCaption(kBarnDm6000); }

void DM6000PenDialog::OnPenAction(PenAction action) {
  // Only the curve-pick action is handled; every other action is ignored.
  if (action != PenAction::kPickCurve) return;
  // The activated column's field.
  const grid::CellId cell = list_grid().GetFocusCell();
  const std::vector<int> columns = model().columns();
  // A focus column outside the model's columns, such as -1 with no focus, picks nothing.
  if (cell.col < 0 || cell.col >= static_cast<int>(columns.size())) return;
  PickCurve(columns[static_cast<size_t>(cell.col)]);
}

void DM6000PenDialog::PickCurve(int field) {
  // The cast holds because CreateTable always returns a Dm6000PenTable.
  const auto& table = static_cast<const Dm6000PenTable&>(model().table());
  PenRecord record = model().buffer();
  const std::optional<CurvePick> pick = table.PickFor(record, field);
  const int index = model().buffered_index();
  // Stops when the field carries no curve or when no pen is buffered.
  if (!pick || index < 0) return;
  int16_t number = record.I16(pick->offset);
  PickListDialog names(files(), this);
  // Offers pick->count stored names starting at byte pick->first × kCurveNameSize, with the
  // current number preselected.
  names.PickStoredName(pick->first * dm6000_pen::kCurveNameSize, static_cast<int16_t>(pick->count), &number);
  if (names.DoModal() != ui::IDOK) return;
  table.StoreCurve(record, *pick, number);
  // Writes the record to the file at once, without waiting for OK; on failure the list is left as
  // it was.
  if (Failed(records().WriteRecord(table.file(), index, record.bytes()))) return;
  // Every list row that shows this record is rebuilt, at grid row kFirstPenRow + k.
  for (size_t k = 0; k < model().rows().size(); ++k) {
    if (model().rows()[k].record_index != index) continue;
    const int grid_row = kFirstPenRow + static_cast<int>(k);
    if (!Failed(model().RebuildRow(grid_row))) FillListRow(grid_row);
  }
}

std::unique_ptr<PenScreenTable> FunkiPenDialog::CreateTable() { return std::make_unique<FunkiPenTable>(); }
std::string FunkiPenDialog::ScreenTitle() { return PenBarnCaption(kBarnFunki); }

std::unique_ptr<PenScreenTable> PellonPenDialog::CreateTable() { return std::make_unique<PellonPenTable>(); }
std::string PellonPenDialog::ScreenTitle() { return PenBarnCaption(kBarnPellon); }

std::unique_ptr<PenScreenTable> SchauerPenDialog::CreateTable() { return std::make_unique<SchauerPenTable>(); }
std::string SchauerPenDialog::ScreenTitle() { return PenBarnCaption(kBarnSchauer); }

std::string SchauerPenDialog::FieldLabel(int field, int label_row) {
  return SchauerPenTable::FieldLabel(field, label_row);
}

// Returns true once the dialog closes, whatever its result; PenScreenMode and PenScreenPen are
// used as they are.
bool RunMakerPenScreen(int16_t kind, DataFileSet& files, QWidget* parent) {
  std::unique_ptr<PenScreenDialog> screen;
  switch (kind) {
    case kBarnFunki: screen = std::make_unique<FunkiPenDialog>(files, parent); break;
    case kBarnBigDutchman: screen = std::make_unique<BigDutchmanPenDialog>(files, parent); break;
    case kBarnSchauer: screen = std::make_unique<SchauerPenDialog>(files, parent); break;
    case kBarnPellon: screen = std::make_unique<PellonPenDialog>(files, parent); break;
    case kBarnDm6000: screen = std::make_unique<DM6000PenDialog>(files, parent); break;
    default: return false;
  }
  screen->DoModal();
  return true;
}

}  // namespace veltrano::trugo
