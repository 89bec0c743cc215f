// The sow card's list and station pages, the in-place edits of the page
// grid, the delete command, registering at once and the feeding.
#include <string>
#include <vector>

#include "handheld/datastore/data_file_set.h"
#include "handheld/grid/GridCellCheck.h"
#include "handheld/registers/worklist/work_list_rule.h"
#include "handheld/resources/dialogs/sow_card_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/handover.h"
#include "handheld/sowcard/card_grids.h"
#include "handheld/sowcard/card_screen_shared.h"
#include "handheld/sowcard/list_pages.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {
namespace {

using card_screen::CardText;

}  // namespace

std::vector<std::string> SowCardDialog::RuleNamesOf(int list) const {
  return RuleNames(WorkListRuleSet::FromSettings(files_.settings()), list);
}

void SowCardDialog::ShowListPage(bool scroll, const std::optional<EditedCell>& edited) {
  PageLayout layout;
  if (page_ == kPageSupplementary) layout = BuildSupplementaryPage(model_, scroll);
  if (page_ == kPageMedicine) layout = BuildMedicinePage(model_, scroll);
  if (page_ == kPageWork) layout = BuildWorkPage(model_, WorkListRuleSet::FromSettings(files_.settings()), scroll);
  // Rebuilding the grid drops its focus cell: after an edit the keys go on
  // along the entry, so that it can be typed in whole.
  if (edited) layout.FocusEntry(edited->entry, edited->column);
  FillPageGrid(event_grid_, layout);
  event_grid_.show();
  if (layout.focus_row < 0 && (!scroll || layout.rows <= 1)) ScrollToEnd();
}

void SowCardDialog::ShowStationPage(bool scroll) {
  Result<PageLayout> layout = station_page_.Build(files_.flags().MainStationKind, scroll);
  if (!layout.ok()) {
    ShowWriteError(layout.status());
    layout = PageLayout{};
  }
  FillPageGrid(event_grid_, *layout);
  event_grid_.show();
}

ui::LRESULT SowCardDialog::OnPageGridEndEdit(int row, int column) {
  const std::string text = event_grid_.GetCellText(row, column);
  const int item = event_grid_.GetCellData(row, column);
  const bool accepted = event_grid_.m_bLastEditAccepted != 0;
  bool checked = false;
  if (auto* box = dynamic_cast<grid::CGridCellCheck*>(event_grid_.GetCell(row, column))) checked = box->GetCheck() != 0;
  EditOutcome out;
  if (page_ >= kPageMating && page_ <= kPageOverview) {
    out = editing_.EndCycleEdit(item, column, text, checked, accepted);
  } else if (page_ < kPageStation) {
    const std::string column2 = event_grid_.GetColumnCount() > 2 ? event_grid_.GetCellText(row, 2) : std::string();
    out = editing_.EndListEdit(page_, item, column, text, column2, accepted);
    if (out.answer == kEditAccepted && out.show_page && out.entry >= 0) edited_cell_ = EditedCell{out.entry, column};
  } else if (accepted) {
    out = station_page_.EndEdit(files_.flags().MainStationKind, row, column, text, checked);
  }
  if (!out.status.ok()) ShowWriteError(out.status);
  if (out.answer == kEditAccepted) FollowEditOutcome(out);
  // A refused edit ends the typing too: the reader does not stay paused.
  ResumeReadingAfterEdit();
  return out.answer;
}

void SowCardDialog::DeleteEntry() {
  if (CardCancelOnDelete != 0) {
    EndCard(ui::IDCANCEL);
    return;
  }
  const grid::CellId focus = event_grid_.GetFocusCell();
  const int item = event_grid_.IsCellInGrid(focus.row, focus.col) && focus.row > 0
                       ? event_grid_.GetCellData(focus.row, focus.col)
                       : -1;
  const std::optional<DeleteTarget> target =
      DeleteTargetOf(model_, editing_.editor(), editor_grid_.m_bEditInProgress != 0, page_, item,
                     event_grid_.m_bEditInProgress != 0);
  if (!target || !CanDelete(model_, *target)) return;
  if (MessageBox(CardText(3, 2), ui::MB_OKCANCEL, CardText(1, 13)) != ui::IDOK) return;
  const EventEditing::FeedingApplier feeding = [this](bool refresh, int kind, int16_t day, int piglets) {
    return ApplyEventToFeeding(refresh, kind, day, piglets);
  };
  if (Status deleted = trugo::DeleteEntry(model_, *target, feeding); !deleted.ok()) ShowWriteError(deleted);
  if (editing_.ChangesPiglets(target->kind)) BuildCycleGrid(false, false);
  ShowSow(false);
  // The edited entry is gone: the editor closes without writing.
  if (editing_.editor_open()) {
    if (Status discarded = editing_.DiscardEditor(); !discarded.ok()) ShowWriteError(discarded);
    CloseFieldEditor();
  }
}

void SowCardDialog::RegisterAtOnce() {
  // Mode 1 edits the last main event (or the master data); the other modes
  // make their event and open the editor on it.
  if (!model_.has_sow() || editing_.editor_open()) return;
  if (Status made = editing_.RegisterAtOnce(CardOpenMode); !made.ok()) ShowWriteError(made);
  ShowSow(true);
  OpenFieldEditor();
}

}  // namespace veltrano::trugo
