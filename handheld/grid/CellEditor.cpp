#include "handheld/grid/CellEditor.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include "handheld/grid/EditorKeys.h"
#include "handheld/grid/GridCtrl.h"
#include "handheld/grid/GridText.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo::grid {

using namespace veltrano::ui;

namespace {
// One close at a time in the whole program: a close that moves the focus
// must not start another.
bool g_closing = false;
}  // namespace

CellEditor::CellEditor(CGridCtrl* grid, GridRect rect, uint32_t alignStyle, int32_t row,
                       int32_t col, const std::string& text, uint32_t firstKey, int16_t limit)
    : QLineEdit(grid), m_grid(grid), m_row(row), m_column(col), m_initialText(text) {
  setObjectName(QStringLiteral("CellEditor"));
  const QPoint origin = grid->ClientOrigin();
  setGeometry(rect.left + origin.x(), rect.top + origin.y(), rect.Width(), rect.Height());
  if (alignStyle == 2) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  } else if (alignStyle == 1) {
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  } else {
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  setFont(grid->GridFont());
  // The limit holds for every way text comes in: typing, pasting and the
  // initial text alike.
  if (limit > 0) setMaxLength(limit);
  setText(ToDisplayText(text));
  show();
  setFocus(Qt::OtherFocusReason);
  grid->EditorOpened(this);

  // Space and Tab select the text without typing; only keys do that, so a
  // typed punctuation character is typed like any other.
  const bool typed = firstKey != 1 && firstKey != 13 && firstKey != 9 && firstKey != 32;
  if (firstKey == 1 || firstKey == 13 || firstKey == 8) {
    end(false);
  } else {
    selectAll();
  }
  if (typed) {
    QPointer<CellEditor> self(this);
    QTimer::singleShot(0, this, [self, firstKey] {
      if (self) self->TypeChar(firstKey);
    });
  }
}

CellEditor::~CellEditor() {
  if (m_grid) m_grid->OnEditorDestroyed(m_row, m_column, this);
}

std::string CellEditor::EditorText() const {
  // A cancelled edit gives back the cell's text exactly, even one longer
  // than the editor's limit.
  if (m_endKey == 27) return m_initialText;
  return FromDisplayText(text());
}

void CellEditor::TypeChar(uint32_t ch) {
  if (m_closed) return;
  if (ch == 9 || ch == 13) {
    EndWith(ch);
    return;
  }
  if (ch == 27 || ch == 92 || (ch == 8 && text().isEmpty())) {
    Cancel();
    return;
  }
  if (ch == 8) {
    backspace();
    return;
  }
  if (ch < 32) return;
  insert(QString(QChar(static_cast<char32_t>(ch))));
}

void CellEditor::Cancel() {
  setText(ToDisplayText(m_initialText));
  EndWith(27);
}

void CellEditor::EndWith(uint32_t key) {
  m_endKey = key;
  const int before = m_closeAttempts;
  if (m_grid) m_grid->setFocus(Qt::OtherFocusReason);
  // Without a focus change (the window is not active) close directly.
  if (m_closeAttempts == before) CloseEditor();
}

bool CellEditor::event(QEvent* event) {
  if (TakeAllKeys(event, [this](QKeyEvent* key) { keyPressEvent(key); })) return true;
  return QLineEdit::event(event);
}

void CellEditor::keyPressEvent(QKeyEvent* event) {
  const int vk = VirtualKeyFromQt(*event);
  if (IsCtrlLeaveKey(vk, *event)) {
    event->accept();
    EndWith(static_cast<uint32_t>(vk));
    return;
  }
  const int ch = CharCodeFromQt(*event);
  if (ch == 9 || ch == 13 || ch == 27 || ch == 92 || (ch == 8 && text().isEmpty())) {
    event->accept();
    TypeChar(static_cast<uint32_t>(ch));
    return;
  }
  if (vk == VK_TAB) {
    event->accept();
    TypeChar(9);
    return;
  }
  QLineEdit::keyPressEvent(event);
  event->accept();
}

void CellEditor::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // The window losing activation is not the user leaving the cell.
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
    return;
  }
  CloseEditor();
}

void CellEditor::CloseEditor() {
  if (m_closed || g_closing) return;
  g_closing = true;
  ++m_closeAttempts;
  const GridDispInfo info = EndEditInfo(this, m_row, m_column, EditorText(), m_endKey);
  const int32_t answer = m_grid ? m_grid->OnEditorEndEdit(info) : 0;
  if (answer != 0) {
    // Rejected: the user keeps the text and goes on editing.
    if (m_endKey == 27) setText(ToDisplayText(m_initialText));
    m_endKey = 0;
    setFocus(Qt::OtherFocusReason);
  } else {
    m_closed = true;
    hide();
    if (m_grid) m_grid->OnEditorDestroyed(m_row, m_column, this);
    deleteLater();
  }
  g_closing = false;
}

}  // namespace veltrano::trugo::grid
