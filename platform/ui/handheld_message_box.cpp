/*
 * Shows a message box sized for the handheld's screen. The type bits choose an optional icon and a
 * row of buttons, and each button ends the dialog with its own answer. The constructor lays out
 * the icon, the word-wrapped plain text and the buttons, then FitToScreen sizes the box and
 * centres it. Run maps a rejection to an answer.
 */
#include "platform/ui/handheld_message_box.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/dialog_font.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/main_window.h"
#include "platform/ui/title_bar.h"
#include "platform/ui/window_messages.h"

namespace veltrano::ui {

namespace {

std::optional<QStyle::StandardPixmap> IconOf(unsigned type) {
  // Only the icon bits are compared; any other icon value gets no picture.
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION: return QStyle::SP_MessageBoxQuestion;
    case MB_ICONEXCLAMATION: return QStyle::SP_MessageBoxWarning;
    case MB_ICONASTERISK: return QStyle::SP_MessageBoxInformation;
    default: return std::nullopt;
  }
}

// The buttons of `type`, each with the answer it gives.
std::vector<std::pair<QDialogButtonBox::StandardButton, int>> ButtonsOf(unsigned type) {
  // Any button type not listed here gets a single OK button.
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QDialogButtonBox::Ok, IDOK}, {QDialogButtonBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QDialogButtonBox::Yes, IDYES}, {QDialogButtonBox::No, IDNO}};
    case MB_YESNOCANCEL:
      return {{QDialogButtonBox::Yes, IDYES}, {QDialogButtonBox::No, IDNO}, {QDialogButtonBox::Cancel, IDCANCEL}};
    default: return {{QDialogButtonBox::Ok, IDOK}};
  }
}

}  // namespace

HandheldMessageBox::HandheldMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type)
    : QDialog(owner), type_(type), text_(new QLabel(text, this)) {
  setWindowTitle(caption);
  setFont(DialogFont());
  auto* layout = new QGridLayout(this);
  const QMargins margins = layout->contentsMargins();
  // Counts the width taken beside the text: the margins, plus the icon and its spacing when there
  // is one.
  int beside_text = margins.left() + margins.right();
  if (const std::optional<QStyle::StandardPixmap> icon = IconOf(type)) {
    auto* picture = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    picture->setPixmap(style()->standardIcon(*icon, nullptr, this).pixmap(size, size));
    layout->addWidget(picture, 0, 0, Qt::AlignTop);
    beside_text += size + layout->horizontalSpacing();
  }
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(text_, 0, 1);
  auto* buttons = new QDialogButtonBox(this);
  for (const auto& [button, answer] : ButtonsOf(type)) {
    QPushButton* push = buttons->addButton(button);
    // answer is captured by value, so each button ends the dialog with its own code.
    connect(push, &QPushButton::clicked, this, [this, answer = answer] { done(answer); });
  }
  layout->addWidget(buttons, 1, 0, 1, 2);
  FitToScreen(beside_text);
}

void HandheldMessageBox::FitToScreen(int beside_text) {
  QRect screen = HandheldScreen(parentWidget());
  // Without the owner's handheld screen, an area at the origin is used instead: the client width,
  // and the title bar plus the client height.
  if (screen.isEmpty()) screen = QRect(0, 0, kScreenClientWidth, TitleBar::kHeight + kScreenClientHeight);
  const QLayout& box = *layout();
  // As wide as the text on one line, when the screen has room for it; the
  // buttons need their room in any case.
  const int one_line = text_->fontMetrics().boundingRect(QRect(0, 0, 10000, 10000), 0, text_->text()).width();
  const int width = std::min(screen.width(), std::max(box.minimumSize().width(), beside_text + one_line));
  // The height comes from the layout at that width and is capped by the screen; a longer text
  // wraps and grows taller.
  const int height = std::min(screen.height(), box.totalHeightForWidth(width));
  setFixedSize(width, height);
  // The box itself on the screen; a window manager's frame lies around it.
  setGeometry(screen.left() + (screen.width() - width) / 2, screen.top() + (screen.height() - height) / 2, width, height);
}

int HandheldMessageBox::Run() {
  const int answer = exec();
  // A rejection without a button answers IDOK for an OK-only box and IDCANCEL otherwise.
  if (answer != QDialog::Rejected) return answer;
  return (type_ & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

}  // namespace veltrano::ui
