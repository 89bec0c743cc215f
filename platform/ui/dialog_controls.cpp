// Building a dialog's controls from its template, and reaching them by id.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <algorithm>

#include "platform/ui/bitmaps.h"
#include "platform/ui/control.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/up_down_control.h"

namespace veltrano::ui {

namespace {

// Dynamic property names stored on each built widget: its control id, the click-notify flag of
// statics and bitmaps, and the focus-notify flag of buttons. ControlIdOf and eventFilter read them
// back.
constexpr const char* kIdProperty = "veltrano_ui_id";
constexpr const char* kNotifyProperty = "veltrano_ui_notify";
constexpr const char* kButtonFocusNotifyProperty = "veltrano_ui_button_focus_notify";
// A combo box's height is fixed in pixels, whatever height the template gives.
constexpr int kComboHeight = 20;
// Pixel width of a spin control that is attached automatically to its buddy.
constexpr int kSpinWidth = 12;

Qt::Alignment TextAlignment(std::uint32_t style) {
  // Center is tested before right, so a style that has both is centred.
  if ((style & kAlignCenter) != 0) return Qt::AlignHCenter;
  if ((style & kAlignRight) != 0) return Qt::AlignRight;
  return Qt::AlignLeft;
}

}  // namespace

int ControlIdOf(const QWidget* widget) {
  // -1 for null and for any widget that never got the id property.
  if (widget == nullptr) return -1;
  const QVariant id = widget->property(kIdProperty);
  return id.isValid() ? id.toInt() : -1;
}

void Dialog::BuildControls() {
  // The widget of the preceding template entry; an auto-buddy spin attaches to it, so template
  // order matters.
  QWidget* previous = nullptr;
  for (const ControlTemplate& ct : template_.controls) {
    QWidget* widget = CreateControl(ct);
    widget->setGeometry(MapDialogRect(ct.x, ct.y, ct.cx, ct.cy));
    if (ct.kind == ControlKind::kComboBox) widget->resize(widget->width(), kComboHeight);
    if (ct.kind == ControlKind::kSpin) {
      auto* spin = static_cast<UpDownControl*>(widget);
      if ((ct.style & kAutoBuddy) != 0 && previous != nullptr) {
        spin->SetBuddy(previous, (ct.style & kSetBuddyInt) != 0);
        // The spin is placed automatically only when its template width or height is zero.
        // Example: a buddy at x 10 that is 60 wide (right edge 69) shrinks to 48 wide, and the
        // spin covers x 58 to 69.
        if (ct.cx == 0 || ct.cy == 0) {
          // Attached to the right edge of its buddy, inside it.
          QRect buddy = previous->geometry();
          previous->resize(buddy.width() - kSpinWidth, buddy.height());
          widget->setGeometry(buddy.right() - kSpinWidth + 1, buddy.top(), kSpinWidth, buddy.height());
        }
      }
    }
    widget->setHidden((ct.style & kHidden) != 0);
    widget->setEnabled((ct.style & kDisabled) == 0);
    // Entries with id -1 stay reachable through TemplateControl only. For a duplicate id the later
    // widget replaces the earlier one in the id map.
    if (ct.id != -1) Register(ct.id, widget);
    template_controls_.push_back(widget);
    WireNotifications(ct.id, widget, ct);
    previous = widget;
  }
}

QWidget* Dialog::CreateControl(const ControlTemplate& ct) {
  const QString text = QString::fromStdString(ct.text);
  switch (ct.kind) {
    case ControlKind::kStatic: {
      auto* label = new QLabel(text, client_);
      label->setAlignment(TextAlignment(ct.style) | Qt::AlignTop);
      label->setWordWrap(true);
      if ((ct.style & kSunken) != 0) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      if ((ct.style & kBorder) != 0) label->setFrameStyle(QFrame::Box | QFrame::Plain);
      return label;
    }
    case ControlKind::kBitmap: {
      auto* label = new QLabel(client_);
      label->setPixmap(LoadBitmap(ct.bitmap));
      label->setAlignment((ct.style & kCenterImage) != 0 ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop));
      if ((ct.style & kBorder) != 0) label->setFrameStyle(QFrame::Box | QFrame::Plain);
      return label;
    }
    case ControlKind::kEdit: {
      if ((ct.style & kMultiline) != 0) {
        auto* edit = new QPlainTextEdit(text, client_);
        edit->setReadOnly((ct.style & kReadOnly) != 0);
        return edit;
      }
      auto* edit = new QLineEdit(text, client_);
      edit->setAlignment(TextAlignment(ct.style) | Qt::AlignVCenter);
      edit->setReadOnly((ct.style & kReadOnly) != 0);
      if ((ct.style & kPassword) != 0) edit->setEchoMode(QLineEdit::Password);
      if ((ct.style & kNumber) != 0) {
        // The validator accepts only the digits 0 to 9, so signs and spaces cannot be typed.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
      }
      // A limit of zero or less keeps the line edit's default maximum length.
      if (ct.limit > 0) edit->setMaxLength(ct.limit);
      return edit;
    }
    case ControlKind::kButton: {
      auto* button = new QPushButton(text, client_);
      // Enter itself is handled in keyPressEvent, where the template's default style picks the
      // button.
      button->setAutoDefault(true);
      button->setDefault((ct.style & kDefault) != 0);
      return button;
    }
    case ControlKind::kCheckBox:
      return new QCheckBox(text, client_);
    case ControlKind::kRadioButton:
      return new QRadioButton(text, client_);
    case ControlKind::kGroupBox:
      return new QGroupBox(text, client_);
    case ControlKind::kComboBox: {
      auto* combo = new QComboBox(client_);
      combo->setEditable((ct.style & kDropDown) != 0);
      // The insert policy only orders entries typed into an editable combo; items added by code
      // keep their order.
      if ((ct.style & kSort) != 0) combo->setInsertPolicy(QComboBox::InsertAlphabetically);
      return combo;
    }
    case ControlKind::kListBox: {
      auto* list = new QListWidget(client_);
      list->setSortingEnabled((ct.style & kSort) != 0);
      return list;
    }
    case ControlKind::kProgress: {
      auto* bar = new QProgressBar(client_);
      bar->setTextVisible(false);
      // Progress bars start at 0 on a 0 to 100 scale.
      bar->setRange(0, 100);
      bar->setValue(0);
      return bar;
    }
    case ControlKind::kSpin:
      return new UpDownControl(client_);
    case ControlKind::kCustom: {
      // A placeholder until the screen binds its control here.
      auto* placeholder = new QWidget(client_);
      // The template's class name becomes the placeholder's object name.
      placeholder->setObjectName(QString::fromStdString(ct.class_name));
      return placeholder;
    }
  }
  // Fallback for a kind value outside the enum.
  return new QWidget(client_);
}

