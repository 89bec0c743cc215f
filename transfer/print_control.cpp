/*
 * Builds a PrintDocument from report commands: text, paragraphs, text boxes, shapes, pictures and
 * tables, placed on page coordinates. The control moves through the states kNone, kOpen and
 * kEnded. Drawing calls open a document lazily through EnsureOpen, and after EndDoc or action 7
 * they are dropped until Clear or StartDoc. Items always go on the last page; BreakPageFor and
 * NewPage start new pages, and FinishPage adds the header, footer and border to the page being
 * left. Each item passes through Spend and each page through AddPage, which throw ReportLimitError
 * when a limit is exceeded.
 */
#include "transfer/print_control.h"

#include <algorithm>
#include <cmath>

namespace veltrano::transfer {
namespace {

// Table cells keep this much room to their lines.
constexpr double kCellPadX = 60;
constexpr double kCellPadY = 30;
// Width of table rules and of the page border.
constexpr double kRuleWidth = 10;
// Automatic columns are never narrower than this, even when the fixed columns leave less room, so
// such a table can extend past the right margin.
constexpr double kMinAutoColumn = 567;

// Horizontal takes align modulo 4 and makes it non-negative, so −1 gives 3 and 6 gives 2. Vertical
// takes align / 4 clamped to 0–2, so 9 gives 2 and −5 gives 0.
int32_t Horizontal(int32_t align) { return ((align % 4) + 4) % 4; }
int32_t Vertical(int32_t align) { return std::clamp(align / 4, 0, 2); }

}  // namespace

PrintControl::PrintControl(const ReportLimits& limits) : limits_(limits), measure_(limits.fonts) {
  font_ = {QString::fromLatin1(kDesignFont), kDesignFontSize, false};
  header_font_ = font_;
}

// While a document is open, this is the last page's size; otherwise it comes from the orientation,
// where 1 swaps width and height.
double PrintControl::PageWidth() const {
  if (state_ == State::kOpen && !document_.pages.empty()) return document_.pages.back().width;
  return orientation_ == 1 ? kPaperHeight : kPaperWidth;
}

double PrintControl::PageHeight() const {
  if (state_ == State::kOpen && !document_.pages.empty()) return document_.pages.back().height;
  return orientation_ == 1 ? kPaperWidth : kPaperHeight;
}

Page PrintControl::BlankPage() const {
  Page page;
  page.width = orientation_ == 1 ? kPaperHeight : kPaperWidth;
  page.height = orientation_ == 1 ? kPaperWidth : kPaperHeight;
  return page;
}

void PrintControl::SetFontSize(double points) {
  // The test is written negated so that NaN is refused too, because every comparison with NaN is
  // false.
  if (!(points > 0 && points <= kMaxFontSize)) throw PrintControlError("Invalid font size " + std::to_string(points));
  font_.size_pt = points;
}

void PrintControl::SetHdrFontSize(double points) {
  if (!(points > 0 && points <= kMaxFontSize)) {
    throw PrintControlError("Invalid header font size " + std::to_string(points));
  }
  header_font_.size_pt = points;
}

void PrintControl::Clear() {
  // Returning to kNone lets the next drawing call start a new document.
  document_ = PrintDocument();
  state_ = State::kNone;
  building_open_ = false;
  building_.reset();
  current_x_.reset();
  current_y_.reset();
}

// Every item costs one against the item limit, and text items also add their characters. The
// counter is raised first, so the call that goes past the limit is the one that throws.
void PrintControl::Spend(size_t chars) {
  if (++items_ > limits_.items) {
    throw ReportLimitError("the report draws more than " + std::to_string(limits_.items) + " items");
  }
  text_chars_ += chars;
  if (text_chars_ > limits_.text_chars) {
    throw ReportLimitError("the report draws more than " + std::to_string(limits_.text_chars) + " characters");
  }
}

void PrintControl::AddPage() {
  // The check runs before adding, so with a limit of N pages, asking for page N+1 throws.
  if (document_.pages.size() >= limits_.pages) {
    throw ReportLimitError("the report has more than " + std::to_string(limits_.pages) + " pages");
  }
  document_.pages.push_back(BlankPage());
}

void PrintControl::StartDoc() {
  // Calling this while open does nothing. From kEnded it discards the finished document and opens
  // a new one.
  if (state_ == State::kOpen) return;
  document_ = PrintDocument();
  state_ = State::kOpen;
  AddPage();
  current_x_.reset();
  current_y_.reset();
}

void PrintControl::EndDoc() {
  if (state_ != State::kOpen) return;
  // A table still being collected is drawn before the last page is finished, so it ends up in the
  // document.
  if (building_) EndTable();
  FinishPage();
  state_ = State::kEnded;
}

bool PrintControl::EnsureOpen() {
  // Only kNone opens a document lazily. kEnded stays closed, so drawing after EndDoc adds nothing.
  if (state_ == State::kNone) StartDoc();
  return state_ == State::kOpen;
}

void PrintControl::NewPage() {
  if (!EnsureOpen()) return;
  // FinishPage draws on CurrentPage, so it has to run before AddPage makes a new last page.
  FinishPage();
  AddPage();
  current_x_.reset();
  current_y_.reset();
}

// Codes 4 and 5 both start a new page. Code 7 drops every page and any table being collected, then
// marks the document ended. Any other code is ignored.
void PrintControl::SetAction(int32_t code) {
  switch (code) {
    case 3: StartDoc(); break;
    case 4:
    case 5: NewPage(); break;
    case 6: EndDoc(); break;
    case 7:
      document_ = PrintDocument();
      building_open_ = false;
      building_.reset();
      state_ = State::kEnded;
      break;
    default: break;
  }
}

void PrintControl::BreakPageFor(double height) {
  // A break happens only when the item would cross BottomLimit and something already lies below
  // the top margin. An item taller than the page therefore stays where it is instead of producing
  // endless blank pages.
  if (CurrentY() + height > BottomLimit() && CurrentY() > margin_top_) NewPage();
}

void PrintControl::AddText(double x, double baseline, const QString& text, const TextStyle& style) {
  // Empty text adds no item and costs nothing against the limits.
  if (text.isEmpty()) return;
  Spend(static_cast<size_t>(text.size()));
  PageItem item;
  item.kind = ItemKind::kText;
  // Each style is stored once in the document, and items refer to it by index.
  item.style = document_.TextStyleIndex(style);
  item.x = x;
  item.y = baseline;
  item.text = text;
  CurrentPage().items.push_back(std::move(item));
}

void PrintControl::AddShape(ItemKind kind, double x, double y, double w, double h, const ShapeStyle& style) {
  Spend(0);
  PageItem item;
  item.kind = kind;
  item.style = document_.ShapeStyleIndex(style);
  item.x = x;
  item.y = y;
  item.w = w;
  item.h = h;
  CurrentPage().items.push_back(std::move(item));
}

void PrintControl::PlaceLine(const LaidLine& line, double left, double right, int32_t align, double baseline,
                             const TextStyle& style, const TextMeasure& measure) {
  const double room = right - left;
  switch (Horizontal(align)) {
    case kAlignRight: AddText(right - line.width, baseline, line.text, style); return;
    case kAlignCentre: AddText(left + (room - line.width) / 2, baseline, line.text, style); return;
    case kAlignJustify: {
      const QStringList words = line.text.split(u' ', Qt::SkipEmptyParts);
      // The last line of a paragraph, and any line with fewer than two words, falls through to
      // left alignment.
      if (line.last || words.size() < 2) break;
      double words_width = 0;
      for (const QString& word : words) words_width += measure.Width(style.font, word);
      // The leftover room is shared evenly between the words. For example, room 1000 with three
      // words totalling 700 gives a gap of 150.
      const double gap = (room - words_width) / static_cast<double>(words.size() - 1);
      double x = left;
      for (const QString& word : words) {
        AddText(x, baseline, word, style);
        x += measure.Width(style.font, word) + gap;
      }
      return;
    }
    default: break;
  }
  AddText(left, baseline, line.text, style);
}

void PrintControl::SetParagraph(const QString& text) {
  if (!EnsureOpen()) return;
  const TextStyle style{font_, kBlack};
  const QFontMetricsF& metrics = measure_.Metrics(font_);
  // line_spacing_ is a percentage, and 0 or less means 100. For example, 150 with a line spacing
  // of 240 advances 360.
  const double advance = metrics.lineSpacing() * (line_spacing_ > 0 ? line_spacing_ : 100) / 100.0;
  const QStringList paragraphs = SplitLines(text);
  for (qsizetype p = 0; p < paragraphs.size(); ++p) {
    const double right = PageWidth() - margin_right_;
    // A first line never starts left of the margin: a long paragraph's
    // centring estimate would otherwise push it off the page.
    const double first_left = std::max(margin_left_, (p == 0 ? CurrentX() : margin_left_) + indent_first_);
    // Wrap takes the first line's width and then the width for every later line, which starts at
    // the left margin.
    const std::vector<LaidLine> lines =
        measure_.Wrap(paragraphs[p], font_, right - first_left, right - margin_left_);
    for (size_t i = 0; i < lines.size(); ++i) {
      // The break test uses the font height, while the position advances by the scaled spacing.
      BreakPageFor(metrics.height());
      const double y = CurrentY();
      PlaceLine(lines[i], i == 0 ? first_left : margin_left_, PageWidth() - margin_right_, text_align_,
                y + metrics.ascent(), style, measure_);
      current_y_ = y + advance;
    }
  }
  // The remembered x is cleared, so text that follows no longer continues on this paragraph's
  // line.
  current_x_.reset();
}

void PrintControl::TextBox(const QString& text, double x, double y, double width, double height) {
  if (!EnsureOpen()) return;
  const TextStyle style{font_, kBlack};
  const QFontMetricsF& metrics = measure_.Metrics(font_);
  std::vector<LaidLine> lines;
  for (const QString& paragraph : SplitLines(text)) {
    for (LaidLine& line : measure_.Wrap(paragraph, font_, width, width)) lines.push_back(std::move(line));
  }
  // Lines below the box are left out; the first line is always drawn.
  const double step = metrics.lineSpacing();
  // Lines are counted while they fit the height. For example, height 700 with a step of 240 keeps
  // 2 lines, because 3 × 240 = 720 exceeds 700.5. The 0.5 allows for rounding.
  size_t fit = 1;
  while (fit < lines.size() && static_cast<double>(fit + 1) * step <= height + 0.5) ++fit;
  lines.resize(std::min(lines.size(), fit));
  const double used = static_cast<double>(lines.size()) * step;
  double top = y;
  // Vertical value 1 centres the text and 2 aligns it to the bottom. The max keeps an overfull box
  // starting at y rather than above it.
  if (Vertical(text_align_) == 1) top = y + std::max(0.0, (height - used) / 2);
  if (Vertical(text_align_) == 2) top = y + std::max(0.0, height - used);
  for (size_t i = 0; i < lines.size(); ++i) {
    PlaceLine(lines[i], x, x + width, text_align_, top + static_cast<double>(i) * step + metrics.ascent(), style,
              measure_);
  }
}

void PrintControl::DrawPicture(std::shared_ptr<const ReportPicture> picture, double x, double y, double width,
                               double height) {
  // A null picture adds nothing and costs nothing.
  if (!EnsureOpen() || !picture) return;
  Spend(0);
  PageItem item;
  item.kind = ItemKind::kPicture;
  item.x = x;
  item.y = y;
  item.w = width;
  item.h = height;
  item.picture = std::move(picture);
  CurrentPage().items.push_back(std::move(item));
}

void PrintControl::SetDraw(int32_t code) {
  // Code 1 draws a line from (x1, y1) with a signed width and height, which keeps its direction.
  // Codes 2–4 use a box normalised to its top-left corner and positive size.
  if (code < 1 || code > 4 || !EnsureOpen()) return;
  if (code == 1) {
    AddShape(ItemKind::kLine, x1_, y1_, x2_ - x1_, y2_ - y1_, shape_);
    return;
  }
  const double left = std::min(x1_, x2_);
  const double top = std::min(y1_, y2_);
  const ItemKind kind = code == 2 ? ItemKind::kRectangle : code == 3 ? ItemKind::kEllipse : ItemKind::kRoundRectangle;
  AddShape(kind, left, top, std::fabs(x2_ - x1_), std::fabs(y2_ - y1_), shape_);
}

// Up to three parts separated by '|' are placed at the left, in the centre and at the right, with
// %d replaced by the page number. On page 3, "A|Page %d" puts "A" at the left and "Page 3" in the
// centre; any parts after the third are dropped.
void PrintControl::DrawHeaderFooter(const QString& text, double baseline, int page_number) {
  if (text.isEmpty()) return;
  const TextStyle style{header_font_, kBlack};
  const double left = margin_left_;
  const double right = PageWidth() - margin_right_;
  QStringList parts = text.split(u'|');
  const QString number = QString::number(page_number);
  for (int i = 0; i < std::min<int>(3, static_cast<int>(parts.size())); ++i) {
    const QString part = QString(parts[i]).replace(QStringLiteral("%d"), number);
    const double width = measure_.Width(header_font_, part);
    const double x = i == 0 ? left : i == 1 ? left + (right - left - width) / 2 : right - width;
    AddText(x, baseline, part, style);
  }
}

void PrintControl::FinishPage() {
  Page& page = CurrentPage();
  // FinishPage always works on the last page, so the page count equals its number.
  const int number = static_cast<int>(document_.pages.size());
  const QFontMetricsF& metrics = measure_.Metrics(header_font_);
  DrawHeaderFooter(header_, margin_header_ + metrics.ascent(), number);
  // The footer's baseline sits its descent above the footer margin, so descenders stay inside it.
  DrawHeaderFooter(footer_, page.height - margin_footer_ - metrics.descent(), number);
  if (page_border_ <= 0) return;
  ShapeStyle rule;
  rule.pen_width = static_cast<int32_t>(kRuleWidth);
  rule.brush_style = 1;
  const double left = margin_left_;
  const double right = page.width - margin_right_;
  const double top = margin_top_;
  const double bottom = page.height - margin_bottom_;
  // A border of 4 or more draws a full rectangle. Otherwise bit 1 draws the bottom rule and bit 2
  // the top rule, so 3 draws both.
  if (page_border_ >= 4) {
    AddShape(ItemKind::kRectangle, left, top, right - left, bottom - top, rule);
    return;
  }
  if (page_border_ & 1) AddShape(ItemKind::kLine, left, bottom, right - left, 0, rule);
  if (page_border_ & 2) AddShape(ItemKind::kLine, left, top, right - left, 0, rule);
}

void PrintControl::StartTable() {
  // Starting a table while another is being collected draws the collected one first.
  if (building_) EndTable();
  building_.reset();
  building_open_ = true;
}

void PrintControl::EndTable() {
  building_open_ = false;
  if (!building_) return;
  // The collected table is moved out and building_ is cleared before drawing, so the control is no
  // longer building when the table reaches the page.
  const ReportTable table = std::move(*building_);
  building_.reset();
  DrawTable(table);
}

void PrintControl::AddTable(const QString& format, const QString& header, const QString& body) {
  AddTableRows(format, header, body, false);
}

// The text is split at its first two semicolons. "f;h;a;b" gives format "f", header "h" and body
// "a;b", read as rows separated by semicolons. Text with no semicolon is entirely format.
void PrintControl::SetTable(const QString& text) {
  const qsizetype first = text.indexOf(u';');
  const qsizetype second = first < 0 ? -1 : text.indexOf(u';', first + 1);
  const QString format = first < 0 ? text : text.left(first);
  const QString header = first < 0 ? QString() : second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1);
  const QString body = second < 0 ? QString() : text.mid(second + 1);
  AddTableRows(format, header, body, true);
}

