// The sow card's field editor (grid 1003 over the page grid) and Enter or
// tap-and-hold on the page grid: opening the editor on what EventEditing
// opened, each edit in it, OK, and the code and journal lists, the gilt
// numbering and the work-list rule editor that a cell opens. The rules are
// EventEditing's; this file only wires them to the grids and the screens.
#include "handheld/datastore/data_file_set.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/grid/GridCellCheck.h"
#include "handheld/registers/worklist/work_list_rule_dialog.h"
#include "handheld/resources/dialogs/sow_card_ids.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/pick_list_dialog.h"
#include "handheld/sowcard/card_grids.h"
#include "handheld/sowcard/card_screen_shared.h"
#include "handheld/sowcard/sow_card_dialog.h"

namespace veltrano::trugo {

namespace ids = sow_card_ids;

namespace {

using card_screen::kEditorValueColumn;

constexpr std::string_view kReaderReady = "Ready!";

bool ReaderConnected() { return theIsoReader != nullptr && theIsoReader->state() >= kReaderStandby; }

}  // namespace

EditorContext SowCardDialog::FieldEditorContext() const {
  const PresenceFlags& flags = files_.flags();
  const HandheldSettings& settings = files_.settings();
  EditorContext c;
  c.gilt_files = flags.HasGiltFiles != 0;
  c.sow_courses = flags.HasSowCourses != 0;
  c.fostering_locked = settings.FosteringLocked != 0;
  // The transponder-station file alone, or the DM5020 sow file alone, keeps
  // the pen out of the editor.
  c.pen_row = flags.StationFiles != 1 && flags.PenSowFiles != 1;
  c.reader_type = settings.reader.tag_format;
  c.herd_day_base = settings.HerdDayBase;
  return c;
}

void SowCardDialog::OpenFieldEditor() {
  if (!editing_.editor_open()) return;
  event_grid_.setEnabled(false);
  for (int id : {ids::kSowNumber, ids::kSowSpin, ids::kEntry, ids::kPen, ids::kRemoval}) EnableControl(id, false);
  // Events are typed, not read: the reader waits. The master data take a tag.
  if (reader_in_use_ && editing_.editor().kind != kEventMasterData) ReaderToStandby(false);
  SetUpEditorGrid(editor_grid_, editing_.EditorRows(FieldEditorContext()));
  editor_grid_.SetFocusCell(kEditorDateRow, kEditorValueColumn);
  editor_grid_.show();
  editor_grid_.raise();
  editor_grid_.setFocus();
}

void SowCardDialog::FillFieldEditor() {
  if (!editing_.editor_open()) return;
  FillEditorGrid(editor_grid_, editing_.EditorRows(FieldEditorContext()));
}

void SowCardDialog::ConfirmFieldEditor() {
  if (editor_grid_.m_bEditInProgress) return;
  const int kind = editing_.editor().kind;
  const bool recount = editing_.editor().changed && editing_.ChangesPiglets(kind);
  if (Status written = editing_.CloseEditorWithOk(); !written.ok()) {
    ShowWriteError(written);
    return;
  }
  CloseFieldEditor();
  if (recount) BuildCycleGrid(false, false);
  // The pen row may have moved the sow.
  RefreshPenOrder();
  if (kind == kEventMasterData) FillMasterDataTexts();
  ShowSow(kind == kEventMasterData || kind == kEventRemoval);
  if (CardOpenMode == 1) {
    EndCard(ui::IDOK);
    return;
  }
  event_grid_.setFocus();
}

void SowCardDialog::CloseFieldEditor() {
  if (reader_in_use_ && ReaderConnected()) AttachReader();
  editor_grid_.hide();
  event_grid_.setEnabled(true);
  if (CardOpenMode == 0) {
    EnableControl(ids::kSowNumber, true);
    EnableControl(ids::kSowSpin, true);
  }
  for (int id : {ids::kEntry, ids::kPen, ids::kRemoval}) EnableControl(id, true);
}

void SowCardDialog::ResumeReadingAfterEdit() {
  if (reader_in_use_ && ReaderConnected()) AttachReader();
}

void SowCardDialog::FollowEditOutcome(const EditOutcome& out) {
  // Grids are rebuilt after the grid that reported the edit has finished
  // with its cell.
  if (out.refill_editor) PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kCmdFillEditor, 0), 0);
  // The derived sow fields are stored at once; the pages other than the
  // cycle grid do not derive them when they are shown again.
  if (out.recompute) BuildCycleGrid(false, false);
  if (out.show_page || out.rebuild) PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kCmdShowPage, 0), 0);
}

// --- Edits in the editor ---------------------------------------------------

void SowCardDialog::OnEditorGridBeginEdit() {
  editing_.BeginEdit();
  // A tag read while the master data are typed would change them under the
  // typing.
  if (reader_in_use_ && editing_.editor().kind == kEventMasterData) ReaderToStandby(false);
}

