#include "transfer/text_layout.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "transfer/report_numbers.h"

namespace veltrano::transfer {

QFont ToQFont(const FontSpec& font) {
  QFont qfont(font.family);
  qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(font.size_pt * kTwipsPerPoint))));
  qfont.setBold(font.bold);
  // The same outlines when measuring and when drawing into the PDF.
  qfont.setHintingPreference(QFont::PreferNoHinting);
  qfont.setKerning(false);
  return qfont;
}

const QFontMetricsF& TextMeasure::Metrics(const FontSpec& font) const {
  for (auto& [spec, metrics] : cache_) {
    if (spec == font) return *metrics;
  }
  cache_.emplace_back(font, std::make_unique<QFontMetricsF>(ToQFont(font)));
  return *cache_.back().second;
}

std::vector<LaidLine> TextMeasure::Wrap(const QString& paragraph, const FontSpec& font, double first_width,
                                        double width) const {
  const QFontMetricsF& metrics = Metrics(font);
  std::vector<LaidLine> lines;
  const qsizetype n = paragraph.size();
  if (n == 0) return {{QString(), 0, true}};
  qsizetype pos = 0;
  while (pos < n) {
    const double room = lines.empty() ? first_width : width;
    const QString rest = paragraph.mid(pos);
    const double rest_width = metrics.horizontalAdvance(rest);
    if (rest_width <= room) {
      lines.push_back({rest, rest_width, true});
      break;
    }
    // The longest run of whole words that fits.
    qsizetype best = -1;
    double best_width = 0;
    for (qsizetype from = pos;;) {
      const qsizetype blank = paragraph.indexOf(u' ', from);
      if (blank < 0) break;
      if (blank > pos) {
        const double w = metrics.horizontalAdvance(paragraph.mid(pos, blank - pos));
        if (w > room) break;
        best = blank;
        best_width = w;
      }
      from = blank + 1;
    }
    qsizetype next = 0;
    if (best > pos) {
      lines.push_back({paragraph.mid(pos, best - pos), best_width, false});
      next = best;
      while (next < n && paragraph[next] == u' ') ++next;
    } else {
      // No blank to break at: as many characters as fit, at least one.
      qsizetype low = 1;
      qsizetype high = n - pos;
      while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(paragraph.mid(pos, mid)) <= room) {
          low = mid;
        } else {
          high = mid - 1;
        }
      }
      const QString part = paragraph.mid(pos, low);
      lines.push_back({part, metrics.horizontalAdvance(part), false});
      next = pos + low;
    }
    if (next >= n) lines.back().last = true;
    pos = next;
  }
  return lines;
}

QStringList SplitLines(const QString& text) {
  static const QRegularExpression kBreak(QStringLiteral("\r\n|\n|\r"));
  return text.split(kBreak);
}

}  // namespace veltrano::transfer
