/*
 * Measures a dialog template against the handheld screen. It builds the template's widgets in a
 * Dialog, then checks each control's geometry against the dialog and the client area, and each
 * text against the room its control kind draws in. RoomOf takes that room and the drawing flags
 * from the widget's type and style. Fits asks QFontMetrics for the text laid out at the room's
 * width and reports the first dimension that overflows. ShownTextProblem applies the same measure
 * to the text a live widget shows.
 */
#include "platform/ui/layout_check.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/title_bar.h"

namespace veltrano::ui {

namespace {

// Room enough for any number of wrapped lines; the height is compared after.
constexpr int kUnlimitedHeight = 100000;
// A line edit keeps this many pixels free left and right of its text.
constexpr int kLineEditMargin = 2;

struct TextRoom {
  QRect rect;
  int flags = 0;  // Qt::TextFlag and alignment the control draws with
};

// Formats size first, then origin: QRect(5, 10, 48, 12) gives "48 x 12 px at (5, 10)".
std::string Describe(const QRect& r) {
  return std::to_string(r.width()) + " x " + std::to_string(r.height()) + " px at (" + std::to_string(r.x()) + ", " +
         std::to_string(r.y()) + ")";
}

// Asks the button's style for sub-rectangle `element`, given an option filled from the button's
// state and text, so the room is what the style draws in rather than the whole widget.
QRect ButtonContents(const QAbstractButton& button, QStyle::SubElement element) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  return button.style()->subElementRect(element, &option, &button);
}

// The part of `widget` its text is drawn in, and how; nullopt for controls
// that show no text.
std::optional<TextRoom> RoomOf(const QWidget& widget) {
  // Only labels and plain-text edits wrap; every other kind below is measured as one line.
  const int single = Qt::TextSingleLine;
  if (const auto* shown = dynamic_cast<const QLabel*>(&widget)) {
    const QLabel& label = *shown;
    QRect room = label.contentsRect();
    // A framed label indents its text by half an 'x' (QLabel's own rule).
    if (label.frameWidth() > 0 && label.indent() < 0) {
      room.adjust(label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2, 0, 0, 0);
    }
    // A label is measured as wrapping whatever its own wordWrap setting is, and with the alignment
    // it draws with.
    return TextRoom{room, static_cast<int>(label.alignment()) | Qt::TextWordWrap};
  }
  if (const auto* button = dynamic_cast<const QPushButton*>(&widget)) {
    // With mnemonics shown, an '&' marks the next letter instead of taking room.
    return TextRoom{ButtonContents(*button, QStyle::SE_PushButtonContents), Qt::AlignCenter | Qt::TextShowMnemonic | single};
  }
  if (const auto* box = dynamic_cast<const QCheckBox*>(&widget)) {
    return TextRoom{ButtonContents(*box, QStyle::SE_CheckBoxContents), Qt::AlignLeft | Qt::TextShowMnemonic | single};
  }
  if (const auto* radio = dynamic_cast<const QRadioButton*>(&widget)) {
    return TextRoom{ButtonContents(*radio, QStyle::SE_RadioButtonContents), Qt::AlignLeft | Qt::TextShowMnemonic | single};
  }
  if (const auto* group = dynamic_cast<const QGroupBox*>(&widget)) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    // The title may use the width between the frame's two indents.
    return TextRoom{QRect(label.left(), label.top(), group->width() - 2 * label.left(), label.height()),
                    Qt::AlignLeft | Qt::TextShowMnemonic | single};
  }
  if (const auto* edit = dynamic_cast<const QLineEdit*>(&widget)) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    // Setting the frame width in the option lets the style take the frame off the contents
    // rectangle.
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    // For example, a 40-pixel contents rectangle leaves 36 pixels for text.
    return TextRoom{contents.adjusted(kLineEditMargin, 0, -kLineEditMargin, 0), static_cast<int>(edit->alignment()) | single};
  }
  if (const auto* text = dynamic_cast<const QPlainTextEdit*>(&widget)) {
    // The document margin comes off all four sides; the cast drops any fraction of it.
    const int margin = static_cast<int>(text->document()->documentMargin());
    return TextRoom{text->contentsRect().adjusted(margin, margin, -margin, -margin), Qt::AlignLeft | Qt::TextWordWrap};
  }
  if (const auto* combo = dynamic_cast<const QComboBox*>(&widget)) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    // The option records whether the combo is editable, so the style places the right kind of
    // field.
    option.editable = combo->isEditable();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return TextRoom{field, Qt::AlignLeft | single};
  }
  return std::nullopt;
}

