// The sow card's list and station pages, the in-place edits of the page
// grid, the delete command, registering at once and the feeding.
#include <string>
#include <vector>

#include "handheld/datastore/data_file_set.h"
#include "handheld/grid/GridCellCheck.h"
#include "handheld/registers/work_list_rule.h"
#include "handheld/resources/dialogs/sow_card_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/handover.h"
#include "handheld/sowcard/card_grids.h"
#include "handheld/sowcard/list_pages.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {
namespace {

QString Text(int table, int row) { return QString::fromStdString(TableTextUtf8(table, row)); }

}  // namespace

std::vector<std::string> SowCardDialog::RuleNamesOf(int list) const {
  return RuleNames(WorkListRuleSet::FromSettings(files_.settings()), list);
}

void SowCardDialog::ShowListPage(bool scroll) {
  PageLayout layout;
  if (page_ == kPageSupplementary) layout = BuildSupplementaryPage(model_, scroll);
  if (page_ == kPageMedicine) layout = BuildMedicinePage(model_, scroll);
  if (page_ == kPageWork) layout = BuildWorkPage(model_, WorkListRuleSet::FromSettings(files_.settings()), scroll);
  FillPageGrid(event_grid_, layout);
  event_grid_.show();
  if (!scroll || layout.rows <= 1) ScrollToEnd();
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

void SowCardDialog::ShowFeedingRows() {
  // The rows' own controls are not in the card's template yet; what the rows
  // show is still worked out, so the pen edit follows the sow's station.
  const FeedingView view = feeding_.Show();
  if (view.master_pen_shown) ShowControl(sow_card_ids::kPen, *view.master_pen_shown);
}

void SowCardDialog::ApplyEventToFeeding(int kind, int16_t day, int piglets, bool refresh) {
  if (Status fed = feeding_.ApplyEventToFeeding(kind, day, piglets); !fed.ok()) ShowWriteError(fed);
  if (refresh) ShowFeedingRows();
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
  } else if (accepted) {
    out = station_page_.EndEdit(files_.flags().MainStationKind, row, column, text, checked);
  }
  if (!out.status.ok()) ShowWriteError(out.status);
  if (out.answer == kEditAccepted) {
    // The page is rebuilt after the grid has finished with the cell.
    if (out.show_page || out.rebuild) {
      PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(sow_card_ids::kCmdShowPage, 0), 0);
    } else if (out.recompute) {
      BuildCycleGrid(false, false);
    }
  }
  return out.answer;
}

void SowCardDialog::DeleteEntry() {
  if (CardCancelOnDelete != 0) {
    EndDialog(ui::IDCANCEL);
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
  if (MessageBox(Text(3, 2), ui::MB_OKCANCEL, Text(1, 13)) != ui::IDOK) return;
  const EventEditing::FeedingApplier feeding = [this](bool refresh, int kind, int16_t day, int piglets) {
    Status fed = feeding_.ApplyEventToFeeding(kind, day, piglets);
    if (refresh) ShowFeedingRows();
    return fed;
  };
  if (Status deleted = trugo::DeleteEntry(model_, *target, feeding); !deleted.ok()) ShowWriteError(deleted);
  editing_.CloseEditor();
  ShowSow(false);
}

void SowCardDialog::RegisterAtOnce() {
  // The master data of mode 1 are the master-data editor's; the other modes
  // register their event at once.
  if (CardOpenMode == 1 || !model_.has_sow()) return;
  if (Status made = editing_.RegisterAtOnce(CardOpenMode); !made.ok()) ShowWriteError(made);
  editing_.CloseEditor();
  ShowSow(true);
}

}  // namespace veltrano::trugo
