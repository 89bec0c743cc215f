/*
 * Buttons are laid out left to right from x = 0 by adding up their widths, and geometry is worked
 * out again from buttons_ on every query, paint or hit test. pressed_ runs parallel to buttons_.
 * Only AddButton grows the two vectors, and it grows both together, so the range checks against
 * button_count() also cover pressed_. A tap is followed from press to release through
 * press_index_. It posts the button's WM_COMMAND to the owner dialog only when the release lands
 * on the same button. Menus open synchronously through TrackButtonMenu.
 */
#include "platform/ui/command_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/ui/dialog.h"

namespace veltrano::ui {

namespace {
constexpr int kButtonMargin = 6;
constexpr int kControlGap = 2;  // between the last button and a control on the bar
}

CommandBar::CommandBar(Dialog* owner, ImageList images)
    : QWidget(owner->client_area()), owner_(owner), images_(std::move(images)) {
  // The bar is a child of the owner's client area, at its top left, with the width that area has
  // now.
  setGeometry(0, 0, owner->client_area()->width(), kHeight);
  setAutoFillBackground(true);
  show();
}

CommandBar::~CommandBar() = default;

int CommandBar::AddButton(CommandBarButton button) {
  buttons_.push_back(std::move(button));
  pressed_.push_back(false);
  update();
  return button_count() - 1;
}

void CommandBar::ReplaceButton(int index, CommandBarButton button) {
  if (index < 0 || index >= button_count()) return;
  buttons_[static_cast<size_t>(index)] = std::move(button);
  update();
}

void CommandBar::SetButtonImage(int index, int image) {
  if (index < 0 || index >= button_count()) return;
  buttons_[static_cast<size_t>(index)].image = image;
  update();
}

// Width comes from the first of: an explicit width, the image width plus one margin, or the text
// width plus a margin on each side (40 px of text gives 52).
int CommandBar::ButtonWidth(const CommandBarButton& button) const {
  if (button.width > 0) return button.width;
  if (button.image >= 0) return images_.image_width() + kButtonMargin;
  return fontMetrics().horizontalAdvance(button.text) + 2 * kButtonMargin;
}

// Offsets add up the widths in order and then the bar's pos() is added. With widths 30 and 52,
// button 1 starts 30 px right of the bar. An index out of range gives a null QRect.
QRect CommandBar::ButtonRect(int index) const {
  int x = 0;
  for (int i = 0; i < button_count(); ++i) {
    const int w = ButtonWidth(buttons_[static_cast<size_t>(i)]);
    if (i == index) return QRect(pos().x() + x, pos().y(), w, kHeight);
    x += w;
  }
  return QRect();
}

void CommandBar::PlaceControl(QWidget& control) {
  int right = 0;
  for (const CommandBarButton& button : buttons_) right += ButtonWidth(button);
  // The control goes 2 px right of the last button and is centred vertically: a 20 px control
  // within 24 px gets y + 2, while a taller one is cut to 24.
  const int height = std::min(control.height(), kHeight);
  control.setGeometry(pos().x() + right + kControlGap, pos().y() + (kHeight - height) / 2, control.width(), height);
  control.raise();
}

void CommandBar::SetPressed(int index, bool pressed) {
  if (index < 0 || index >= button_count()) return;
  pressed_[static_cast<size_t>(index)] = pressed;
  update();
}

bool CommandBar::pressed(int index) const {
  return index >= 0 && index < button_count() && pressed_[static_cast<size_t>(index)];
}

int CommandBar::TrackButtonMenu(int index, std::function<MenuCharAction(int ch)> on_menu_char) {
  if (index < 0 || index >= button_count() || !buttons_[static_cast<size_t>(index)].menu) return 0;
  // The local shared_ptr keeps the menu alive until the popup returns, even if the button's menu
  // is replaced meanwhile.
  std::shared_ptr<Menu> menu = buttons_[static_cast<size_t>(index)].menu;  // may be replaced meanwhile
  const QRect rect = ButtonRect(index);
  PopupRequest request;
  request.menu = menu.get();
  // Downwards from under the button: the bar is at the top of the screen.
  request.position = owner_->ClientToScreen(QPoint(rect.left(), rect.top() + rect.height()));
  // The whole bar, in screen coordinates, is passed as the area the popup should not cover.
  request.exclude = QRect(owner_->ClientToScreen(pos()), size());
  request.owner = owner_;
  request.on_menu_char = std::move(on_menu_char);
  SetPressed(index, true);
  // TrackPopupMenu returns only once a choice is made, so the button shows pressed exactly while
  // the menu is open.
  const int chosen = TrackPopupMenu(request);
  SetPressed(index, false);
  return chosen;
}

int CommandBar::ButtonAt(QPoint point) const {
  for (int i = 0; i < button_count(); ++i) {
    // ButtonRect is in client coordinates, so it is moved back by pos() to compare with a point in
    // the bar's own coordinates.
    if (ButtonRect(i).translated(-pos()).contains(point)) return i;
  }
  return -1;
}

void CommandBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < button_count(); ++i) {
    const CommandBarButton& button = buttons_[static_cast<size_t>(i)];
    // Each button is inset by 1 px, and the outline is drawn one pixel smaller because a 1 px
    // outline covers one pixel more than the rectangle's width and height.
    const QRect rect = ButtonRect(i).translated(-pos()).adjusted(1, 1, -1, -1);
    if (pressed_[static_cast<size_t>(i)]) {
      painter.fillRect(rect, palette().dark());
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    const QPixmap image = images_.image(button.image);
    // When the image list gives a null pixmap for the index (a text button has -1), the button's
    // text is drawn instead.
    if (!image.isNull()) {
      painter.drawPixmap(rect.center().x() - image.width() / 2, rect.center().y() - image.height() / 2, image);
    } else {
      painter.setPen(palette().color(QPalette::ButtonText));
      painter.drawText(rect, Qt::AlignCenter, button.text);
    }
  }
}

void CommandBar::mousePressEvent(QMouseEvent* event) {
  // A press outside every button stores -1, which SetPressed ignores and the release then skips.
  press_index_ = ButtonAt(event->position().toPoint());
  SetPressed(press_index_, true);
}

void CommandBar::mouseReleaseEvent(QMouseEvent* event) {
  const int index = press_index_;
  press_index_ = -1;
  SetPressed(index, false);
  // The command is posted only when the release lands on the button that was pressed; it goes in
  // the low word of wParam, cut to 16 bits, with a high word of 0.
  if (index >= 0 && index == ButtonAt(event->position().toPoint())) {
    owner_->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<std::uint16_t>(buttons_[static_cast<size_t>(index)].command), 0), 0);
  }
}

}  // namespace veltrano::ui
