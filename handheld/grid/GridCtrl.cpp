/*
 * Qt widget around GridCore that turns Qt mouse, paint, resize, timer and scroll-bar events into
 * grid-core calls, and answers the core's callbacks for notifications, editors, redraws and
 * timers. A stylus press is held back until the tap-hold recognizer fires, the stylus moves, or it
 * is released, so a hold and a tap reach the core differently. The QScrollBar widgets mirror the
 * core's GridScrollBar state, and m_syncingBars keeps their updates from feeding back into
 * scrolling. The grid is drawn inside a sunken edge kGridEdge wide, so widget coordinates are
 * shifted by kGridEdge to get client coordinates.
 */
#include "handheld/grid/GridCtrl.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "handheld/grid/CellComboList.h"
#include "handheld/grid/CellEditor.h"
#include "handheld/grid/GridPaint.h"
#include "handheld/grid/GridSysColours.h"
#include "platform/ui/soft_input_panel.h"
#include "platform/ui/tap_hold.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo::grid {

using namespace veltrano::ui;

// Both scroll bars start hidden and take no focus; OnScrollBarsChanged shows them when the core
// reports them as shown.
CGridCtrl::CGridCtrl(int32_t rows, int32_t cols, int32_t fixedRows, int32_t fixedCols,
                     QWidget* parent)
    : Control(parent),
      GridCore(rows, cols, fixedRows, fixedCols),
      m_hScroll(new QScrollBar(Qt::Horizontal, this)),
      m_vScroll(new QScrollBar(Qt::Vertical, this)),
      m_hold(new TapHoldRecognizer(this, [this](QPoint) { OnHoldRecognised(); })) {
  setObjectName(QStringLiteral("HerdGrid"));
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(false);
  m_hScroll->hide();
  m_vScroll->hide();
  m_hScroll->setFocusPolicy(Qt::NoFocus);
  m_vScroll->setFocusPolicy(Qt::NoFocus);
  connect(m_hScroll, &QScrollBar::actionTriggered, this,
          [this](int action) { OnScrollAction(kHorzBar, action); });
  connect(m_vScroll, &QScrollBar::actionTriggered, this,
          [this](int action) { OnScrollAction(kVertBar, action); });
  // Clamped at zero, so a widget narrower than two edges gives the core an empty client area
  // instead of a negative one.
  GridCore::OnSize(std::max(width() - 2 * kGridEdge, 0), std::max(height() - 2 * kGridEdge, 0));
}

CGridCtrl::~CGridCtrl() {
  // The screen may be half gone already: it hears nothing more.
  m_bDestroying = true;
  // Editors are children; they go while the grid they report to still stands.
  for (CellEditor* editor : findChildren<CellEditor*>(Qt::FindDirectChildrenOnly)) delete editor;
  for (CellComboList* list : findChildren<CellComboList*>(Qt::FindDirectChildrenOnly)) delete list;
  // ClearGrid runs with m_bDestroying set, so any notification it raises through DeliverNotify or
  // DeliverRecord is dropped and returns 0.
  ClearGrid();
}

// Uses the default cell's font when it has one, otherwise the widget's own font.
QFont CGridCtrl::GridFont() const {
  QFont font;
  if (GetDefaultCell(false, false)->GetFontHandle(&font)) return font;
  return QWidget::font();
}

// A null or hidden editor counts as no open editor.
QWidget* CGridCtrl::OpenEditorWidget() const {
  return m_openEditor && m_openEditor->isVisible() ? m_openEditor.data() : nullptr;
}

void CGridCtrl::EditorOpened(QWidget* editor) { m_openEditor = editor; }

// A null rect repaints the whole widget. Grid rects are in client coordinates, so a rect at left
// 10, top 5 is repainted at widget point (10 + kGridEdge, 5 + kGridEdge).
void CGridCtrl::InvalidateArea(const GridRect* rect) {
  if (!rect) {
    update();
    return;
  }
  update(rect->left + kGridEdge, rect->top + kGridEdge, rect->Width(), rect->Height());
}

void CGridCtrl::RaiseInputPanel() { SoftInputPanel::Raise(this); }