// The room of a template entry: a bitmap is a label that shows no text.
std::optional<TextRoom> TemplateRoomOf(const QWidget& widget, const ControlTemplate& ct) {
  if (ct.kind == ControlKind::kBitmap) return std::nullopt;
  return RoomOf(widget);
}

// The first character of `text` that the face of `font` has no glyph for.
// The face alone counts: the fallback fonts QFontMetrics would also ask
// differ from machine to machine, and a glyph drawn from one of them has
// that font's width, not the one measured here.
std::optional<std::string> MissingCharacter(const QFont& font, const QString& text) {
  const QRawFont face = QRawFont::fromFont(font);
  for (const char32_t ch : text.toUcs4()) {
    // Spaces and non-printing characters are never reported as missing.
    if (QChar::isSpace(ch) || !QChar::isPrint(ch)) continue;
    if (!face.supportsCharacter(ch)) {
      // Upper-case hex padded to four digits: code point 0x14A gives "U+014A".
      return "the dialog font has no character U+" + QString::number(ch, 16).toUpper().rightJustified(4, QLatin1Char('0')).toStdString();
    }
  }
  return std::nullopt;
}

// Why `text`, drawn with `flags` in `room`, does not fit; nullopt when it does.
std::optional<std::string> Fits(const QFontMetrics& metrics, const QRect& room, int flags, const QString& text) {
  // The height never limits the layout, so the result's height is the full wrapped height; a width
  // beyond the room means a word, or a single line, could not be broken to fit.
  const QRect need = metrics.boundingRect(QRect(0, 0, room.width(), kUnlimitedHeight), flags, text);
  const std::string have = "room " + std::to_string(room.width()) + " x " + std::to_string(room.height()) + " px";
  // Width is checked first, so a text that is both too wide and too tall reports only its width.
  if (need.width() > room.width()) {
    const bool wraps = (flags & Qt::TextWordWrap) != 0;
    return std::string(wraps ? "its longest word needs " : "needs ") + std::to_string(need.width()) + " px across, " + have;
  }
  if (need.height() > room.height()) {
    // Height divided by line spacing, rounded down: 25 px at a 12 px spacing reports 2 lines.
    const int lines = need.height() / metrics.lineSpacing();
    return "needs " + std::to_string(lines) + (lines == 1 ? " line, " : " lines, ") + std::to_string(need.height()) +
           " px down, " + have;
  }
  return std::nullopt;
}

}  // namespace

// The template is copied. The Dialog built from it is not shown here; its widgets exist to be
// measured.
LayoutCheck::LayoutCheck(const DialogTemplate& tmpl) : template_(tmpl), dialog_(std::make_unique<Dialog>(tmpl)) {}

LayoutCheck::~LayoutCheck() = default;

std::vector<PlaceFault> LayoutCheck::CheckPlaces() const {
  std::vector<PlaceFault> faults;
  // Both rectangles start at (0, 0), so the dialog test compares only sizes.
  const QRect client(0, 0, kScreenClientWidth, kScreenClientHeight);
  const QRect dialog(QPoint(0, 0), dialog_->client_area()->size());
  // A fault of the dialog itself is recorded under control id 0.
  if (!client.contains(dialog)) {
    faults.push_back({0, "the dialog (" + Describe(dialog) + ") is larger than the " + std::to_string(client.width()) +
                             " x " + std::to_string(client.height()) + " client area"});
  }
  for (std::size_t i = 0; i < template_.controls.size(); ++i) {
    const QRect place = dialog_->TemplateControl(i)->geometry();
    // A control outside the client area is reported for that alone; only controls inside it are
    // tested against the dialog, so each control gets at most one fault.
    if (!client.contains(place)) {
      faults.push_back({template_.controls[i].id, "lies outside the client area: " + Describe(place)});
    } else if (!dialog.contains(place)) {
      faults.push_back({template_.controls[i].id, "lies outside its dialog (" + Describe(dialog) + "): " + Describe(place)});
    }
  }
  return faults;
}