void PrintControl::AddTableRows(const QString& format, const QString& header, const QString& body,
                                bool semicolon_rows) {
  // Outside StartTable and EndTable a table is drawn at once. Inside, the first call fixes the
  // format and header, and later calls only add body rows.
  if (!building_open_) {
    ReportTable table(format, header, limits_);
    table.AppendBody(body, semicolon_rows);
    DrawTable(table);
    return;
  }
  if (!building_) building_.emplace(format, header, limits_);
  building_->AppendBody(body, semicolon_rows);
}

void PrintControl::SetTableCell(int32_t setting, int32_t row1, int32_t col1, int32_t row2, int32_t col2,
                                int32_t value) {
  // Cell settings are accepted only while a table is being collected between StartTable and
  // EndTable.
  if (!building_) throw PrintControlError("No table is being built");
  building_->Set(setting, row1, col1, row2, col2, value);
}

std::vector<double> PrintControl::ColumnWidths(const ReportTable& table) const {
  double fixed = 0;
  int automatic = 0;
  for (int c = 0; c < table.columns(); ++c) {
    if (table.column(c).width) {
      fixed += *table.column(c).width;
    } else {
      ++automatic;
    }
  }
  const double room = PageWidth() - margin_right_ - margin_left_ - fixed;
  // Automatic columns share the room the fixed ones leave. For example, a usable width of 10000
  // minus 2000 fixed, split between 2 automatic columns, gives 4000 each.
  const double share = automatic > 0 ? std::max(kMinAutoColumn, room / automatic) : 0;
  std::vector<double> widths;
  for (int c = 0; c < table.columns(); ++c) widths.push_back(table.column(c).width.value_or(share));
  return widths;
}

