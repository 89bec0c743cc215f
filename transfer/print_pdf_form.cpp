/*
 * Interprets a report script of "keyword;argument" lines by driving a PrintControl page model,
 * then converts the finished document to a PDF beside the script. PrintReport resets the deadline
 * and base margins; RunScript reads the lines and checks the time limit before each one.
 * RunOneLine starts the document on the first line, and RunLine dispatches each keyword through a
 * static table to a PrintControl setter. Header lines go through DrawHeader, which loads its
 * picture through a per-form cache that also counts picture bytes against the limit. Script text
 * is 8-bit Windows-1252 and is converted to Unicode only where it reaches the page.
 */
#include "transfer/print_pdf_form.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "platform/codepage/codepage.h"
#include "transfer/message_host.h"
#include "transfer/pdf_converter.h"
#include "transfer/report_numbers.h"
#include "transfer/report_script.h"
#include "transfer/trace_log.h"

namespace veltrano::transfer {
namespace {

constexpr double kLetterheadRightMargin = 2551.5;  // 4.5 cm
constexpr double kPictureSize = 1701;              // 3 cm
constexpr double kPictureTop = 850;
// Serves as both width and height of the two letterhead address boxes; the right box is placed so
// its right edge meets the right margin.
constexpr int32_t kBoxWidth = 2500;

// The strict counterpart of ScriptIntOrZero: text that ParseScriptInt rejects stops the report
// instead of becoming 0. As the tests show, RunScript adds no line prefix to this error.
int32_t StrictInt(const std::string& text) {
  const std::optional<int32_t> value = ParseScriptInt(text);
  if (!value) throw ReportError("'" + codepage::ToUtf8(text, codepage::CodePage::kCp1252) + "' is not a valid integer value");
  return *value;
}

using Handler = std::function<void(TFormPrintToPDF&, PrintControl&, const std::string&)>;

}  // namespace

// Every text a script puts on the page or into a font name passes through here: Windows-1252 bytes
// go to UTF-8, then to a QString.
QString ScriptText(const std::string& bytes) {
  return QString::fromStdString(codepage::ToUtf8(bytes, codepage::CodePage::kCp1252));
}

TFormPrintToPDF::TFormPrintToPDF(const ReportLimits& limits)
    : limits_(limits), deadline_(limits.time), printer_(limits) {
  WriteTrace("TFormPrintToPDF::TFormPrintToPDF");
}

// Each report starts from a fresh deadline and a cleared control with the form's fixed margins,
// which the script may override. A conversion that hits the deadline gets a message naming the
// time limit; any other failure passes on the converter's own message.
void TFormPrintToPDF::PrintReport(int16_t, const std::string& script_path) {
  deadline_ = ReportDeadline(limits_.time);
  printer_.Clear();
  printer_.SetMarginHeader(100);
  printer_.SetMarginTop(3118.5);
  printer_.SetMarginLeft(850.5);
  printer_.SetMarginRight(567);
  RunScript(script_path);
  printer_.EndDoc();
  const std::filesystem::path pdf = PdfNameFor(script_path);
  const Status written = ConvertDocument(printer_.Document(), printer_.BlankPage(), pdf, deadline_);
  if (written.kind() == StatusKind::kTimedOut) {
    throw ReportError("Report script \"" + script_path + "\" ran longer than " +
                      std::to_string(limits_.time.count()) + " seconds while its PDF was written");
  }
  if (!written.ok()) throw ReportError(written.message());
}

// Open and read failures quote strerror(errno), so errno must still hold the reader's value. The
// deadline is checked between lines, after a line is read and before it runs, not during one.
// Limit errors from a line come back as ReportError prefixed with the line's location; other
// exceptions pass through unchanged.
void TFormPrintToPDF::RunScript(const std::string& script_path) {
  std::optional<ScriptReader> reader = ScriptReader::Open(script_path);
  if (!reader) {
    throw ReportError("Cannot open report script \"" + script_path + "\". " + std::strerror(errno));
  }
  // Kept across lines so RunOneLine starts the document only once.
  bool started = false;
  std::string line;
  for (;;) {
    const ScriptReader::Outcome outcome = reader->Next(line);
    if (outcome == ScriptReader::Outcome::kEnd) break;
    if (outcome == ScriptReader::Outcome::kTooLong) {
      throw ReportError("Line " + std::to_string(reader->line_number()) + " of report script \"" + script_path +
                        "\" is longer than " + std::to_string(kMaxScriptLine) + " characters");
    }
    if (outcome == ScriptReader::Outcome::kReadError) {
      throw ReportError("Cannot read report script \"" + script_path + "\". " + std::strerror(errno));
    }
    const std::string where = "Line " + std::to_string(reader->line_number()) + " of report script \"" + script_path + "\"";
    if (deadline_.Passed()) {
      throw ReportError(where + ": the report ran longer than " + std::to_string(limits_.time.count()) + " seconds");
    }
    try {
      RunOneLine(line, started);
    } catch (const ReportLimitError& error) {
      throw ReportError(where + ": " + error.what());
    }
  }
}

// The first line of any kind starts the document, even an unknown keyword or a line without a
// semicolon. Only an Orientation line applies its value first, so the page size follows it; a
// later Orientation line only sets the property and never reaches RunLine.
void TFormPrintToPDF::RunOneLine(const std::string& line, bool& started) {
  const ScriptLine parts = SplitScriptLine(line);
  if (!started && parts.keyword != "Orientation") {
    printer_.StartDoc();
    started = true;
  }
  if (parts.keyword == "Orientation") {
    printer_.SetOrientation(ScriptIntOrZero(parts.argument));
    if (!started) {
      printer_.StartDoc();
      started = true;
    }
    return;
  }
  RunLine(parts.keyword, parts.argument);
}

// The table is built on first use and looked up case-sensitively; an unknown keyword does nothing.
// Numeric arguments go through ScriptIntOrZero, so non-numbers become 0. The exceptions are
// FontSize, which uses StrictInt, and Bold, which is on only for the exact text "1".
void TFormPrintToPDF::RunLine(const std::string& keyword, const std::string& argument) {
  static const std::unordered_map<std::string_view, Handler> kKeywords = {
      {"Header",
       [](TFormPrintToPDF& form, PrintControl& p, const std::string& a) {
         // DrawHeader replaces the right margin with the letterhead's own, so the script's margin
         // is saved first and put back afterwards, rounded half to even.
         const int32_t right = RoundHalfEven(p.MarginRight());
         form.DrawHeader(a);
         p.SetMarginRight(right);
       }},
      {"Bold", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetFontBold(a == "1"); }},
      {"FontSize", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetFontSize(StrictInt(a)); }},
      {"Paragraph",
       [](TFormPrintToPDF&, PrintControl& p, const std::string& a) {
         // The indent comes from the byte length of the raw argument, escapes included. In the
         // test, page width 11906, left margin 850.5 and 3 characters give 4904.7093. It is reset
         // to 0 so it affects only this paragraph.
         p.SetIndentFirst(CentringIndent(p.PageWidth(), p.MarginLeft(), static_cast<int64_t>(a.size())));
         p.SetParagraph(ScriptText(UnescapeNewlines(a)));
         p.SetIndentFirst(0);
       }},
      {"Table",
       [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetTable(ScriptText(UnescapeNewlines(a))); }},
      {"TextAlign", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetTextAlign(ScriptIntOrZero(a)); }},
      {"CurrentX", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetCurrentX(ScriptIntOrZero(a)); }},
      {"CurrentY", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetCurrentY(ScriptIntOrZero(a)); }},
      {"Action", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetAction(ScriptIntOrZero(a)); }},
      {"FontName", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetFontName(ScriptText(a)); }},
      {"MarginBottom",
       [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetMarginBottom(ScriptIntOrZero(a)); }},
      {"MarginLeft", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetMarginLeft(ScriptIntOrZero(a)); }},
      {"MarginRight",
       [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetMarginRight(ScriptIntOrZero(a)); }},
      {"MarginTop", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetMarginTop(ScriptIntOrZero(a)); }},
      {"PageBorder", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetPageBorder(ScriptIntOrZero(a)); }},
      {"TableBorder",
       [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetTableBorder(ScriptIntOrZero(a)); }},
      {"StartTable", [](TFormPrintToPDF&, PrintControl& p, const std::string&) { p.StartTable(); }},
      {"AddTable",
       [](TFormPrintToPDF&, PrintControl& p, const std::string& a) {
         // Only the first three fields are used, and only the third, the body, has its newline
         // escapes expanded. A PrintControlError goes to the trace and the script goes on.
         const std::vector<std::string> f = TakeFields(a, 6);
         try {
           p.AddTable(ScriptText(f[0]), ScriptText(f[1]), ScriptText(UnescapeNewlines(f[2])));
         } catch (const PrintControlError& error) {
           WriteTrace(std::string("AddTable: ") + error.what());
         }
       }},
      {"EndTable", [](TFormPrintToPDF&, PrintControl& p, const std::string&) { p.EndTable(); }},
      {"TableCell",
       [](TFormPrintToPDF&, PrintControl& p, const std::string& a) {
         // All six fields are read leniently. A PrintControlError shows an OK box and the script
         // goes on.
         const std::vector<std::string> f = TakeFields(a, 6);
         try {
           p.SetTableCell(ScriptIntOrZero(f[0]), ScriptIntOrZero(f[1]), ScriptIntOrZero(f[2]), ScriptIntOrZero(f[3]),
                          ScriptIntOrZero(f[4]), ScriptIntOrZero(f[5]));
         } catch (const PrintControlError&) {
           ShowMessage("Print error", "Error set_table_cell ", kMbOk);
         }
       }},
      {"vsHeader", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetHeader(ScriptText(a)); }},
      {"vsFooter", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetFooter(ScriptText(a)); }},
      {"HdrFontName", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetHdrFontName(ScriptText(a)); }},
      {"HdrFontSize",
       [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetHdrFontSize(ScriptIntOrZero(a)); }},
      {"HdrFontBold",
       [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetHdrFontBold(ScriptIntOrZero(a) != 0); }},
      {"MarginHeader",
       [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetMarginHeader(ScriptIntOrZero(a)); }},
      {"MarginFooter",
       [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetMarginFooter(ScriptIntOrZero(a)); }},
      {"LineSpacing", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetLineSpacing(ScriptIntOrZero(a)); }},
      {"PushX", [](TFormPrintToPDF& f, PrintControl& p, const std::string&) { f.saved_x_ = RoundHalfEven(p.CurrentX()); }},
      {"PopX", [](TFormPrintToPDF& f, PrintControl& p, const std::string&) { p.SetCurrentX(f.saved_x_); }},
      {"PushY", [](TFormPrintToPDF& f, PrintControl& p, const std::string&) { f.saved_y_ = RoundHalfEven(p.CurrentY()); }},
      {"PopY", [](TFormPrintToPDF& f, PrintControl& p, const std::string&) { p.SetCurrentY(f.saved_y_); }},
      {"X1", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetX1(ScriptIntOrZero(a)); }},
      {"X2", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetX2(ScriptIntOrZero(a)); }},
      {"Y1", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetY1(ScriptIntOrZero(a)); }},
      {"Y2", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetY2(ScriptIntOrZero(a)); }},
      {"Draw", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetDraw(ScriptIntOrZero(a)); }},
      {"BrushColor",
       [](TFormPrintToPDF&, PrintControl& p, const std::string& a) {
         p.SetBrushColor(static_cast<ColorRef>(ScriptIntOrZero(a)));
       }},
      {"PenStyle", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetPenStyle(ScriptIntOrZero(a)); }},
      {"PenColor",
       [](TFormPrintToPDF&, PrintControl& p, const std::string& a) {
         p.SetPenColor(static_cast<ColorRef>(ScriptIntOrZero(a)));
       }},
      {"PenWidth", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetPenWidth(ScriptIntOrZero(a)); }},
      {"BrushStyle", [](TFormPrintToPDF&, PrintControl& p, const std::string& a) { p.SetBrushStyle(ScriptIntOrZero(a)); }},
  };
  const auto found = kKeywords.find(keyword);
  if (found != kKeywords.end()) found->second(*this, printer_, argument);
}

