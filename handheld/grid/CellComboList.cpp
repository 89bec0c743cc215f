/*
 * Edits one grid cell in place with a drop-down list placed over the cell, dropped as soon as it
 * is made. The constructor fills the choices, selects the item matching the cell's text and acts
 * on the key that started the edit. Later keys go through keyPressEvent and keyReleaseEvent, or
 * through eventFilter while the list is dropped. The exits end in CloseEditor, which runs once,
 * reports the text and last key to the grid and deletes the widget later; m_dropped and
 * m_closedByPick let a pick that arrives after the popup hides still end the edit.
 */
#include "handheld/grid/CellComboList.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "handheld/grid/EditorKeys.h"
#include "handheld/grid/GridCtrl.h"
#include "handheld/grid/GridText.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo::grid {

using namespace veltrano::ui;

namespace {
constexpr int kVisibleRows = 4;
constexpr int kMaxDropWidth = 200;
}  // namespace

CellComboList::CellComboList(CGridCtrl* grid, GridRect rect, int32_t style, int32_t row,
                             int32_t col, COLORREF textColour, COLORREF backColour,
                             const std::vector<std::string>& choices, const std::string& text,
                             uint32_t key)
    : QComboBox(grid),
      m_grid(grid),
      m_style(style),
      m_row(row),
      m_column(col),
      m_initialText(text),
      m_windowText(text),
      m_textColour(textColour),
      m_backColour(backColour) {
  setObjectName(QStringLiteral("CellComboList"));
  setEditable(style != 3);
  setMaxVisibleItems(kVisibleRows);
  setFont(grid->GridFont());
  for (const std::string& choice : choices) addItem(ToDisplayText(choice));
  const QPoint origin = grid->ClientOrigin();
  setGeometry(rect.left + origin.x(), rect.top + origin.y(), rect.Width(), rect.Height());
  // When the cell's text is not a choice, an editable list shows it in its line edit and a
  // non-editable one (style 3) shows it as placeholder text.
  const int index = findText(ToDisplayText(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index >= 0) {
    setCurrentIndex(index);
  } else {
    setCurrentIndex(-1);
    if (isEditable()) {
      lineEdit()->setText(ToDisplayText(text));
    } else {
      setPlaceholderText(ToDisplayText(text));
    }
  }
  view()->installEventFilter(this);
  connect(this, &QComboBox::activated, this, [this](int i) { OnSelEndOk(i); });
  show();
  grid->EditorOpened(this);
  showPopup();
  if (isEditable()) {
    QLineEdit* edit = lineEdit();
    edit->setFocus(Qt::OtherFocusReason);
    // Keys 1, 13 and 8 put the cursor after the text; any other key selects it all, so a typed
    // character replaces it.
    if (key == 1 || key == 13 || key == 8) {
      edit->end(false);
    } else {
      edit->selectAll();
    }
    // As in the text editor, only keys select without typing.
    if (key != 1 && key != 13 && key != 9 && key != 32) {
      QPointer<CellComboList> self(this);
      // The key is typed on the next event-loop turn, once the popup and focus are set up, and the
      // QPointer skips it if the editor is gone by then.
      QTimer::singleShot(0, this, [self, key] {
        if (self) self->TypeChar(key);
      });
    }
  } else {
    setFocus(Qt::OtherFocusReason);
    if (key != 32 && key < 0x10000 && QChar(static_cast<char16_t>(key)).isLetterOrNumber()) {
      SelectNextStartingWith(key);
    }
  }
}

CellComboList::~CellComboList() {
  if (m_grid) m_grid->OnEditorDestroyed(m_row, m_column, this);
}

std::string CellComboList::EditorText() const {
  if (isEditable()) return FromDisplayText(lineEdit()->text());
  if (currentIndex() >= 0) return FromDisplayText(currentText());
  // A non-editable list with no current item reports m_windowText, which is the cell's first text
  // until a pick replaces it.
  return m_windowText;
}

void CellComboList::TypeChar(uint32_t ch) {
  if (m_finished) return;
  if (isEditable()) {
    if (ch == 8) {
      lineEdit()->backspace();
    } else if (ch >= 32) {
      lineEdit()->insert(QString(QChar(static_cast<char32_t>(ch))));
    }
    return;
  }
  if (ch < 0x10000 && QChar(static_cast<char16_t>(ch)).isLetterOrNumber()) {
    SelectNextStartingWith(ch);
  }
}

void CellComboList::SelectNextStartingWith(uint32_t ch) {
  const QString start(QChar(static_cast<char32_t>(ch)));
  const int n = count();
  for (int step = 1; step <= n; ++step) {
    // The search wraps around, starting after the current item. Example: with 5 items and item 3
    // current, it tries items 4, 0, 1, 2 and then 3; with no current item it starts at 0.
    const int i = (std::max(currentIndex(), -1) + step) % n;
    if (itemText(i).startsWith(start, Qt::CaseInsensitive)) {
      setCurrentIndex(i);
      view()->setCurrentIndex(model()->index(i, modelColumn()));
      return;
    }
  }
}

int32_t CellComboList::GetDropWidth() const {
  const QFontMetrics metrics(font());
  int w = 0;
  for (int i = 0; i < count(); ++i) {
    // The widest item plus room for a scroll bar, then one digit's width more, capped at 200
    // pixels.
    w = std::max(w, metrics.horizontalAdvance(itemText(i)) + kScrollBarWidth);
  }
  w += metrics.horizontalAdvance(QStringLiteral("0"));
  return std::min(w, kMaxDropWidth);
}

void CellComboList::showPopup() {
  view()->setMinimumWidth(GetDropWidth());
  m_dropped = true;
  QComboBox::showPopup();
}

void CellComboList::hidePopup() {
  const bool wasDropped = m_dropped;
  m_dropped = false;
  // Remembers that the popup was dropped, so the activation that follows the hiding still counts
  // as a pick.
  m_closedByPick = wasDropped;
  QComboBox::hidePopup();
  // The pick (activated) follows the hiding at once; the close-up is seen
  // after it, as the list reports them.
  if (wasDropped) {
    QPointer<CellComboList> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) self->OnCloseUp();
    });
  }
}

