/*
 * Specialises PenScreenDialog for DM5020 pens. The base dialog asks CreateTable for the table,
 * ScreenTitle for the heading and OnPenAction for row actions. SetNames and UseSecondDataSet must
 * run before DoModal, because CreateTable and ScreenTitle read second_data_set_ and caption_.
 */
#include "handheld/feeding/ui/dm5020_pen_dialog.h"

#include "handheld/datastore/data_file_set.h"
#include "handheld/feeding/pens/dm5020_pen_table.h"
#include "handheld/feeding/ui/sows_in_pen_dialog.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_model.h"

namespace veltrano::trugo {

namespace {
constexpr uint8_t kPenHalvesOption = 0x02;
}  // namespace

DM5020PenDialog::DM5020PenDialog(DataFileSet& files, QWidget* parent) : PenScreenDialog(files, parent) {}

void DM5020PenDialog::SetNames(std::string kind_name, std::string caption) {
  kind_name_ = std::move(kind_name);
  caption_ = std::move(caption);
}

std::unique_ptr<PenScreenTable> DM5020PenDialog::CreateTable() {
  // Bit 0x02 of DisplayFlags is the pen-halves option that FeedNetSetupModel::Ok writes; it is
  // read once each time a table is created.
  const bool halves = (files().settings().DisplayFlags & kPenHalvesOption) != 0;
  return std::make_unique<Dm5020PenTable>(second_data_set_, halves);
}

std::string DM5020PenDialog::ScreenTitle() {
  if (!caption_.empty()) return caption_;
  const MenuFileState state = MenuFileStateOf(files());
  return second_data_set_ ? state.controller_name2 : state.controller_name1;
}

void DM5020PenDialog::OnPenAction(PenAction action) {
  if (action != PenAction::kSowsInPen) return;
  // The selected row's pen number goes into the shared PenScreenPen before SowsInPenDialog opens;
  // every other action is ignored.
  PenScreenPen = model().buffer().I16(dm5020_pen::kPen);
  SowsInPenDialog sows(files(), this);
  sows.DoModal();
}

}  // namespace veltrano::trugo