void Dialog::Register(int id, QWidget* widget) {
  // Re-registering an id replaces its entry. The property lets ControlIdOf recover the id from the
  // widget, and a control of our own is told its id as well.
  controls_[id] = widget;
  widget->setProperty(kIdProperty, id);
  if (auto* control = dynamic_cast<Control*>(widget)) control->SetDlgCtrlID(id);
}

void Dialog::WireNotifications(int id, QWidget* widget, const ControlTemplate& ct) {
  // Sent synchronously, with the id in the low word, the code in the high word and 0 as the
  // sender.
  const auto command = [this, id](std::uint16_t code) {
    SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(id), code), 0);
  };
  // Check boxes and radio buttons are buttons too, so they send BN_CLICKED. A multiline edit gets
  // no change command.
  if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
    connect(button, &QAbstractButton::clicked, this, [command] { command(BN_CLICKED); });
  } else if (auto* edit = dynamic_cast<QLineEdit*>(widget)) {
    connect(edit, &QLineEdit::textChanged, this, [command] { command(EN_CHANGE); });
  } else if (auto* combo = dynamic_cast<QComboBox*>(widget)) {
    // activated fires only on the user's choice, so a selection set by code sends no
    // CBN_SELCHANGE, whereas the list's currentRowChanged also fires for selections set by code.
    connect(combo, &QComboBox::activated, this, [command] { command(CBN_SELCHANGE); });
  } else if (auto* list = dynamic_cast<QListWidget*>(widget)) {
    connect(list, &QListWidget::currentRowChanged, this, [command] { command(LBN_SELCHANGE); });
    connect(list, &QListWidget::itemDoubleClicked, this, [command] { command(LBN_DBLCLK); });
  }
  // Controls of our own send their commands themselves.
  const bool own = dynamic_cast<Control*>(widget) != nullptr;
  // Only statics and bitmaps with the notify style report clicks, and only when they are not
  // controls of our own.
  if (!own && (ct.kind == ControlKind::kStatic || ct.kind == ControlKind::kBitmap) && (ct.style & kNotify) != 0) {
    widget->setProperty(kNotifyProperty, true);
  }
  // A button tells its focus changes only when it has the notify style; a
  // screen that acts on every command of its button would act on them too.
  if (dynamic_cast<QAbstractButton*>(widget) != nullptr && (ct.style & kNotify) != 0) {
    widget->setProperty(kButtonFocusNotifyProperty, true);
  }
  // Every control is filtered; after BindControl the replacement widget is wired and filtered
  // anew.
  widget->installEventFilter(this);
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
  // Both sizes are masked to 16 bits before packing; e.g. 240 by 268 becomes lParam 0x010C00F0.
  // Returning false lets the resize go on.
  if (watched == client_ && event->type() == QEvent::Resize) {
    // WM_SIZE tells the screen the size of its client area.
    const QSize size = static_cast<QResizeEvent*>(event)->size();
    const auto w = static_cast<WPARAM>(size.width() & 0xFFFF);
    const auto h = static_cast<WPARAM>(size.height() & 0xFFFF);
    SendMessage(WM_SIZE, 0, static_cast<LPARAM>(w | (h << 16)));
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  const int id = ControlIdOf(widget);
  // Only widgets registered under their own id are handled; a widget with a stale id property, or
  // one that has been replaced, passes straight through.
  if (widget == nullptr || id == -1 || controls_.count(id) == 0 || controls_[id] != widget) {
    return QDialog::eventFilter(watched, event);
  }
  const auto post = [this, id](std::uint16_t code) {
    // Posted, not sent: focus changes also happen while a screen is being
    // torn down, when its handlers must no longer run.
    PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(id), code), 0);
  };
  switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
      const bool in = event->type() == QEvent::FocusIn;
      // Both kinds of edit report edit focus codes; buttons report focus changes only when marked
      // at wiring.
      if (dynamic_cast<QLineEdit*>(widget) != nullptr || dynamic_cast<QPlainTextEdit*>(widget) != nullptr) {
        post(in ? EN_SETFOCUS : EN_KILLFOCUS);
      } else if (dynamic_cast<QComboBox*>(widget) != nullptr) {
        post(in ? CBN_SETFOCUS : CBN_KILLFOCUS);
      } else if (dynamic_cast<QListWidget*>(widget) != nullptr) {
        post(in ? LBN_SETFOCUS : LBN_KILLFOCUS);
      } else if (widget->property(kButtonFocusNotifyProperty).toBool()) {
        post(in ? BN_SETFOCUS : BN_KILLFOCUS);
      }
      break;
    }
    case QEvent::MouseButtonRelease:
      // A click counts only when the button is released inside the control, so dragging off it
      // cancels the click.
      if (widget->property(kNotifyProperty).toBool() && widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        post(STN_CLICKED);
      }
      break;
    case QEvent::MouseButtonDblClick:
      if (widget->property(kNotifyProperty).toBool()) post(STN_DBLCLK);
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