void CellComboList::OnSelEndOk(int index) {
  if (m_finished) return;
  if (index >= 0) m_windowText = FromDisplayText(itemText(index));
  // Only a pick from the dropped or just-closed list ends the edit, as if Enter were pressed.
  if (m_dropped || m_closedByPick) {
    m_closedByPick = false;
    m_lastKey = 13;
    FocusToParent();
  }
}

void CellComboList::OnCloseUp() {
  m_closedByPick = false;
  if (m_finished) return;
  // A close-up ends the edit only after Enter or Escape; other ways of closing leave the editor
  // open.
  if (m_lastKey == 13 || m_lastKey == 27) FocusToParent();
}

void CellComboList::RestoreInitialText() {
  m_windowText = m_initialText;
  const int index = findText(ToDisplayText(m_initialText), Qt::MatchExactly | Qt::MatchCaseSensitive);
  setCurrentIndex(index);
  if (isEditable()) lineEdit()->setText(ToDisplayText(m_initialText));
}

bool CellComboList::eventFilter(QObject* watched, QEvent* event) {
  // Keys in the dropped list: Escape (or backslash) restores and ends, Tab
  // ends; the list's own handling does the rest.
  if (watched == view() && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int ch = CharCodeFromQt(*key);
    if (ch == 27 || ch == 92) {
      m_lastKey = 27;
      RestoreInitialText();
      hidePopup();
      return true;
    }
    if (ch == 9 || key->key() == Qt::Key_Backtab) {
      m_lastKey = 9;
      hidePopup();
      FocusToParent();
      return true;
    }
    if (ch == 13) m_lastKey = 13;
  }
  return QComboBox::eventFilter(watched, event);
}

bool CellComboList::event(QEvent* event) {
  if (TakeAllKeys(event, [this](QKeyEvent* key) { keyPressEvent(key); })) return true;
  return QComboBox::event(event);
}

void CellComboList::keyPressEvent(QKeyEvent* event) {
  const int vk = VirtualKeyFromQt(*event);
  m_lastKey = static_cast<uint32_t>(vk);
  if (IsCtrlLeaveKey(vk, *event)) {
    event->accept();
    FocusToParent();
    return;
  }
  const int ch = CharCodeFromQt(*event);
  // Tab, Enter, Escape and backslash are swallowed when pressed and acted on in keyReleaseEvent.
  if (ch == 9 || ch == 13 || ch == 27 || ch == 92) {
    // Acted on when the key comes up, as the list does.
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
  event->accept();
}

void CellComboList::keyReleaseEvent(QKeyEvent* event) {
  int vk = VirtualKeyFromQt(*event);
  if (event->text() == QStringLiteral("\\")) vk = VK_ESCAPE;
  if (event->key() == Qt::Key_Backtab) vk = VK_TAB;
  m_lastKey = static_cast<uint32_t>(vk);
  if (vk == VK_ESCAPE) RestoreInitialText();
  // Enter ends the edit only when the list is not dropped; while it is dropped, the pick does
  // that.
  if (vk == VK_TAB || vk == VK_ESCAPE || (vk == VK_RETURN && !m_dropped)) {
    event->accept();
    FocusToParent();
    return;
  }
  QComboBox::keyReleaseEvent(event);
}

void CellComboList::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // Losing focus to the popup or to another window keeps the edit open; any other focus loss ends
  // it only for a non-editable list.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
    return;
  }
  if (m_style == 3) CloseEditor();
}

void CellComboList::FocusToParent() {
  if (m_finished) return;
  if (m_grid) m_grid->setFocus(Qt::OtherFocusReason);
  // Whether or not the focus change reached the list, the edit ends here.
  CloseEditor();
}

void CellComboList::CloseEditor() {
  // m_finished makes the end-of-edit report and the teardown happen once, however many exits fire.
  if (m_finished) return;
  m_finished = true;
  const GridDispInfo info = EndEditInfo(this, m_row, m_column, EditorText(), m_lastKey);
  if (m_grid) m_grid->OnEditorEndEdit(info);
  // The list closes whatever the screen answered; the cell's edit ends with
  // it.
  if (m_dropped) QComboBox::hidePopup();
  m_dropped = false;
  hide();
  if (m_grid) m_grid->OnEditorDestroyed(m_row, m_column, this);
  deleteLater();
}

}  // namespace veltrano::trugo::grid