GridEditorWindow* CGridCtrl::CreateTextEditor(GridRect rect, uint32_t alignStyle, int32_t row,
                                              int32_t col, const std::string& text, uint32_t key,
                                              int16_t limit) {
  return new CellEditor(this, rect, alignStyle, row, col, text, key, limit);
}

GridEditorWindow* CGridCtrl::CreateComboList(GridRect rect, int32_t style, int32_t row,
                                             int32_t col, COLORREF textColour,
                                             COLORREF backColour,
                                             const std::vector<std::string>& choices,
                                             const std::string& text, uint32_t key) {
  return new CellComboList(this, rect, style, row, col, textColour, backColour, choices, text, key);
}

// Takes Windows-style messages: the select-all command, and scroll requests whose low word carries
// the scroll code.
LRESULT CGridCtrl::WindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == static_cast<std::uint16_t>(ID_EDIT_SELECT_ALL)) {
    SelectAllCommand();
    return 0;
  }
  if (message == WM_VSCROLL) {
    OnVScroll(LOWORD(wParam));
    return 0;
  }
  if (message == WM_HSCROLL) {
    OnHScroll(LOWORD(wParam));
    return 0;
  }
  if (message == WM_SETTINGCHANGE) {
    // The base class handles the setting change first; the grid then picks up the current system
    // colours.
    const LRESULT result = Control::WindowProc(message, wParam, lParam);
    OnSettingChange(syscolour::Current());
    return result;
  }
  return Control::WindowProc(message, wParam, lParam);
}

// Once destruction starts, notifications are dropped and report 0.
int32_t CGridCtrl::DeliverNotify(GridNotify* notify) {
  if (m_bDestroying) return 0;
  return static_cast<int32_t>(SendNotify(*notify));
}

int32_t CGridCtrl::DeliverRecord(NotifyHeader* record) {
  if (m_bDestroying) return 0;
  return static_cast<int32_t>(SendNotify(*record));
}

void CGridCtrl::PostClickCommand() {
  if (!m_bDestroying) PostCommand(BN_CLICKED);
}

void CGridCtrl::SetKeyboardFocusToGrid() {
  // The focus is claimed with the mouse reason, as a stylus tap on the grid would claim it.
  setFocus(Qt::MouseFocusReason);
  // A list that did not see the focus go (the window is not active) ends
  // here as it would on losing the focus.
  if (auto* list = dynamic_cast<CellComboList*>(m_openEditor.data())) {
    if (!list->isEditable()) list->CloseEditor();
  }
}

void CGridCtrl::StartTimer(uint32_t id, int32_t ms) { SetTimer(id, static_cast<unsigned>(ms)); }

void CGridCtrl::StopTimer(uint32_t id) { KillTimer(id); }

// Either the core's own modifier state or the live keyboard modifier counts as held.
bool CGridCtrl::IsCtrlHeld() const { return GridCore::IsCtrlHeld() || ControlHeld(); }

bool CGridCtrl::IsShiftHeld() const { return GridCore::IsShiftHeld() || ShiftHeld(); }

void CGridCtrl::OnKeyDown(int vk) { KeyDown(vk); }

// Negative codes are ignored. Codes from 0x80 up go to the IME path, so 0x41 reaches CharTyped and
// 0xE9 reaches ImeCharTyped.
void CGridCtrl::OnChar(int ch) {
  if (ch < 0) return;
  if (ch >= 0x80) {
    ImeCharTyped(static_cast<uint32_t>(ch));
  } else {
    CharTyped(static_cast<uint32_t>(ch));
  }
}

void CGridCtrl::OnTimer(unsigned id) {
  // The stylus went up where the grid did not see it: the drag is over.
  if (id == kAutoScrollTimerId && IsAutoScrollRunning() &&
      !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
    OnCaptureLost();
    return;
  }
  // Other timers, and an auto-scroll while the left button is still down, go to the core.
  TimerTick(id);
}

