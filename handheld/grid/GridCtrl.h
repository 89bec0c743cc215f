// The handheld's grid control, the table on which every list screen is
// built. Screens hold a CGridCtrl member, bind it to the template's "HerdGrid"
// control (Dialog::BindControl), fill it through the item interface and learn
// what the user did from WM_NOTIFY with a GridNotify record (codes in
// GridNotify.h) and one posted WM_COMMAND after each tap.
#pragma once

#include <QPointer>
#include <QPoint>

#include "handheld/grid/GridCell.h"
#include "handheld/grid/GridCellBase.h"
#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridCellCombo.h"
#include "handheld/grid/GridCore.h"
#include "handheld/grid/GridDefaultCell.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/grid/GridTypes.h"
#include "platform/ui/control.h"

class QScrollBar;

namespace veltrano::ui {
class TapHoldRecognizer;
}

namespace veltrano::trugo::grid {

class CellEditor;
class CellComboList;

// The device's settings changed (its colours among them): the grid takes the
// system colours again (syscolour::Current()).
inline constexpr std::uint32_t WM_SETTINGCHANGE = 0x001A;

// Width of the sunken window edge around the grid.
inline constexpr int32_t kGridEdge = 2;

class CGridCtrl : public veltrano::ui::Control, public GridCore {
 public:
  explicit CGridCtrl(int32_t rows = 0, int32_t cols = 0, int32_t fixedRows = 0,
                     int32_t fixedCols = 0, QWidget* parent = nullptr);
  ~CGridCtrl() override;

  // The font of the normal default cell (what WM_GETFONT answers).
  QFont GridFont() const;
  // The recogniser of tap-and-hold on the grid (tests shorten its time).
  veltrano::ui::TapHoldRecognizer* HoldRecognizer() const { return m_hold; }
  // The open in-place editor or drop-down list, if any (tests).
  QWidget* OpenEditorWidget() const;

  // Called by the editors.
  void EditorOpened(QWidget* editor);
  QPoint ClientOrigin() const { return QPoint(kGridEdge, kGridEdge); }

  using GridCore::InvalidateArea;
  void InvalidateArea(const GridRect* rect) override;
  void RaiseInputPanel() override;
  GridEditorWindow* CreateTextEditor(GridRect rect, uint32_t alignStyle, int32_t row, int32_t col,
                                     const std::string& text, uint32_t key,
                                     int16_t limit) override;
  GridEditorWindow* CreateComboList(GridRect rect, int32_t style, int32_t row, int32_t col,
                                    COLORREF textColour, COLORREF backColour,
                                    const std::vector<std::string>& choices,
                                    const std::string& text, uint32_t key) override;

  veltrano::ui::LRESULT WindowProc(std::uint32_t message, veltrano::ui::WPARAM wParam,
                                   veltrano::ui::LPARAM lParam) override;

 protected:
  // GridCore's window hooks.
  int32_t DeliverNotify(GridNotify* notify) override;
  int32_t DeliverRecord(veltrano::ui::NotifyHeader* record) override;
  void PostClickCommand() override;
  void SetKeyboardFocusToGrid() override;
  void StartTimer(uint32_t id, int32_t ms) override;
  void StopTimer(uint32_t id) override;
  bool IsCtrlHeld() const override;
  bool IsShiftHeld() const override;
  GridPoint StylusPosition() const override { return m_lastMouse; }
  void OnScrollBarsChanged() override;
  void RecognizeHold(GridPoint point) override;

  // Control's message handlers.
  void OnKeyDown(int vk) override;
  void OnChar(int ch) override;
  void OnTimer(unsigned id) override;
  std::uint32_t OnGetDlgCode() override { return DlgCode(); }

  // Qt events.
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  GridPoint ToClient(const QPointF& p) const;
  uint32_t StylusFlags(const QMouseEvent* event) const;
  // The held-back stylus-down, handled now as a plain tap.
  void FlushPendingDown();
  void OnHoldRecognised();
  void LayoutScrollBars();
  void OnScrollAction(int32_t bar, int action);

  QScrollBar* m_hScroll;
  QScrollBar* m_vScroll;
  veltrano::ui::TapHoldRecognizer* m_hold;
  QPointer<QWidget> m_openEditor;
  // A stylus-down waits until it is known not to be a tap-and-hold, as the
  // device's shell decides that inside the stylus-down.
  bool m_downPending = false;
  uint32_t m_pendingFlags = 0;
  GridPoint m_pendingPoint;
  bool m_holdNow = false;
  bool m_swallowUp = false;
  GridPoint m_lastMouse;
  bool m_syncingBars = false;
  bool m_bDestroying = false;
};

}  // namespace veltrano::trugo::grid