FontSpec PrintControl::CellFont(const CellFormat& format) const {
  FontSpec font = font_;
  if (format.bold) font.bold = true;
  if (format.font_size) font.size_pt = *format.font_size;
  return font;
}

// A row is as tall as its tallest cell, counted as wrapped lines × line spacing, plus padding
// above and below, and never less than the row's minimum height.
double PrintControl::RowHeight(const ReportTable& table, const std::vector<double>& widths, int row) const {
  double height = 0;
  for (int c = 0; c < table.columns(); ++c) {
    const FontSpec font = CellFont(table.format(row, c));
    // The wrap width stays at least 1 even when a column is narrower than its padding.
    const double room = std::max(1.0, widths[c] - 2 * kCellPadX);
    size_t lines = 0;
    for (const QString& paragraph : SplitLines(table.cell(row, c))) lines += measure_.Wrap(paragraph, font, room, room).size();
    height = std::max(height, static_cast<double>(lines) * measure_.Metrics(font).lineSpacing());
  }
  return std::max(height + 2 * kCellPadY, table.min_height(row));
}

void PrintControl::DrawTableRow(const ReportTable& table, const std::vector<double>& widths, int row, double top,
                                double height) {
  double x = margin_left_;
  for (int c = 0; c < table.columns(); ++c) {
    const CellFormat& format = table.format(row, c);
    // The background is drawn before the text, so the text lies on top of it.
    if (format.back) {
      ShapeStyle fill;
      fill.pen_style = 5;
      fill.brush_color = *format.back;
      AddShape(ItemKind::kRectangle, x, top, widths[c], height, fill);
    }
    const FontSpec font = CellFont(format);
    const TextStyle style{font, format.fore};
    const QFontMetricsF& metrics = measure_.Metrics(font);
    const double room = std::max(1.0, widths[c] - 2 * kCellPadX);
    double y = top + kCellPadY;
    for (const QString& paragraph : SplitLines(table.cell(row, c))) {
      for (const LaidLine& line : measure_.Wrap(paragraph, font, room, room)) {
        // A cell's own alignment overrides its column's.
        PlaceLine(line, x + kCellPadX, x + widths[c] - kCellPadX, format.align.value_or(table.column(c).align),
                  y + metrics.ascent(), style, measure_);
        y += metrics.lineSpacing();
      }
    }
    x += widths[c];
  }
}