void CGridCtrl::LayoutScrollBars() {
  const GridRect client = GetClientRect();
  // The bars sit just right of and below the client area, shifted by the edge, and span its height
  // or width.
  m_vScroll->setGeometry(kGridEdge + client.right, kGridEdge, kScrollBarWidth, client.bottom);
  m_hScroll->setGeometry(kGridEdge, kGridEdge + client.bottom, client.right, kScrollBarHeight);
}

// Copies each bar's core state onto its widget; m_syncingBars stops nested calls and makes
// OnScrollAction ignore actions raised meanwhile.
void CGridCtrl::OnScrollBarsChanged() {
  if (m_syncingBars) return;
  m_syncingBars = true;
  for (int32_t bar : {kHorzBar, kVertBar}) {
    const GridScrollBar& state = ScrollBar(bar);
    QScrollBar* widget = bar == kVertBar ? m_vScroll : m_hScroll;
    // QScrollBar's range excludes the page, so max 99 with page 10 gives range 0..90, and position
    // 90 shows rows 90 to 99. A page of 0 keeps the core's max.
    const int maxPos = state.page > 0 ? std::max(0, state.max - state.page + 1) : state.max;
    widget->setRange(0, maxPos);
    widget->setPageStep(std::max(state.page, 1));
    widget->setSingleStep(1);
    widget->setSliderPosition(state.pos);
    widget->setEnabled(state.enabled);
    widget->setVisible(state.shown);
  }
  LayoutScrollBars();
  m_syncingBars = false;
}

// Maps Qt slider actions onto SB_ codes for OnVScroll or OnHScroll. SB_ENDSCROLL stands for
// "nothing to send", and a thumb drag goes straight to OnThumbTrack.
void CGridCtrl::OnScrollAction(int32_t bar, int action) {
  if (m_syncingBars) return;
  QScrollBar* widget = bar == kVertBar ? m_vScroll : m_hScroll;
  uint16_t request = SB_ENDSCROLL;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      request = SB_LINEDOWN;
      break;
    case QAbstractSlider::SliderSingleStepSub:
      request = SB_LINEUP;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      request = SB_PAGEDOWN;
      break;
    case QAbstractSlider::SliderPageStepSub:
      request = SB_PAGEUP;
      break;
    case QAbstractSlider::SliderToMinimum:
      request = SB_TOP;
      break;
    case QAbstractSlider::SliderToMaximum:
      request = SB_BOTTOM;
      break;
    case QAbstractSlider::SliderMove:
      OnThumbTrack(bar, widget->sliderPosition());
      request = SB_ENDSCROLL;
      break;
    default:
      break;
  }
  if (request != SB_ENDSCROLL) {
    if (bar == kVertBar) {
      OnVScroll(request);
    } else {
      OnHScroll(request);
    }
  }
  // The grid decides where the bar stands (it ignores the bars during an
  // edit).
  m_syncingBars = true;
  widget->setSliderPosition(GetScrollPosition(bar));
  m_syncingBars = false;
}

// Fractional positions are truncated before the edge is removed.
GridPoint CGridCtrl::ToClient(const QPointF& p) const {
  return {static_cast<int32_t>(p.x()) - kGridEdge, static_cast<int32_t>(p.y()) - kGridEdge};
}

uint32_t CGridCtrl::StylusFlags(const QMouseEvent* event) const {
  // Only left-button events reach here, so the left-button flag is always set.
  uint32_t flags = MK_LBUTTON;
  if (event->modifiers().testFlag(Qt::ShiftModifier)) flags |= MK_SHIFT;
  if (event->modifiers().testFlag(Qt::ControlModifier)) flags |= MK_CONTROL;
  return flags;
}

// The press is only recorded; it reaches the core later through FlushPendingDown or
// OnHoldRecognised.
void CGridCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  m_lastMouse = ToClient(event->position());
  m_swallowUp = false;
  m_downPending = true;
  m_pendingFlags = StylusFlags(event);
  m_pendingPoint = m_lastMouse;
  event->accept();
}

// Sends the stored press at most once.
void CGridCtrl::FlushPendingDown() {
  if (!m_downPending) return;
  m_downPending = false;
  StylusDown(m_pendingFlags, m_pendingPoint);
}