QWidget* Dialog::GetDlgItem(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

QLineEdit* Dialog::Edit(int id) const { return Item<QLineEdit>(id); }
QComboBox* Dialog::Combo(int id) const { return Item<QComboBox>(id); }
QListWidget* Dialog::List(int id) const { return Item<QListWidget>(id); }
QProgressBar* Dialog::Progress(int id) const { return Item<QProgressBar>(id); }
UpDownControl* Dialog::Spin(int id) const { return Item<UpDownControl>(id); }

QWidget* Dialog::TemplateControl(std::size_t index) const {
  return index < template_controls_.size() ? template_controls_[index] : nullptr;
}

int Dialog::GetDlgCtrlID(const QWidget* widget) const {
  const int id = ControlIdOf(widget);
  // A widget whose id is no longer registered to it, or that belongs to another dialog, gets -1.
  return GetDlgItem(id) == widget && widget != nullptr ? id : -1;
}

int Dialog::GetFocusId() const {
  QWidget* focus = focusWidget();
  // Walking up the parents lets a focused inner widget, such as the editor of an editable combo,
  // report its control's id. The walk stops at the dialog.
  while (focus != nullptr && focus != this) {
    const int id = GetDlgCtrlID(focus);
    if (id != -1) return id;
    focus = focus->parentWidget();
  }
  return 0;
}

QString Dialog::GetDlgItemText(int id) const {
  QWidget* w = GetDlgItem(id);
  if (auto* edit = dynamic_cast<QLineEdit*>(w)) return edit->text();
  if (auto* text = dynamic_cast<QPlainTextEdit*>(w)) return text->toPlainText();
  if (auto* label = dynamic_cast<QLabel*>(w)) return label->text();
  if (auto* button = dynamic_cast<QAbstractButton*>(w)) return button->text();
  if (auto* combo = dynamic_cast<QComboBox*>(w)) return combo->currentText();
  if (auto* group = dynamic_cast<QGroupBox*>(w)) return group->title();
  // Other widgets, such as our own controls and placeholders, keep their text as the window title;
  // an unknown id gives an empty string.
  return w == nullptr ? QString() : w->windowTitle();
}

void Dialog::SetDlgItemText(int id, const QString& value) {
  QWidget* w = GetDlgItem(id);
  if (auto* edit = dynamic_cast<QLineEdit*>(w)) {
    // Left alone when the text is equal, so the cursor is not moved and no change is emitted for
    // an unchanged value.
    if (edit->text() != value) edit->setText(value);
  } else if (auto* text = dynamic_cast<QPlainTextEdit*>(w)) {
    text->setPlainText(value);
  } else if (auto* label = dynamic_cast<QLabel*>(w)) {
    label->setText(value);
  } else if (auto* button = dynamic_cast<QAbstractButton*>(w)) {
    button->setText(value);
  } else if (auto* combo = dynamic_cast<QComboBox*>(w)) {
    if (combo->isEditable()) {
      combo->setEditText(value);
    } else {
      // findText gives -1 for text that is not in the list, which clears the selection.
      combo->setCurrentIndex(combo->findText(value));
    }
  } else if (auto* group = dynamic_cast<QGroupBox*>(w)) {
    group->setTitle(value);
  } else if (w != nullptr) {
    w->setWindowTitle(value);
    // Repaints widgets that draw their window title themselves.
    w->update();
  }
}

int Dialog::GetDlgItemInt(int id, bool* ok) const {
  bool parsed = false;
  // The text is trimmed first, so " 42 " parses as 42, while an empty text or "4x" fails and gives
  // 0.
  const int value = GetDlgItemText(id).trimmed().toInt(&parsed);
  if (ok != nullptr) *ok = parsed;
  return parsed ? value : 0;
}

void Dialog::SetDlgItemInt(int id, int value) { SetDlgItemText(id, QString::number(value)); }

void Dialog::CheckDlgButton(int id, int check) {
  if (auto* box = Item<QCheckBox>(id)) {
    // 0 clears the box, 2 makes it indeterminate and any other value ticks it; other buttons are
    // only set on or off.
    box->setCheckState(check == 0 ? Qt::Unchecked : check == 2 ? Qt::PartiallyChecked : Qt::Checked);
  } else if (auto* button = Item<QAbstractButton>(id)) {
    button->setChecked(check != 0);
  }
}

int Dialog::IsDlgButtonChecked(int id) const {
  if (auto* box = Item<QCheckBox>(id)) {
    // Maps Qt's states back to 1 ticked, 2 indeterminate and 0 clear.
    return box->checkState() == Qt::Checked ? 1 : box->checkState() == Qt::PartiallyChecked ? 2 : 0;
  }
  if (auto* button = Item<QAbstractButton>(id)) return button->isChecked() ? 1 : 0;
  return 0;
}

void Dialog::ShowControl(int id, bool show) {
  if (QWidget* w = GetDlgItem(id)) w->setHidden(!show);
}

void Dialog::EnableControl(int id, bool enable) {
  if (QWidget* w = GetDlgItem(id)) w->setEnabled(enable);
}

bool Dialog::IsControlVisible(int id) const {
  QWidget* w = GetDlgItem(id);
  return w != nullptr && !w->isHidden();
}

void Dialog::LimitText(int id, int bytes) {
  // Zero or less lifts the limit by setting 32767, the largest length used here.
  if (auto* edit = Edit(id)) edit->setMaxLength(bytes > 0 ? bytes : 32767);
}

void Dialog::GotoDlgCtrl(int id) {
  if (QWidget* w = GetDlgItem(id)) w->setFocus(Qt::OtherFocusReason);
}

// Moves along the dialog's tab order.
void Dialog::NextDlgCtrl() { focusNextPrevChild(true); }
void Dialog::PrevDlgCtrl() { focusNextPrevChild(false); }

void Dialog::SetControlColours(int id, std::optional<QColor> text, std::optional<QColor> background) {
  QWidget* w = GetDlgItem(id);
  if (w == nullptr) return;
  // The palette starts from the parent's each time, so a colour passed as nullopt returns to the
  // default, even when it was set by an earlier call.
  QPalette pal = w->parentWidget() != nullptr ? w->parentWidget()->palette() : palette();
  if (text) {
    pal.setColor(QPalette::WindowText, *text);
    pal.setColor(QPalette::Text, *text);
    pal.setColor(QPalette::ButtonText, *text);
  }
  if (background) {
    pal.setColor(QPalette::Base, *background);
    pal.setColor(QPalette::Window, *background);
    pal.setColor(QPalette::Button, *background);
  }
  w->setPalette(pal);
  // Only labels fill their background; other widgets paint the Base or Button colours themselves.
  w->setAutoFillBackground(background.has_value() && dynamic_cast<QLabel*>(w) != nullptr);
}

void Dialog::BindControl(int id, QWidget& control) {
  QWidget* old = GetDlgItem(id);
  // An unknown id, or a control already bound there, leaves everything as it is.
  if (old == nullptr || old == &control) return;
  const ControlTemplate* ct = nullptr;
  for (const ControlTemplate& candidate : template_.controls) {
    // The last template entry with this id is used, which matches the last-wins rule of Register.
    if (candidate.id == id) ct = &candidate;
  }
  control.setParent(client_);
  control.setGeometry(old->geometry());
  control.setEnabled(old->isEnabled());
  if (auto* old_edit = dynamic_cast<QLineEdit*>(old)) {
    if (auto* edit = dynamic_cast<QLineEdit*>(&control)) {
      edit->setText(old_edit->text());
      edit->setMaxLength(old_edit->maxLength());
      edit->setAlignment(old_edit->alignment());
      edit->setReadOnly(old_edit->isReadOnly());
    }
  }
  if (auto* own = dynamic_cast<Control*>(&control)) {
    own->setWindowTitle(GetDlgItemText(id));
  }
  // The new control takes the old one's stacking and tab position, so it keeps that place once the
  // old widget is deleted.
  control.stackUnder(old);
  QWidget::setTabOrder(old, &control);
  control.setHidden(old->isHidden());
  for (const auto& [other_id, widget] : controls_) {
    auto* spin = dynamic_cast<UpDownControl*>(widget);
    // Any spin whose buddy was the old widget now drives the new control, and its integer setting
    // is kept.
    if (spin != nullptr && spin->buddy() == old) spin->SetBuddy(&control, spin->set_buddy_int());
  }
  // TemplateControl then answers the bound control for the old widget's template index.
  std::replace(template_controls_.begin(), template_controls_.end(), old, &control);
  delete old;
  // Registered after the old widget is deleted, so the id map never holds a pointer to the deleted
  // widget.
  Register(id, &control);
  if (ct != nullptr) WireNotifications(id, &control, *ct);
}

void Dialog::SetWindowText(const QString& text) { setWindowTitle(text); }
QString Dialog::GetWindowText() const { return windowTitle(); }

}  // namespace veltrano::ui
