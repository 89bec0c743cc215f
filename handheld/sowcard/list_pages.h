// The sow card's list pages: supplementary registrations (page 4), medicine
// (page 5) and work items (page 6), each a plain list with a row for a new
// entry; the work page also lists the work that her status list's rules make
// due. And the delete command, which takes back the last entry the handheld
// made together with what it caused.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "handheld/registers/worklist/work_list_rule.h"
#include "handheld/sowcard/event_editing.h"
#include "handheld/sowcard/page_layout.h"
#include "handheld/sowcard/sow_card_model.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

// The names of the rules of list `list` (a sow status), in order.
std::vector<std::string> RuleNames(const WorkListRuleSet& rules, int list);

// `scroll`: the new-entry row (work page: the first entry due today or
// later) becomes the focus cell.
PageLayout BuildSupplementaryPage(const SowCardModel& model, bool scroll);
PageLayout BuildMedicinePage(const SowCardModel& model, bool scroll);
PageLayout BuildWorkPage(const SowCardModel& model, const WorkListRuleSet& rules, bool scroll);

// The entry the delete command is about.
struct DeleteTarget {
  int kind = 0;  // 2..5 the main list, 6, 7, 8 their lists
  int row = -1;
};

// The entry of the field editor (while its grid edits no cell), else of the
// page grid's focused cell (`item` its item data; pages 0-3 the main list,
// 4-6 their lists; nothing on page 7 or for a row without an entry).
std::optional<DeleteTarget> DeleteTargetOf(const SowCardModel& model, const EditorState& editor, bool editor_editing,
                                           int page, int item, bool grid_editing);

// Only the last entry of its list, made on the handheld, can be deleted.
bool CanDelete(const SowCardModel& model, const DeleteTarget& target);

// Deletes the entry (after the user confirmed it) and takes back what it
// caused: the feeding goes back to the main row before it (or to the
// entered state), a medicine's course step is removed or reopened. The
// event is deleted first, so a failure leaves everything as stored.
Status DeleteEntry(SowCardModel& model, const DeleteTarget& target, const EventEditing::FeedingApplier& feeding);

}  // namespace veltrano::trugo
