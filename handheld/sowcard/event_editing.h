// How the sow card makes and changes events: typing into the cycle grid,
// Enter on a page cell, the field editor (open, each end of an edit, OK),
// and the register-at-once command. Main-event dates are checked against the
// status-change windows; every accepted change is written through (the
// editor's on OK) and a failed write leaves the rows as they were stored.
//
// The grid may report one accepted edit twice (a stylus finish and then the
// editor's close): a repeat of the edit just accepted, with no begin-edit
// between, is answered as accepted and changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/data_store_prompts.h"
#include "handheld/sowcard/field_editor.h"
#include "handheld/sowcard/sow_card_model.h"
#include "handheld/sowcard/status_windows.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

// End-edit answers to the grid.
inline constexpr int kEditAccepted = 0;
inline constexpr int kEditRefused = -1;

// What a handled edit asks of the card besides the answer.
struct EditOutcome {
  int answer = kEditAccepted;
  bool show_page = false;      // the page is built again (ShowSow)
  bool recompute = false;      // the cycle grid's figures are recomputed
  bool rebuild = false;        // the cycle grid is rebuilt
  bool refill_editor = false;  // the editor's values are shown again
  int entry = -1;              // list pages: the entry edited (a new one: its index)
  Status status;               // a failed write; the edit was refused
};

// The state of the sow's feeding after her main rows.
struct FeedingState {
  int kind = 1;
  int16_t day = 0;
  int piglets = 0;
};
// After the first `count` main rows: the kind, day and born alive +
// fostered of the last; a partial weaning leaves her nursing (kind 3 from
// her farrowing, with the piglets not yet weaned); kind 1 and the entry day
// without rows.
FeedingState FeedingStateOf(const SowRecord& sow, const EventRowList& main, int count);

// The field editor while it is open.
struct EditorState {
  int kind = 0;  // 0: closed; 1 master data; 2..8 event kinds
  int row = -1;  // index in the kind's list (master data: -1)
  bool own_record = false;
  bool pen_editable = false;
  bool changed = false;
  EventRecord event;  // the edited copy
  SowRecord sow;      // the edited copy of the master data
};

// What Enter (or tap-and-hold) on a page cell opens.
struct Activation {
  enum What { kNothing, kGiltNumbering, kEditor, kRuleEditor, kCodeList, kJournalList } what = kNothing;
  int row = -1;            // the list row it is about
  int16_t females = 0;     // gilt numbering: the farrowing's females and day
  int16_t day = 0;
  int rule_index = -1;     // rule editor: the rule (0-based) in list m_status
  std::string code;        // code list: the row's code
  int32_t journal = 0;     // journal list: the row's number
};

class EventEditing {
 public:
  // Applies a main event's state to the feeding stations (refresh: show the
  // feeding rows again).
  using FeedingApplier = std::function<Status(bool refresh, int kind, int16_t day, int piglets)>;
  // Runs the gilt check of a DyrId or transponder typed for the sow.
  using GiltCheck = std::function<Result<bool>(SowRecord& sow, EditorType type, std::string_view old_text,
                                               std::string_view new_text, int32_t old_tag, int32_t new_tag)>;

  EventEditing(SowCardModel& model, DataStorePrompts& prompts) : model_(model), prompts_(prompts) {}

  // Also follows the new main events the model appends.
  void set_feeding_applier(FeedingApplier f);
  void set_gilt_check(GiltCheck c) { gilt_check_ = std::move(c); }
  // Puts the gilts back in step with the sow's stored record when the
  // edited copy `dropped` goes unstored.
  using GiltRestore = std::function<Status(const SowRecord& stored, const SowRecord& dropped)>;
  void set_gilt_restore(GiltRestore r) { gilt_restore_ = std::move(r); }
  // The names of the rules of list `list` (1..4), for the work items.
  void set_rule_names(std::function<std::vector<std::string>(int list)> names) { rule_names_ = std::move(names); }

  const EditorState& editor() const { return editor_; }
  bool editor_open() const { return editor_.kind != 0; }
  int window_limit_day() const { return window_limit_day_; }

  // --- Windows ---------------------------------------------------------
  // With `quiet` a date-window failure is not shown; an illegal kind is.
  bool CheckStatusWindow(int kind, int day, int status_before, int day_before, bool quiet);
  bool CheckNextEvent(int kind, int day, int next_kind, int next_day);

  // --- The page grid ------------------------------------------------------
  // GRIDN_BEGINEDIT: a new edit starts.
  void BeginEdit() { last_edit_.reset(); }
  // The end of an in-place edit in the cycle grid (pages 0-3); `item` is
  // the cell's main-list index (-1 the new-event cell).
  EditOutcome EndCycleEdit(int item, int column, std::string_view text, bool checked, bool accepted);

  // The end of an in-place edit on the supplementary, medicine or work page
  // (`page` 4..6); `item` the entry's index in its list, -1 the new-entry or
  // a due row, whose column 2 holds `column2_text` (a due rule's name).
  EditOutcome EndListEdit(int page, int item, int column, std::string_view text, std::string_view column2_text,
                          bool accepted);

