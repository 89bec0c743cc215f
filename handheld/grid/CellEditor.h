// The in-place text editor: an edit field over the cell being edited. It
// ends on Enter, Tab, Escape (or backslash, or Backspace in an empty text),
// Ctrl with a page or arrow key, or when it loses the keyboard focus, and
// then reports GRIDN_ENDEDIT to the grid. It closes (and deletes itself) when
// the grid accepts; when the screen rejects the text it stays open with it.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <string>

#include "handheld/grid/GridEditorWindow.h"
#include "handheld/grid/GridTypes.h"

namespace veltrano::trugo::grid {

class CGridCtrl;

class CellEditor : public QLineEdit, public GridEditorWindow {
 public:
  // `rect` is in grid client coordinates; `alignStyle` 0 left, 1 centred,
  // 2 right; `firstKey` 1 for the stylus or F2, else the character that
  // started the edit; `limit` the most characters (0 = no limit).
  CellEditor(CGridCtrl* grid, GridRect rect, uint32_t alignStyle, int32_t row, int32_t col,
             const std::string& text, uint32_t firstKey, int16_t limit);
  ~CellEditor() override;

  std::string EditorText() const override;
  void CloseEditor() override;
  void TypeChar(uint32_t ch) override;

  uint32_t EndKey() const { return m_endKey; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // Ends the edit with `key` by giving the keyboard to the grid.
  void EndWith(uint32_t key);
  void Cancel();

  QPointer<CGridCtrl> m_grid;
  int32_t m_row;
  int32_t m_column;
  std::string m_initialText;
  uint32_t m_endKey = 0;
  bool m_closed = false;
  int m_closeAttempts = 0;
};

}  // namespace veltrano::trugo::grid