// A file already asked for returns its cached result, including a null one for a failed load, so
// that file is read and traced only once per form. The load gets only the time left before the
// deadline. A loaded picture's size is added to the running total first; if the total passes the
// limit, the error is thrown and this picture is not cached.
std::shared_ptr<const ReportPicture> TFormPrintToPDF::Picture(const std::string& file) {
  const auto known = pictures_.find(file);
  if (known != pictures_.end()) return known->second;
  Result<std::shared_ptr<const ReportPicture>> loaded =
      ReportPicture::Load(codepage::ToUtf8(file, codepage::CodePage::kCp1252), deadline_.Left());
  // A letterhead without its picture is better than no report: the rest of
  // the page is drawn and the reason goes to the trace log.
  if (!loaded.ok()) WriteTrace("TFormPrintToPDF::DrawHeader " + loaded.status().message());
  std::shared_ptr<const ReportPicture> picture = loaded.ok() ? *loaded : nullptr;
  if (picture) {
    picture_bytes_ += picture->bytes();
    if (picture_bytes_ > limits_.picture_bytes) {
      throw ReportLimitError("the report's pictures take more than " + std::to_string(limits_.picture_bytes) +
                             " bytes");
    }
  }
  pictures_.emplace(file, picture);
  return picture;
}

void TFormPrintToPDF::DrawHeader(const std::string& argument) {
  // The test shows that without a final ';' the eighth field comes out empty. Index 4 is the
  // picture file; each text field gets a newline so that joined fields stack as lines in their
  // box.
  std::vector<std::string> f = TakeFields(argument, 8);
  for (size_t i : {0, 1, 2, 3, 5, 6, 7}) f[i] += '\n';
  std::shared_ptr<const ReportPicture> picture = Picture(f[4]);
  // This is the script's right margin, read before it is replaced, and the picture's right edge
  // sits on it. With page width 11906 and margin 567, x = trunc(11906 − (1701 + 567)) = 9638.
  const int32_t r0 = RoundHalfEven(printer_.MarginRight());
  printer_.SetMarginRight(kLetterheadRightMargin);
  if (picture) {
    printer_.DrawPicture(picture, std::trunc(printer_.PageWidth() - (kPictureSize + r0)), kPictureTop, kPictureSize,
                         kPictureSize);
  }
  // A left margin of 850.5 rounds half to even to 850, the x of both left boxes.
  const auto left = static_cast<int16_t>(RoundHalfEven(printer_.MarginLeft()));
  printer_.SetTextAlign(kAlignLeft);
  printer_.SetFontBold(true);
  printer_.TextBox(ScriptText(f[0]), left, 750, kBoxWidth, 300);
  printer_.SetFontBold(false);
  printer_.TextBox(ScriptText(f[1] + f[2] + f[3]), left, 1050, kBoxWidth, kBoxWidth);
  // This uses the replaced margin: 2551.5 rounds to 2552, so on an 11906-wide page the right box
  // starts at 11906 − 2552 − 2500 = 6854. The header leaves alignment centred and bold off.
  const auto x3 = static_cast<int16_t>(static_cast<int32_t>(std::trunc(printer_.PageWidth())) -
                                       RoundHalfEven(printer_.MarginRight()) - kBoxWidth);
  printer_.SetTextAlign(kAlignCentre);
  printer_.TextBox(ScriptText(f[5] + f[6] + f[7]), x3, 1050, kBoxWidth, kBoxWidth);
}

}  // namespace veltrano::transfer