// Border levels: 1 draws only the rule under the header; 2 draws the outer rectangle without it; 3
// draws both; 4 adds rules between columns; 5 or more also adds rules between rows.
void PrintControl::DrawTableRules(const std::vector<double>& widths, double top, std::optional<double> header_bottom,
                                  const std::vector<double>& row_bottoms) {
  if (table_border_ <= 0 || row_bottoms.empty()) return;
  ShapeStyle rule;
  rule.pen_width = static_cast<int32_t>(kRuleWidth);
  rule.brush_style = 1;
  double total = 0;
  for (double w : widths) total += w;
  const double left = margin_left_;
  const double bottom = row_bottoms.back();
  if (header_bottom && table_border_ != 2) AddShape(ItemKind::kLine, left, *header_bottom, total, 0, rule);
  if (table_border_ >= 2) AddShape(ItemKind::kRectangle, left, top, total, bottom - top, rule);
  if (table_border_ >= 4) {
    double x = left;
    for (size_t c = 0; c + 1 < widths.size(); ++c) {
      x += widths[c];
      AddShape(ItemKind::kLine, x, top, 0, bottom - top, rule);
    }
  }
  if (table_border_ >= 5) {
    for (size_t r = 0; r + 1 < row_bottoms.size(); ++r) AddShape(ItemKind::kLine, left, row_bottoms[r], total, 0, rule);
  }
}

