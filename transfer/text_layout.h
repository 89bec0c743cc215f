// Text measuring and line breaking for the print control, in twips: a font
// of s points is drawn s * 20 pixels high on a 1440-dpi page, so Qt's
// metrics of that pixel size are twips.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "transfer/print_document.h"

namespace veltrano::transfer {

// The Qt font that draws `font` on a 1440-dpi device.
QFont ToQFont(const FontSpec& font);

struct LaidLine {
  QString text;
  double width = 0;
  bool last = false;  // the paragraph's last line (never stretched)
};

class TextMeasure {
 public:
  // Throws ReportLimitError when asked for more than `max_fonts` fonts.
  explicit TextMeasure(size_t max_fonts = 1'000) : max_fonts_(max_fonts) {}

  const QFontMetricsF& Metrics(const FontSpec& font) const;
  double Width(const FontSpec& font, const QString& text) const { return Metrics(font).horizontalAdvance(text); }
  // The width of one word (no blanks), remembered: a report's words repeat.
  double WordWidth(const FontSpec& font, const QString& word) const;

  // Breaks one paragraph (no line feeds) into lines at blanks: the first
  // line may be `first_width` wide, the others `width`. A word wider than
  // its line is broken between characters; every line holds at least one
  // character, so the breaking always ends. An empty paragraph is one empty
  // line.
  std::vector<LaidLine> Wrap(const QString& paragraph, const FontSpec& font, double first_width,
                             double width) const;

 private:
  struct Font {
    std::unique_ptr<QFontMetricsF> metrics;
    QHash<QString, double> words;
  };
  Font& Entry(const FontSpec& font) const;

  size_t max_fonts_;
  mutable std::unordered_map<FontSpec, Font, FontSpecHash> cache_;
};

// `text` split at line feeds (a carriage return before one, or alone, also
// ends a line).
QStringList SplitLines(const QString& text);

}  // namespace veltrano::transfer