  // Enter on (row, column) of `page` (a failed feeding write after a new
  // event is returned as the error, with the editor open on the event); `item` the cell's item data,
  // `editable_new_cell` whether a new-event cell is editable, `column2_text`
  // the text in column 2 of that grid row (the work page's rule names).
  // Opens the editor itself where that is the answer.
  Result<Activation> ActivatePageCell(int page, int grid_row, int column, int item, bool editable_new_cell,
                                      std::string_view column2_text);

  // --- The field editor -----------------------------------------------------
  // Opens the editor on row `row` of the kind's list (kind 1: the master
  // data).
  void OpenEditor(int kind, int row, bool own_record, bool pen_editable);
  std::vector<EditorRow> EditorRows(const EditorContext& context) const;
  // The end of an edit in the editor grid at `row`.
  EditOutcome EndEditorEdit(int row, std::string_view text, bool checked, bool accepted);
  // Enter on an editor row: the list it opens (code or journal), if any.
  Activation ActivateEditorRow(int row) const;
  // A code or journal number chosen in a list for the editor's row.
  EditOutcome StoreEditorChoice(int row, std::string_view code, int32_t journal);
  // OK: writes a changed record. The editor closes unless the write failed.
  Status CloseEditorWithOk();
  // Closes without writing. Gilts the master data's copy took over, which
  // the sow's stored record does not point to, are released again, and a
  // gilt the copy gave up that her stored record points to is reserved
  // again (a failed gilt write is returned; the editor is closed anyway).
  Status DiscardEditor();
  // The edited master data changed outside the editor's rows (a tag from the
  // reader): the copy is replaced and OK writes it.
  void ReplaceEditedSow(const SowRecord& sow) {
    editor_.sow = sow;
    editor_.changed = true;
  }

  // --- Command 32800 ---------------------------------------------------------
  // Registers the event of `open_mode` at once; the editor is open on it
  // afterwards when something was made.
  Status RegisterAtOnce(int open_mode);

  // Stores a code or journal number chosen in a list for an existing row of
  // page 4 or 5 (journal numbers pass the course check).
  EditOutcome StorePageChoice(int kind, int row, std::string_view code, int32_t journal);

  // Whether a stored change of an entry of `kind` changes the piglets the
  // sow has: supplementary registrations while the piglet-loss codes are in
  // use.
  bool ChangesPiglets(int kind) const;

  // Applies the state after the main rows to the feeding (no-op without an
  // applier).
  Status FeedLatestMainEvent(bool refresh);

 private:
  struct EditKey {
    int where;
    int item;
    int column;
    std::string text;
    bool checked;
    bool operator==(const EditKey&) const = default;
  };
  bool IsRepeat(const EditKey& key) const { return last_edit_ && *last_edit_ == key; }
  void Accept(EditKey key) { last_edit_ = std::move(key); }
  EditOutcome CycleEdit(int item, int column, std::string_view text, bool checked);
  EditOutcome EditorEdit(int row, std::string_view text, bool checked);
  EditOutcome ListEdit(int page, int item, int column, std::string_view text, std::string_view column2_text);
  // The rule index + 1 of the rule named `name` in list `list`, searched
  // from the last rule down; 0 when none.
  int16_t RuleByName(int list, std::string_view name) const;
  // Writes a changed row of the kind's list; on failure the row is put back.
  EditOutcome StoreRow(int kind, int row, const EventRecord& changed);
  Status FeedWithEditedRow();
  // Appends through the model; what the feeding's follow-up of a main
  // event returned is left in appended_feeding_.
  Status AppendEvent(int kind, int16_t day, int16_t rule);
  void Show(const WindowCheck& check, bool quiet);
  int ParseDay(std::string_view text) const;
  bool CheckMainDate(int row, int kind, int day);
  // A new main event of `kind` on today, or on the window's limit when today
  // lies outside it. False (nothing made) for a kind not allowed.
  Result<bool> AppendMainEventToday(int kind, bool check_window);
  // Takes a typed value into an event copy by the field's rules; false =
  // refused.
  bool TakeEventField(const EditorFieldSpec& spec, EventRecord& e, std::string_view text, bool checked);
  bool IsLastMainRow(int row) const { return row >= 0 && row == model_.lists().main.count() - 1; }
  Status RememberSowPiglets(int16_t weaned);
  EditOutcome EndEditorDate(std::string_view text);
  EditOutcome EndEditorField(const EditorFieldSpec& spec, std::string_view text, bool checked);
  EditOutcome EndEditorPen(std::string_view text);
  Result<bool> CheckJournal(int kind, int row, int16_t day, int32_t number, int32_t old_number);

  SowCardModel& model_;
  DataStorePrompts& prompts_;
  FeedingApplier feeding_;
  GiltCheck gilt_check_;
  GiltRestore gilt_restore_;
  std::function<std::vector<std::string>(int)> rule_names_;
  EditorState editor_;
  int window_limit_day_ = 0;
  Status appended_feeding_;
  std::optional<EditKey> last_edit_;
};

}  // namespace veltrano::trugo
