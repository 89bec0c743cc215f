// The drop-down list a combo cell opens over itself. A pick, Enter, Tab,
// Escape (which restores the text from before) or leaving it ends the edit:
// the list reports GRIDN_ENDEDIT to the grid with the chosen text and, as
// data, the key that ended it, then closes whatever the screen answered.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <string>
#include <vector>

#include "handheld/grid/GridEditorWindow.h"
#include "handheld/grid/GridTypes.h"

namespace veltrano::trugo::grid {

class CGridCtrl;

class CellComboList : public QComboBox, public GridEditorWindow {
 public:
  CellComboList(CGridCtrl* grid, GridRect rect, int32_t style, int32_t row, int32_t col,
                COLORREF textColour, COLORREF backColour, const std::vector<std::string>& choices,
                const std::string& text, uint32_t key);
  ~CellComboList() override;

  std::string EditorText() const override;
  // Ends the list (FinishList).
  void CloseEditor() override;
  void TypeChar(uint32_t ch) override;

  uint32_t LastKey() const { return m_lastKey; }
  // Width of the dropped list: the widest choice with room for the
  // scroll bar and one digit, at most 200.
  int32_t GetDropWidth() const;
  bool IsDropped() const { return m_dropped; }

  // A choice was picked (from the dropped list: ends the edit as Enter).
  void OnSelEndOk(int index);
  // The dropped list closed.
  void OnCloseUp();
  void showPopup() override;
  void hidePopup() override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void FocusToParent();
  void RestoreInitialText();
  void SelectNextStartingWith(uint32_t ch);

  QPointer<CGridCtrl> m_grid;
  int32_t m_style;
  int32_t m_row;
  int32_t m_column;
  std::string m_initialText;
  std::string m_windowText;  // what the list shows when no choice is selected
  uint32_t m_lastKey = 0;
  bool m_dropped = false;
  bool m_closedByPick = false;
  bool m_finished = false;
  COLORREF m_textColour;
  COLORREF m_backColour;
};

}  // namespace veltrano::trugo::grid
