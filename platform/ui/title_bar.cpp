#include "platform/ui/title_bar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

#include "platform/ui/dialog_font.h"

namespace veltrano::ui {

namespace {

// The shell's colours: white on the dark blue of the device's navigation bar.
constexpr QRgb kBarColour = 0x0A246A;
constexpr QRgb kTitleColour = 0xFFFFFF;
constexpr int kOkHeight = 20;
// Room left and right of "ok" inside its button.
constexpr int kOkPadding = 10;

}  // namespace

TitleBar::TitleBar(QWidget* parent, std::function<void()> on_ok) : QWidget(parent), ok_(new QPushButton(this)) {
  setFont(DialogFont());
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor::fromRgb(kBarColour));
  pal.setColor(QPalette::WindowText, QColor::fromRgb(kTitleColour));
  setPalette(pal);
  ok_->setText(QString::fromLatin1(kTitleBarOkText));
  ok_->setFont(DialogFont());
  // Never the focus nor the default button: Enter and Tab stay the screen's.
  ok_->setFocusPolicy(Qt::NoFocus);
  ok_->setAutoDefault(false);
  ok_->setDefault(false);
  ok_->hide();
  connect(ok_, &QPushButton::clicked, this, [on_ok = std::move(on_ok)] { on_ok(); });
}

void TitleBar::SetTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  update();
}

void TitleBar::ShowOk(bool show) {
  ok_->setHidden(!show);
  PlaceOk();
  update();
}

bool TitleBar::ok_shown() const { return !ok_->isHidden(); }

QRect TitleBar::TitleRoom() const {
  const int right = ok_shown() ? ok_->geometry().left() - kMargin : width() - kMargin;
  return QRect(kMargin, 0, std::max(0, right - kMargin), kHeight);
}

void TitleBar::PlaceOk() {
  const int ok_width = QFontMetrics(ok_->font()).horizontalAdvance(ok_->text()) + 2 * kOkPadding;
  ok_->setGeometry(width() - kMargin - ok_width, (kHeight - kOkHeight) / 2, ok_width, kOkHeight);
}

void TitleBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  const QRect room = TitleRoom();
  // A title the layout check did not see (a name from the data files) is
  // cut with an ellipsis rather than run under the button.
  painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(title_, Qt::ElideRight, room.width()));
}

void TitleBar::resizeEvent(QResizeEvent*) { PlaceOk(); }

}  // namespace veltrano::ui
