// Stands in for the print control of the report form: a paged document in
// twips that the report script builds with the control's properties and
// methods (fonts, margins, paragraphs, text boxes, pictures, shapes, tables,
// page header and footer). The codes the script passes through (alignment,
// orientation, borders, pen and brush styles, Action, Draw, table cells)
// and the design-time settings are defined in docs/report-script.md.
//
// Drawing before StartDoc starts the document. Errors that the control
// reports (an impossible font size, a bad table) are thrown as
// PrintControlError; a document that grows past its ReportLimits throws
// ReportLimitError.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "transfer/print_document.h"
#include "transfer/report_limits.h"
#include "transfer/report_table.h"
#include "transfer/text_layout.h"

namespace veltrano::transfer {

class PrintControlError : public std::runtime_error {
 public:
  explicit PrintControlError(const std::string& message) : std::runtime_error(message) {}
};

// Design-time settings.
inline constexpr double kPaperWidth = 11906;   // A4, twips
inline constexpr double kPaperHeight = 16838;
inline constexpr char kDesignFont[] = "Times New Roman";
inline constexpr double kDesignFontSize = 10;
inline constexpr double kDesignMargin = 1440;  // every margin until set
inline constexpr double kDesignHeaderMargin = 720;
inline constexpr double kDesignFooterMargin = 720;
inline constexpr double kMaxFontSize = 1638;

enum Alignment : int32_t { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2, kAlignJustify = 3 };

class PrintControl {
 public:
  explicit PrintControl(const ReportLimits& limits = {});

  // Methods.
  void Clear();
  void StartDoc();
  void EndDoc();
  void NewPage();
  void StartTable();
  void EndTable();
  void AddTable(const QString& format, const QString& header, const QString& body);
  void SetTableCell(int32_t setting, int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t value);
  void TextBox(const QString& text, double x, double y, double width, double height);
  void DrawPicture(std::shared_ptr<const ReportPicture> picture, double x, double y, double width, double height);

  // The default property: a paragraph of running text at the current position.
  void SetParagraph(const QString& text);
  // "format;header;body" drawn as a table (or added to the one being built).
  void SetTable(const QString& text);
  void SetAction(int32_t code);
  void SetDraw(int32_t code);

  // Properties.
  double PageWidth() const;
  double PageHeight() const;
  double MarginLeft() const { return margin_left_; }
  double MarginRight() const { return margin_right_; }
  double MarginTop() const { return margin_top_; }
  double MarginBottom() const { return margin_bottom_; }
  double MarginHeader() const { return margin_header_; }
  double MarginFooter() const { return margin_footer_; }
  double IndentFirst() const { return indent_first_; }
  // Where the next text goes: the left margin and the top margin of a fresh
  // page until text or the script moves them.
  double CurrentX() const { return current_x_.value_or(margin_left_); }
  double CurrentY() const { return current_y_.value_or(margin_top_); }
  const FontSpec& Font() const { return font_; }
  const FontSpec& HeaderFont() const { return header_font_; }
  int32_t TextAlign() const { return text_align_; }
  int32_t Orientation() const { return orientation_; }
  int32_t LineSpacing() const { return line_spacing_; }
  int32_t PageBorder() const { return page_border_; }
  int32_t TableBorder() const { return table_border_; }
  const ShapeStyle& Shape() const { return shape_; }
  const QString& Header() const { return header_; }
  const QString& Footer() const { return footer_; }
  bool started() const { return state_ == State::kOpen; }

