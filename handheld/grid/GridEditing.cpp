// Starting and ending in-place edits, the Delete key, and the one sender of
// notifications to the screen.
#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridCellCombo.h"
#include "handheld/grid/GridCore.h"
#include "handheld/grid/GridEditorWindow.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo::grid {

int32_t GridCore::NotifyOwner(int32_t row, int32_t col, int32_t code) {
  if (!HasWindow()) return 0;
  GridNotify notify;
  notify.idFrom = m_nControlId;
  notify.code = code;
  notify.iRow = row;
  notify.iColumn = col;
  return DeliverNotify(&notify);
}

int32_t GridCore::DeliverNotify(GridNotify* notify) {
  return m_notifySink ? m_notifySink(*notify) : 0;
}

void GridCore::NotifyCheckToggled(int32_t row, int32_t col) {
  // A toggle is always a change the user made; an earlier Escape must not
  // make the screen ignore it.
  m_bLastEditAccepted = 1;
  NotifyOwner(row, col, GRIDN_ENDEDIT);
}

bool GridCore::CanEditCell(int32_t row, int32_t col) const {
  // A check cell's text is its label: only its box changes, by a tap or by
  // '0' and '1', so it never opens a text editor.
  if (dynamic_cast<const CGridCellCheck*>(GetCell(row, col)) != nullptr) return false;
  return m_bCellsEditable && !(GetCellState(row, col) & state::kReadOnly);
}

bool GridCore::AcceptsEditText(int32_t row, int32_t col, const std::string& text) {
  CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->AcceptEdit(text) : true;
}

void GridCore::StartCellEdit(int32_t row, int32_t col, GridPoint point, uint32_t key) {
  m_ptLastEdit = point;
  if (!IsCellInGrid(row, col)) return;
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return;
  auto* check = dynamic_cast<CGridCellCheck*>(cell);
  const bool checkKey = check != nullptr && (key == '0' || key == '1');
  if (!CanEditCell(row, col) && !checkKey) return;
  // A digit that leaves the box as it is changes nothing, so the screen is
  // not told of a change (it would mark its record changed).
  if (checkKey && (check->GetCheck() != 0) == (key == '1')) return;
  EnsureVisible(row, col);
  if (!IsCellOnScreen(row, col)) return;
  GridRect rect;
  if (!GetCellBounds(row, col, &rect)) return;
  if (NotifyOwner(row, col, GRIDN_BEGINEDIT) < 0) return;
  // The screen may have changed the grid while it was asked.
  cell = GetCell(row, col);
  if (!cell) return;
  if (checkKey) {
    if (auto* check = dynamic_cast<CGridCellCheck*>(cell)) check->SetCheck(key == '1' ? 1 : 0, true);
    return;
  }
  m_bEditInProgress = 1;
  cell->BeginEdit(row, col, rect, point, kCellEditorId, key);
  // No editor could be opened: nothing is in progress.
  cell = GetCell(row, col);
  if (!cell || !cell->IsBeingEdited()) m_bEditInProgress = 0;
}

int32_t GridCore::OnEditorEndEdit(const GridDispInfo& info) {
  if (!HasWindow()) return 0;
  const GridItem& item = info.item;
  m_bLastEditAccepted = item.data != 27 ? 1 : 0;
  if (!StoreEditedText(item.row, item.col, item.text)) return -1;
  if (item.data == 13 || item.data == 9) KeyDown(veltrano::ui::VK_TAB);
  m_bEditInProgress = 0;
  return 0;
}

bool GridCore::StoreEditedText(int32_t row, int32_t col, const std::string& text) {
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return true;
  const std::string old = cell->GetTextValue();
  cell->SetTextValue(text);
  ++m_nEndingEdit;
  const bool accepted =
      AcceptsEditText(row, col, text) && NotifyOwner(row, col, GRIDN_ENDEDIT) >= 0;
  --m_nEndingEdit;
  if (accepted) {
    MarkModified(true, row, col);
    InvalidateCell(row, col);
    if (CGridCellBase* now = GetCell(row, col)) now->EditFinished();
    m_bEditInProgress = 0;
    return true;
  }
  if (CGridCellBase* now = GetCell(row, col)) now->SetTextValue(old);
  return false;
}

bool GridCore::FinishOpenEdit() {
  const CellId focus = m_focusCell;
  CGridCellBase* cell = GetCell(focus.row, focus.col);
  if (!cell || !cell->IsBeingEdited()) return true;
  GridEditorWindow* editor = cell->GetEditorWindow();
  if (!editor) return true;
  const std::string old = cell->GetTextValue();
  const std::string text = editor->EditorText();
  cell->SetTextValue(text);
  // The screen must not take this for an Escape of an earlier edit.
  m_bLastEditAccepted = 1;
  ++m_nEndingEdit;
  const bool accepted = AcceptsEditText(focus.row, focus.col, text) &&
                        NotifyOwner(focus.row, focus.col, GRIDN_ENDEDIT) >= 0;
  if (accepted) {
    MarkModified(true, focus.row, focus.col);
    InvalidateCell(focus.row, focus.col);
    // Closing the editor reports its end once more (the same text).
    if (CGridCellBase* now = GetCell(focus.row, focus.col)) now->FinishEdit();
  }
  --m_nEndingEdit;
  if (accepted) {
    m_bEditInProgress = 0;
    return true;
  }
  if (CGridCellBase* now = GetCell(focus.row, focus.col)) now->SetTextValue(old);
  return false;
}

void GridCore::ClearCellText(int32_t row, int32_t col, const std::string& text) {
  if (!CanEditCell(row, col) || NotifyOwner(row, col, GRIDN_BEGINEDIT) < 0) return;
  CGridCellBase* cell = GetCell(row, col);
  if (!cell || cell->GetTextValue() == text) return;
  const std::string old = cell->GetTextValue();
  cell->SetTextValue(text);
  // The Delete key is a change the user made, whatever the last edit was.
  m_bLastEditAccepted = 1;
  if (AcceptsEditText(row, col, text) && NotifyOwner(row, col, GRIDN_ENDEDIT) >= 0) {
    MarkModified(true, row, col);
    InvalidateCell(row, col);
  } else if (CGridCellBase* now = GetCell(row, col)) {
    now->SetTextValue(old);
  }
}

void GridCore::OnEditorDestroyed(int32_t row, int32_t col, GridEditorWindow* editor) {
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return;
  GridEditorWindow* current = cell->GetEditorWindow();
  if (auto* combo = dynamic_cast<CGridCellCombo*>(cell)) current = combo->GetList();
  if (current != editor || !cell->IsBeingEdited()) return;
  // The editor is gone whatever the screen answered: the cell stops editing
  // and the grid is no longer in an edit.
  cell->EditFinished();
  m_bEditInProgress = 0;
}

GridEditorWindow* GridCore::CreateTextEditor(GridRect, uint32_t, int32_t, int32_t,
                                             const std::string&, uint32_t, int16_t) {
  return nullptr;
}

GridEditorWindow* GridCore::CreateComboList(GridRect, int32_t, int32_t, int32_t, COLORREF,
                                            COLORREF, const std::vector<std::string>&,
                                            const std::string&, uint32_t) {
  return nullptr;
}

}  // namespace veltrano::trugo::grid
