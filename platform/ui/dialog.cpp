/*
 * Implements the dialog base. The constructor lays out the title bar over the client area and
 * builds the template's controls. DoModal and Create both go through PrepareToShow, which runs
 * OnInitDialog once and focuses the first eligible control. Qt's key, close, accept, reject and
 * title events become window messages through SendMessage, and WindowProc hands those messages to
 * the virtual handlers. ended_ is shared state: EndDialog sets it, and it then stops the initial
 * focus, stops DoModal and Create from showing the dialog, and lets closeEvent accept the close.
 */
#include "platform/ui/dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>

#include "platform/ui/dialog_font.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/key_events.h"
#include "platform/ui/main_window.h"
#include "platform/ui/title_bar.h"
#include "platform/ui/ui_host.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::ui {

namespace {

// The screen closes through the title bar's "ok" when its template hides its
// OK button or has none.
bool ClosesFromTheTitleBar(const DialogTemplate& tmpl) {
  // The first IDOK button in the template decides: the title bar shows "ok" only when that button
  // is hidden, and also when no IDOK button exists.
  for (const ControlTemplate& ct : tmpl.controls) {
    if (ct.id == IDOK && ct.kind == ControlKind::kButton) return (ct.style & kHidden) != 0;
  }
  return true;
}

}  // namespace

// The title bar's "ok" sends the same WM_COMMAND as clicking IDOK, so a screen that overrides OnOK
// or OnCommand sees no difference.
Dialog::Dialog(const DialogTemplate& tmpl, QWidget* parent)
    : QDialog(parent),
      Window(this),
      template_(tmpl),
      title_bar_(new TitleBar(this, [this] { SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); })),
      client_(new QWidget(this)) {
  internal::EnsureKeyRouter();
  setWindowTitle(QString::fromStdString(template_.caption));
  setFont(DialogFont());
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor::fromRgb(kBackgroundColour));
  setPalette(pal);
  setAutoFillBackground(true);
  client_->installEventFilter(this);
  // Template sizes are dialog units, so they are converted to pixels before the client area and
  // window are sized.
  SetClientSize(DluToPixelsX(template_.cx), DluToPixelsY(template_.cy));
  title_bar_->ShowOk(ClosesFromTheTitleBar(template_));
  RefreshTitle();
  // The controls are built in the base constructor, so they already exist when a derived
  // constructor runs and can bind or prepare them.
  BuildControls();
}

Dialog::~Dialog() = default;

void Dialog::PrepareToShow() {
  // DoModal and Create may both be called, or called again; OnInitDialog still runs only once per
  // dialog.
  if (initialised_) return;
  initialised_ = true;
  // Placement happens before OnInitDialog, so a CenterWindow call made there overrides the default
  // top-left placement.
  PlaceInOpeningArea(false);
  const bool focus_first = OnInitDialog();
  // If OnInitDialog already ended the dialog, nothing is focused. Otherwise the first control in
  // template order that is shown, enabled and takes focus gets it; bound controls are found
  // through their id.
  if (focus_first && !ended_) {
    for (const ControlTemplate& ct : template_.controls) {
      QWidget* w = GetDlgItem(ct.id);
      if (w != nullptr && !w->isHidden() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
        w->setFocus(Qt::OtherFocusReason);
        break;
      }
    }
  }
}

int Dialog::DoModal() {
  modal_ = true;
  PrepareToShow();
  // When OnInitDialog called EndDialog, exec never runs and the result set there is returned at
  // once.
  if (!ended_) exec();
  // Cleared so that an EndDialog after the loop only hides the dialog.
  modal_ = false;
  return end_result_;
}

void Dialog::Create() {
  PrepareToShow();
  if (!ended_) show();
}