// With the press still pending, it is sent with m_holdNow set, so the core's RecognizeHold call
// during StylusDown becomes a HoldGesture.
void CGridCtrl::OnHoldRecognised() {
  if (!m_downPending) return;
  m_downPending = false;
  m_holdNow = true;
  StylusDown(m_pendingFlags, m_pendingPoint);
  m_holdNow = false;
  // The shell takes the stylus-up of a recognised hold.
  m_swallowUp = true;
}

// Acts only inside the StylusDown sent by OnHoldRecognised; at all other times it does nothing.
void CGridCtrl::RecognizeHold(GridPoint) {
  if (m_holdNow) HoldGesture();
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* event) {
  m_lastMouse = ToClient(event->position());
  // Moving away from the press point makes it a plain tap.
  if (m_downPending && !m_hold->pending()) FlushPendingDown();
  // While the press is still held back, moves are not passed on.
  if (m_downPending) return;
  StylusMove((event->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0, m_lastMouse);
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  m_lastMouse = ToClient(event->position());
  // Sends any held-back press first, so the core always sees the down before the up.
  FlushPendingDown();
  if (m_swallowUp) {
    m_swallowUp = false;
    return;
  }
  StylusUp(StylusFlags(event), m_lastMouse);
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Sends any held-back press first, so the core sees the press before the double tap.
  FlushPendingDown();
  m_lastMouse = ToClient(event->position());
  m_swallowUp = false;
  StylusDoubleTap(StylusFlags(event), m_lastMouse);
}

bool CGridCtrl::event(QEvent* event) {
  // Losing the mouse grab, or the window going inactive during a capture, ends the drag as a lost
  // capture would.
  if (event->type() == QEvent::UngrabMouse ||
      (event->type() == QEvent::WindowDeactivate && HasCapture())) {
    OnCaptureLost();
  }
  return Control::event(event);
}

void CGridCtrl::hideEvent(QHideEvent* event) {
  // A hidden grid can get no stylus-up, so any capture ends here.
  OnCaptureLost();
  Control::hideEvent(event);
}

void CGridCtrl::resizeEvent(QResizeEvent* event) {
  // The core is resized before the bars are placed, because LayoutScrollBars reads the core's
  // client rect.
  GridCore::OnSize(std::max(width() - 2 * kGridEdge, 0), std::max(height() - 2 * kGridEdge, 0));
  LayoutScrollBars();
  Control::resizeEvent(event);
}

void CGridCtrl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect all = rect();
  // The sunken client edge around the grid.
  FillSolid(&painter, {0, 0, all.width(), kGridEdge}, syscolour::kButtonShadow);
  FillSolid(&painter, {0, 0, kGridEdge, all.height()}, syscolour::kButtonShadow);
  FillSolid(&painter, {0, all.height() - kGridEdge, all.width(), all.height()}, syscolour::k3DHilight);
  FillSolid(&painter, {all.width() - kGridEdge, 0, all.width(), all.height()}, syscolour::k3DHilight);
  const GridRect client = GetClientRect();
  // With both bars shown, the square where they meet is filled with the button face colour.
  if (IsVertBarShown() && IsHorzBarShown()) {
    FillSolid(&painter,
              {kGridEdge + client.right, kGridEdge + client.bottom,
               kGridEdge + client.right + kScrollBarWidth, kGridEdge + client.bottom + kScrollBarHeight},
              syscolour::kButtonFace);
  }
  // Drawing moves to client coordinates and is clipped to the client area, so the grid cannot
  // paint over the edge or the bars.
  painter.translate(kGridEdge, kGridEdge);
  painter.setClipRect(0, 0, client.Width(), client.Height());
  const QRect dirty = event->rect().translated(-kGridEdge, -kGridEdge);
  // The dirty rect is clipped to the client area; a 50 by 50 update at widget (0,0) becomes left
  // 0, top 0, right min(50 - kGridEdge, client.right).
  GridRect clip = {std::max(dirty.left(), 0), std::max(dirty.top(), 0),
                   std::min(dirty.left() + dirty.width(), client.right),
                   std::min(dirty.top() + dirty.height(), client.bottom)};
  DrawGrid(&painter, clip);
}

}  // namespace veltrano::trugo::grid