  void SetFontName(const QString& name) { font_.family = name; }
  void SetFontSize(double points);
  void SetFontBold(bool bold) { font_.bold = bold; }
  void SetHdrFontName(const QString& name) { header_font_.family = name; }
  void SetHdrFontSize(double points);
  void SetHdrFontBold(bool bold) { header_font_.bold = bold; }
  void SetOrientation(int32_t code) { orientation_ = code; }
  void SetMarginLeft(double twips) { margin_left_ = twips; }
  void SetMarginRight(double twips) { margin_right_ = twips; }
  void SetMarginTop(double twips) { margin_top_ = twips; }
  void SetMarginBottom(double twips) { margin_bottom_ = twips; }
  void SetMarginHeader(double twips) { margin_header_ = twips; }
  void SetMarginFooter(double twips) { margin_footer_ = twips; }
  void SetIndentFirst(double twips) { indent_first_ = twips; }
  void SetLineSpacing(int32_t percent) { line_spacing_ = percent; }
  void SetTextAlign(int32_t code) { text_align_ = code; }
  void SetCurrentX(double twips) { current_x_ = twips; }
  void SetCurrentY(double twips) { current_y_ = twips; }
  void SetPenColor(ColorRef color) { shape_.pen_color = color; }
  void SetPenWidth(int32_t twips) { shape_.pen_width = twips; }
  void SetPenStyle(int32_t code) { shape_.pen_style = code; }
  void SetBrushColor(ColorRef color) { shape_.brush_color = color; }
  void SetBrushStyle(int32_t code) { shape_.brush_style = code; }
  void SetX1(double twips) { x1_ = twips; }
  void SetY1(double twips) { y1_ = twips; }
  void SetX2(double twips) { x2_ = twips; }
  void SetY2(double twips) { y2_ = twips; }
  void SetPageBorder(int32_t code) { page_border_ = code; }
  void SetTableBorder(int32_t code) { table_border_ = code; }
  void SetHeader(const QString& text) { header_ = text; }
  void SetFooter(const QString& text) { footer_ = text; }

  // The document built so far (pages finished by EndDoc carry their header,
  // footer and border).
  const PrintDocument& Document() const { return document_; }
  // The paper of a document that never started: one blank page.
  Page BlankPage() const;

 private:
  enum class State { kNone, kOpen, kEnded };

  // Starts the document when drawing comes first; false after EndDoc, when
  // drawing is dropped.
  bool EnsureOpen();
  void FinishPage();
  Page& CurrentPage() { return document_.pages.back(); }
  double BottomLimit() const { return PageHeight() - margin_bottom_; }
  // Moves to a new page when a line of `height` does not fit below CurrentY
  // (never on a page that has nothing below its top margin yet).
  void BreakPageFor(double height);
  // Counts what a drawn item costs against the limits.
  void Spend(size_t chars);
  void AddPage();
  void AddText(double x, double baseline, const QString& text, const TextStyle& style);
  void AddShape(ItemKind kind, double x, double y, double w, double h, const ShapeStyle& style);
  void PlaceLine(const LaidLine& line, double left, double right, int32_t align, double baseline,
                 const TextStyle& style, const TextMeasure& measure);
  void DrawHeaderFooter(const QString& text, double baseline, int page_number);
  void AddTableRows(const QString& format, const QString& header, const QString& body, bool semicolon_rows);
  std::vector<double> ColumnWidths(const ReportTable& table) const;
  FontSpec CellFont(const CellFormat& format) const;
  double RowHeight(const ReportTable& table, const std::vector<double>& widths, int row) const;
  void DrawTable(const ReportTable& table);
  void DrawTableRow(const ReportTable& table, const std::vector<double>& widths, int row, double top, double height);
  void DrawTableRules(const std::vector<double>& widths, double top, std::optional<double> header_bottom,
                      const std::vector<double>& row_bottoms);

  ReportLimits limits_;
  size_t items_ = 0;
  size_t text_chars_ = 0;
  PrintDocument document_;
  TextMeasure measure_;
  State state_ = State::kNone;
  FontSpec font_;
  FontSpec header_font_;
  int32_t orientation_ = 0;
  double margin_left_ = kDesignMargin;
  double margin_right_ = kDesignMargin;
  double margin_top_ = kDesignMargin;
  double margin_bottom_ = kDesignMargin;
  double margin_header_ = kDesignHeaderMargin;
  double margin_footer_ = kDesignFooterMargin;
  double indent_first_ = 0;
  int32_t line_spacing_ = 100;
  int32_t text_align_ = kAlignLeft;
  std::optional<double> current_x_;
  std::optional<double> current_y_;
  ShapeStyle shape_;
  double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  int32_t page_border_ = 0;
  int32_t table_border_ = 3;
  QString header_;
  QString footer_;
  // Between StartTable and EndTable tables gather in `building_`.
  bool building_open_ = false;
  std::optional<ReportTable> building_;
};

}  // namespace veltrano::transfer