// Dialogs open on the handheld's one screen: the main window's client area;
// before the program has a main window (tests, a dialog of its own), the
// client area of the window that opened it, else where the windowing
// system puts it.
void Dialog::PlaceInOpeningArea(bool centred) {
  // The main window itself is never moved.
  if (MainWindow() == this) return;
  QRect area = MainClientArea();
  const QWidget* opener = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  if (area.isEmpty() && opener != nullptr) area = ClientAreaOnScreen(*opener);
  if (area.isEmpty()) return;
  // The client area goes into the area; the title bar lies above it, over
  // the main window's own title bar.
  const QRect client = PlaceInClientArea(area, client_->size(), centred);
  // The client widget sits below the title bar inside the window, so subtracting its position puts
  // the window's top one title bar height above the placed client rectangle.
  setGeometry(QRect(client.topLeft() - client_->pos(), size()));
}

void Dialog::SetClientSize(int width, int height) {
  client_->setGeometry(0, TitleBar::kHeight, width, height);
  title_bar_->setGeometry(0, 0, width, TitleBar::kHeight);
  setFixedSize(width, TitleBar::kHeight + height);
}

QPoint Dialog::ClientToScreen(QPoint client_point) const { return client_->mapToGlobal(client_point); }

void Dialog::SetNavigationBarText(const QString& text) {
  navigation_text_ = text;
  RefreshTitle();
}

QString Dialog::TitleText() const { return title_bar_->title(); }

// Once a navigation text is set it wins over the caption; nothing here clears it.
void Dialog::RefreshTitle() { title_bar_->SetTitle(navigation_text_.value_or(windowTitle())); }

void Dialog::CenterWindow() { PlaceInOpeningArea(true); }

void Dialog::EndDialog(int result) {
  ended_ = true;
  end_result_ = result;
  // done() is used only while exec is running. Otherwise, as for Create or a call from
  // OnInitDialog, the dialog is just hidden and ended_ keeps DoModal from entering exec.
  if (modal_ && isVisible()) {
    QDialog::done(result);
  } else {
    hide();
  }
}

// A fresh exchange object is used on every call. After a failure, the message is shown, the blamed
// control gets focus, and a line edit's text is selected so that retyping replaces it.
bool Dialog::UpdateData(bool save) {
  DataExchange dx(*this, save);
  DoDataExchange(dx);
  if (!dx.failed()) return true;
  MessageBox(dx.failure_message(), MB_OK | MB_ICONEXCLAMATION);
  if (QWidget* w = GetDlgItem(dx.failure_control())) {
    w->setFocus(Qt::OtherFocusReason);
    if (auto* edit = dynamic_cast<QLineEdit*>(w)) edit->selectAll();
  }
  return false;
}

int Dialog::MessageBox(const QString& text, unsigned type, const QString& caption) {
  return ui::MessageBox(this, text, type, caption);
}

// WM_SIZE carries the width in the low 16 bits of lParam and the height in the high 16 bits, as
// eventFilter packs them.
LRESULT Dialog::WindowProc(std::uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), lParam);
      return 0;
    case WM_NOTIFY:
      return OnNotify(static_cast<int>(wParam), reinterpret_cast<NotifyHeader*>(lParam));
    case WM_TIMER:
      OnTimer(static_cast<unsigned>(wParam));
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_SIZE:
      OnSize(LOWORD(static_cast<WPARAM>(lParam)), HIWORD(static_cast<WPARAM>(lParam)));
      return 0;
    default:
      break;
  }
  // Messages the switch does not handle go to OnPrivateMessage from WM_USER on, and to the Window
  // base below that.
  if (message >= WM_USER) return OnPrivateMessage(message, wParam, lParam);
  return Window::WindowProc(message, wParam, lParam);
}

bool Dialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void Dialog::DoDataExchange(DataExchange&) {}

