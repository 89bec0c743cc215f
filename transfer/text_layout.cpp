#include "transfer/text_layout.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

#include "transfer/report_limits.h"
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

TextMeasure::Font& TextMeasure::Entry(const FontSpec& font) const {
  const auto found = cache_.find(font);
  if (found != cache_.end()) return found->second;
  if (cache_.size() >= max_fonts_) {
    throw ReportLimitError("the report uses more than " + std::to_string(max_fonts_) + " fonts");
  }
  return cache_.emplace(font, Font{std::make_unique<QFontMetricsF>(ToQFont(font)), {}}).first->second;
}

const QFontMetricsF& TextMeasure::Metrics(const FontSpec& font) const { return *Entry(font).metrics; }

double TextMeasure::WordWidth(const FontSpec& font, const QString& word) const {
  // Bounds the memory of a text of ever new words.
  constexpr qsizetype kMaxWords = 50'000;
  Font& entry = Entry(font);
  const auto found = entry.words.constFind(word);
  if (found != entry.words.constEnd()) return *found;
  if (entry.words.size() >= kMaxWords) entry.words.clear();
  const double width = entry.metrics->horizontalAdvance(word);
  entry.words.insert(word, width);
  return width;
}

namespace {

bool IsBlank(QChar c) { return c == u' '; }

// Code units of the character at `at` (a surrogate pair stays whole).
qsizetype CharLength(const QString& text, qsizetype at) {
  return text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
}

// Breaks one paragraph greedily. Each word and each run of blanks is
// measured once (a word that ends a line may be measured a second time as
// the next line's first), so the work grows with the paragraph's length,
// not with its square.
class LineBreaker {
 public:
  LineBreaker(const QString& text, const TextMeasure& measure, const FontSpec& font, double first_width, double width)
      : text_(text), measure_(measure), font_(font), metrics_(measure.Metrics(font)), first_width_(first_width),
        width_(width), blank_(metrics_.horizontalAdvance(u' ')) {}

  std::vector<LaidLine> Run() {
    const qsizetype n = text_.size();
    if (n == 0) return {{QString(), 0, true}};
    qsizetype pos = 0;
    while (pos < n) pos = NextLine(pos);
    lines_.back().last = true;
    return std::move(lines_);
  }

 private:
  double Room() const { return lines_.empty() ? first_width_ : width_; }

  // The width of the word [from, to), kept for the one word that may be
  // asked for again.
  double WordWidth(qsizetype from, qsizetype to) {
    if (from != cached_from_ || to != cached_to_) {
      cached_from_ = from;
      cached_to_ = to;
      cached_width_ = measure_.WordWidth(font_, text_.mid(from, to - from));
    }
    return cached_width_;
  }

  // Lays out the line that starts at `pos`; returns where the next starts.
  qsizetype NextLine(qsizetype pos) {
    const qsizetype n = text_.size();
    const double room = Room();
    qsizetype best = -1;  // the last blank the line may end before
    double best_width = 0;
    double x = 0;
    qsizetype at = pos;
    while (at < n) {
      qsizetype end = at;
      if (IsBlank(text_[at])) {
        if (at > pos) {
          if (x > room) break;
          best = at;
          best_width = x;
        }
        while (end < n && IsBlank(text_[end])) ++end;
        x += blank_ * static_cast<double>(end - at);
      } else {
        while (end < n && !IsBlank(text_[end])) ++end;
        x += WordWidth(at, end);
        if (x > room) break;
      }
      at = end;
    }
    if (at >= n && x <= room) {
      lines_.push_back({text_.mid(pos), x, true});
      return n;
    }
    if (best > pos) {
      lines_.push_back({text_.mid(pos, best - pos), best_width, false});
      qsizetype next = best;
      while (next < n && IsBlank(text_[next])) ++next;
      return next;
    }
    return BreakWord(pos);
  }

  // No blank to break at: the word at `pos` is broken between characters,
  // as many on each line as fit and at least one, until what is left of it
  // fits a line; each character's advance is measured once.
  qsizetype BreakWord(qsizetype pos) {
    const qsizetype n = text_.size();
    qsizetype word_end = pos + 1;
    while (word_end < n && !IsBlank(text_[word_end])) ++word_end;
    std::vector<std::pair<qsizetype, double>> chars;  // start and advance
    for (qsizetype at = pos; at < word_end;) {
      const qsizetype length = CharLength(text_, at);
      chars.emplace_back(at, length == 1 ? metrics_.horizontalAdvance(text_[at])
                                         : metrics_.horizontalAdvance(text_.mid(at, length)));
      at += length;
    }
    double left = 0;
    for (const auto& c : chars) left += c.second;
    size_t i = 0;
    do {
      const double room = Room();
      const size_t first = i;
      double x = 0;
      while (i < chars.size() && (i == first || x + chars[i].second <= room)) x += chars[i++].second;
      left -= x;
      const qsizetype from = chars[first].first;
      const qsizetype to = i < chars.size() ? chars[i].first : word_end;
      const QString part = text_.mid(from, to - from);
      lines_.push_back({part, metrics_.horizontalAdvance(part), false});
    } while (i < chars.size() && left > Room());
    return i < chars.size() ? chars[i].first : word_end;
  }

  const QString& text_;
  const TextMeasure& measure_;
  const FontSpec& font_;
  const QFontMetricsF& metrics_;
  const double first_width_;
  const double width_;
  const double blank_;
  qsizetype cached_from_ = -1;
  qsizetype cached_to_ = -1;
  double cached_width_ = 0;
  std::vector<LaidLine> lines_;
};

}  // namespace

std::vector<LaidLine> TextMeasure::Wrap(const QString& paragraph, const FontSpec& font, double first_width,
                                        double width) const {
  return LineBreaker(paragraph, *this, font, first_width, width).Run();
}

QStringList SplitLines(const QString& text) {
  static const QRegularExpression kBreak(QStringLiteral("\r\n|\n|\r"));
  return text.split(kBreak);
}

}  // namespace veltrano::transfer