ui::LRESULT SowCardDialog::OnEditorGridEndEdit(int row, int column) {
  if (column != kEditorValueColumn || !editing_.editor_open()) return kEditAccepted;
  const std::string text = editor_grid_.GetCellText(row, column);
  bool checked = false;
  if (auto* box = dynamic_cast<grid::CGridCellCheck*>(editor_grid_.GetCell(row, column))) checked = box->GetCheck() != 0;
  const bool master_data = editing_.editor().kind == kEventMasterData;
  const EditOutcome out = editing_.EndEditorEdit(row, text, checked, editor_grid_.m_bLastEditAccepted != 0);
  if (!out.status.ok()) ShowWriteError(out.status);
  if (out.answer == kEditAccepted) FollowEditOutcome(out);
  // A refused edit ends the typing too: the reader does not stay paused.
  if (master_data) ResumeReadingAfterEdit();
  return out.answer;
}

void SowCardDialog::OnEditorGridActivate(int row) {
  if (!editing_.editor_open() || editor_grid_.m_bEditInProgress) return;
  const Activation act = editing_.ActivateEditorRow(row);
  EditOutcome out;
  if (act.what == Activation::kCodeList) {
    const std::optional<std::string> code = PickCode(act.code);
    if (!code) return;
    out = editing_.StoreEditorChoice(row, *code, 0);
  } else if (act.what == Activation::kJournalList) {
    const std::optional<int32_t> journal = PickJournal(act.journal);
    if (!journal) return;
    out = editing_.StoreEditorChoice(row, {}, *journal);
  } else {
    return;
  }
  if (!out.status.ok()) ShowWriteError(out.status);
  if (out.answer == kEditAccepted) FollowEditOutcome(out);
}

// --- Enter on the page grid -------------------------------------------------

void SowCardDialog::OnPageGridActivate(int row, int column) {
  if (editing_.editor_open() || event_grid_.m_bEditInProgress || !event_grid_.IsCellInGrid(row, column)) return;
  const int item = event_grid_.GetCellData(row, column);
  const bool editable = (event_grid_.GetCellState(row, column) & grid::state::kReadOnly) == 0;
  const std::string column2 = event_grid_.GetColumnCount() > 2 ? event_grid_.GetCellText(row, 2) : std::string();
  const Result<Activation> act = editing_.ActivatePageCell(page_, row, column, item, editable, column2);
  if (!act.ok()) ShowWriteError(act.status());
  if (editing_.editor_open()) {
    // A new event made for the editor is on the page behind it.
    PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kCmdShowPage, 0), 0);
    OpenFieldEditor();
    return;
  }
  if (!act.ok()) return;
  switch (act->what) {
    case Activation::kGiltNumbering:
      RunGiltNumberingFor(*act);
      return;
    case Activation::kRuleEditor:
      RunRuleEditor(act->rule_index);
      return;
    case Activation::kCodeList: {
      const std::optional<std::string> code = PickCode(act->code);
      if (!code) return;
      const EditOutcome out = editing_.StorePageChoice(kEventSupplementary, act->row, *code, 0);
      if (!out.status.ok()) ShowWriteError(out.status);
      if (out.answer == kEditAccepted) FollowEditOutcome(out);
      return;
    }
    case Activation::kJournalList: {
      const std::optional<int32_t> journal = PickJournal(act->journal);
      if (!journal) return;
      const EditOutcome out = editing_.StorePageChoice(kEventMedicine, act->row, {}, *journal);
      if (!out.status.ok()) ShowWriteError(out.status);
      if (out.answer == kEditAccepted) FollowEditOutcome(out);
      return;
    }
    default:
      return;
  }
}

void SowCardDialog::RunGiltNumberingFor(const Activation& act) {
  RunGiltNumbering(this, model_.sow(), act.females, act.day);
  if (reader_in_use_ && ReaderConnected()) {
    theIsoReader->Attach(hwnd());
    theIsoReader->ShowText(0, 0, kReaderReady, 0);
  }
}

void SowCardDialog::RunRuleEditor(int rule_index) {
  {
    WorkListRuleDialog rules(files_, this);
    rules.SelectRule(model_.status(), rule_index);
    rules.DoModal();
  }
  // The rule's name or its due work may have changed.
  PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kCmdShowPage, 0), 0);
}

std::optional<std::string> SowCardDialog::PickCode(const std::string& current) {
  std::string code = current;
  PickListDialog list(files_, this);
  list.PickCode(&code);
  if (list.DoModal() != ui::IDOK) return std::nullopt;
  return code;
}

std::optional<int32_t> SowCardDialog::PickJournal(int32_t current) {
  int32_t number = current;
  PickListDialog list(files_, this);
  list.PickJournal(&number);
  if (list.DoModal() != ui::IDOK) return std::nullopt;
  return number;
}

}  // namespace veltrano::trugo