bool Dialog::OnCommand(int id, int code, LPARAM) {
  // Only notification code 0 reaches OK and Cancel; IDOK or IDCANCEL with any other code goes
  // unhandled.
  if (code != 0) return false;
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

LRESULT Dialog::OnNotify(int, NotifyHeader*) { return 0; }
void Dialog::OnTimer(unsigned) {}
bool Dialog::PreTranslateMessage(const Message&) { return false; }
LRESULT Dialog::OnPrivateMessage(std::uint32_t, WPARAM, LPARAM) { return 0; }

void Dialog::OnOK() {
  if (UpdateData(true)) EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }
void Dialog::OnClose() { OnCancel(); }
void Dialog::OnSize(int, int) {}

void Dialog::DispatchDirect(const Message& msg) {
  if (msg.target == nullptr) return;
  // Translated as the message pump does it: a key-down also types its
  // character (Enter 13, Escape 27, ...), which the grids act on.
  const int typed = msg.message == WM_KEYDOWN ? CharCodeOfVirtualKey(static_cast<int>(msg.wParam)) : -1;
  if (Window* window = Window::FromWidget(msg.target)) {
    // The character is queued first, so it comes right after the key-down,
    // before anything the key-down's handler posts, and passes the screen's
    // PreTranslateMessage like any typed character.
    if (typed >= 0) PostKeyMessage(msg.target, WM_CHAR, static_cast<WPARAM>(typed));
    window->WindowProc(msg.message, msg.wParam, msg.lParam);
    return;
  }
  // A standard widget reads the key and its character from one key event.
  int key = Qt::Key_unknown;
  QString text;
  if (msg.message == WM_CHAR) {
    text = QString(QChar(static_cast<char16_t>(msg.wParam)));
    // For a typed character, Return and Escape get their own keys; any other character uses its
    // upper-case code as the key, e.g. 'a' becomes key 'A' with the text "a".
    key = msg.wParam == 13   ? static_cast<int>(Qt::Key_Return)
          : msg.wParam == 27 ? static_cast<int>(Qt::Key_Escape)
                             : static_cast<int>(text.at(0).toUpper().unicode());
  } else if (msg.message == WM_KEYDOWN) {
    key = QtKeyFromVirtualKey(static_cast<int>(msg.wParam));
    if (typed >= 0) text = QString(QChar(static_cast<char16_t>(typed)));
  } else {
    // Other messages, such as WM_HOTKEY, are dropped for standard widgets.
    return;
  }
  internal::SyntheticKeyEvent event(msg.message, QEvent::KeyPress, key, Qt::NoModifier, text);
  // While the flag is set, keyPressEvent ignores a key that propagates up to the dialog, so Enter
  // and Escape stay with the widget instead of becoming OK or Cancel. sendEvent is synchronous, so
  // the flag is reset right after delivery.
  internal::SetDirectDispatchActive(true);
  QApplication::sendEvent(msg.target, &event);
  internal::SetDirectDispatchActive(false);
}

void Dialog::keyPressEvent(QKeyEvent* event) {
  if (internal::DirectDispatchActive()) {
    event->ignore();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      int id = IDOK;
      // The last button in the template with the default style wins; IDOK is used when there is
      // none.
      for (const ControlTemplate& ct : template_.controls) {
        if (ct.kind == ControlKind::kButton && (ct.style & kDefault) != 0) id = ct.id;
      }
      SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(id), BN_CLICKED), 0);
      event->accept();
      return;
    }
    case Qt::Key_Escape:
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void Dialog::closeEvent(QCloseEvent* event) {
  // Unless EndDialog already ran, the close is refused and becomes WM_CLOSE, then OnClose and then
  // OnCancel, so a screen can refuse to close by overriding either handler.
  if (ended_) {
    event->accept();
    return;
  }
  event->ignore();
  SendMessage(WM_CLOSE);
}

void Dialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::WindowTitleChange) RefreshTitle();
}

// QDialog's own accept and reject paths, Escape among them, go through the commands instead of
// closing the dialog directly.
void Dialog::reject() { SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }
void Dialog::accept() { SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

}  // namespace veltrano::ui