void PrintControl::DrawTable(const ReportTable& table) {
  // A table with no columns draws nothing.
  if (!EnsureOpen() || table.columns() == 0) return;
  const std::vector<double> widths = ColumnWidths(table);
  const double header_height = table.has_header() ? RowHeight(table, widths, 0) : 0;
  // One part of the table per page, each with the header on top.
  double top = 0;
  std::optional<double> header_bottom;
  std::vector<double> row_bottoms;
  // Each part starts at the current y with the header row, so row_bottoms begins with the header's
  // bottom.
  auto begin_part = [&] {
    top = CurrentY();
    header_bottom.reset();
    row_bottoms.clear();
    if (table.has_header()) {
      DrawTableRow(table, widths, 0, top, header_height);
      header_bottom = top + header_height;
      row_bottoms.push_back(*header_bottom);
      current_y_ = *header_bottom;
    }
  };
  // The header and the first body row must fit together, so a header is never left alone at the
  // foot of a page.
  BreakPageFor(header_height + (table.rows() > 1 ? RowHeight(table, widths, 1) : 0));
  begin_part();
  for (int row = 1; row < table.rows(); ++row) {
    const double height = RowHeight(table, widths, row);
    // A break happens only once this part has at least one body row, so a row taller than the page
    // is still drawn rather than looping.
    if (CurrentY() + height > BottomLimit() && CurrentY() > top + header_height) {
      // The finished part's rules are drawn before NewPage, because they belong on the current
      // page.
      DrawTableRules(widths, top, header_bottom, row_bottoms);
      NewPage();
      begin_part();
    }
    DrawTableRow(table, widths, row, CurrentY(), height);
    current_y_ = CurrentY() + height;
    row_bottoms.push_back(CurrentY());
  }
  // The last part's rules are drawn here, since the loop draws rules only when it breaks to a new
  // page.
  DrawTableRules(widths, top, header_bottom, row_bottoms);
  current_x_.reset();
}

}  // namespace veltrano::transfer