std::optional<std::string> LayoutCheck::CheckText(std::size_t index, const QString& text) const {
  // An index past the template, or an empty text, counts as fitting.
  if (index >= template_.controls.size() || text.isEmpty()) return std::nullopt;
  const QWidget& widget = *dialog_->TemplateControl(index);
  const std::optional<TextRoom> room = TemplateRoomOf(widget, template_.controls[index]);
  if (!room) return std::nullopt;
  // A text with a character the face lacks reports only that, never a size problem.
  if (auto missing = MissingCharacter(widget.font(), text)) return missing;
  return Fits(QFontMetrics(widget.font()), room->rect, room->flags, text);
}

std::optional<QRect> LayoutCheck::TextPlace(std::size_t index, const QString& text) const {
  if (index >= template_.controls.size() || text.isEmpty()) return std::nullopt;
  const QWidget& widget = *dialog_->TemplateControl(index);
  const std::optional<TextRoom> room = TemplateRoomOf(widget, template_.controls[index]);
  if (!room) return std::nullopt;
  // The text is laid out in the room with the control's flags, then cut to the widget's own
  // rectangle, so a word wider than the control is reported at the control's width.
  const QRect drawn = QFontMetrics(widget.font()).boundingRect(room->rect, room->flags, text) & widget.rect();
  // Moves the widget-relative rectangle by the widget's position in its parent.
  return drawn.translated(widget.geometry().topLeft());
}

std::optional<std::string> ShownTextProblem(const QWidget& control) {
  QString text;
  if (const auto* label = dynamic_cast<const QLabel*>(&control)) {
    // A label that shows a pixmap has no text to check.
    if (!label->pixmap().isNull()) return std::nullopt;
    text = label->text();
  }
  if (const auto* button = dynamic_cast<const QAbstractButton*>(&control)) text = button->text();
  if (const auto* group = dynamic_cast<const QGroupBox*>(&control)) text = group->title();
  if (const auto* edit = dynamic_cast<const QLineEdit*>(&control)) text = edit->text();
  if (const auto* area = dynamic_cast<const QPlainTextEdit*>(&control)) text = area->toPlainText();
  if (const auto* combo = dynamic_cast<const QComboBox*>(&control)) text = combo->currentText();
  const std::optional<TextRoom> room = RoomOf(control);
  // Widgets RoomOf does not know, and empty texts, count as showing whole. Unlike CheckText, no
  // missing-glyph check is made here.
  if (!room || text.isEmpty()) return std::nullopt;
  return Fits(QFontMetrics(control.font()), room->rect, room->flags, text);
}

std::optional<std::string> LayoutCheck::CheckTitle(const QString& title) const {
  const TitleBar& bar = dialog_->title_bar();
  // When the bar shows its own ok button, that button's text must fit its contents first, even
  // when the title is empty.
  if (bar.ok_shown()) {
    const QPushButton& ok = bar.ok_button();
    const QRect room = ButtonContents(ok, QStyle::SE_PushButtonContents);
    // The problem is prefixed with the quoted button text, such as "ok" followed by "needs … px
    // across, room …".
    if (auto problem = Fits(QFontMetrics(ok.font()), room, Qt::AlignCenter | Qt::TextSingleLine, ok.text())) {
      return "\"" + ok.text().toStdString() + "\" " + *problem;
    }
  }
  if (title.isEmpty()) return std::nullopt;
  if (auto missing = MissingCharacter(bar.font(), title)) return missing;
  // The title is measured on one line in the room the bar reports, left-aligned and vertically
  // centred.
  return Fits(QFontMetrics(bar.font()), bar.TitleRoom(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
}

}  // namespace veltrano::ui
