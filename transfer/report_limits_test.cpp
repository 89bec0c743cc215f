// What one report may cost: each limit stops the report with an error that
// names the line that went past it, and no PDF is written.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "transfer/pdf_converter.h"
#include "transfer/print_pdf_form.h"
#include "transfer/report_fixtures.h"
#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

namespace fs = std::filesystem;

// The error of a report that must fail; empty when it did not.
std::string ReportFailure(const TestProgramFolder& folder, const std::string& script, const ReportLimits& limits = {}) {
  EnsureGuiApp();
  WriteWholeFile(folder / "rapport.txt", script);
  try {
    TFormPrintToPDF form(limits);
    form.PrintReport(1, (folder / "rapport.txt").string());
  } catch (const ReportError& error) {
    EXPECT_FALSE(fs::exists(folder / "rapport.pdf"));
    return error.what();
  }
  return {};
}

std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// 16 KB of script once asked for 64 million cell formats (2.5 GB).
TEST(ReportLimitsTest, ATableOfTooManyCellsIsRefusedByItsLine) {
  TestProgramFolder folder;
  const std::string wide_and_long = Repeat("|", 8000) + ";h;" + Repeat("\\n", 8000);
  for (const std::string& line : {"Table;" + wide_and_long, "AddTable;" + wide_and_long + ";;;"}) {
    const std::string error = ReportFailure(folder, "Paragraph;Hold 1\n" + line + "\nParagraph;after\n");
    EXPECT_NE(error.find("Line 2 of report script"), std::string::npos) << error;
    EXPECT_NE(error.find("the table has more than 500000 cells"), std::string::npos) << error;
  }
  // Rows gathered between StartTable and EndTable count together.
  ReportLimits limits;
  limits.table_cells = 10;
  const std::string error = ReportFailure(
      folder, "StartTable;\nAddTable;<|<;a|b;1|2\\n3|4;;;\nAddTable;;;5|6\\n7|8\\n9|10;;;\nEndTable;\n", limits);
  EXPECT_NE(error.find("Line 3 of report script"), std::string::npos) << error;
  EXPECT_NE(error.find("more than 10 cells"), std::string::npos) << error;
}

TEST(ReportLimitsTest, EachLimitStopsTheReportAtTheLineThatPassesIt) {
  TestProgramFolder folder;
  WriteBitmap(folder / "logo.bmp", Qt::red);
  struct Case {
    std::function<void(ReportLimits&)> set;
    std::string script;
    std::string line;
    std::string says;
  };
  const Case cases[] = {
      {[](ReportLimits& l) { l.pages = 2; }, "Paragraph;a\nAction;4\nAction;4\n", "Line 3 ", "more than 2 pages"},
      {[](ReportLimits& l) { l.items = 3; }, "Paragraph;a\nParagraph;b\nParagraph;c\nParagraph;d\n", "Line 4 ",
       "the report draws more than 3 items"},
      {[](ReportLimits& l) { l.text_chars = 10; }, "Paragraph;abcdef\nParagraph;ghijkl\n", "Line 2 ",
       "more than 10 characters"},
      {[](ReportLimits& l) { l.fonts = 2; }, "Paragraph;a\nFontSize;11\nParagraph;b\nFontSize;12\nParagraph;c\n",
       "Line 5 ", "more than 2 fonts"},
      {[](ReportLimits& l) { l.picture_bytes = 100; }, "Header;Farm;;;;" + (folder / "logo.bmp").string() + ";;;;\n",
       "Line 1 ", "pictures take more than 100 bytes"},
      {[](ReportLimits& l) { l.time = std::chrono::seconds(0); }, "Paragraph;a\n", "Line 1 ",
       "ran longer than 0 seconds"},
  };
  for (const Case& c : cases) {
    ReportLimits limits;
    c.set(limits);
    const std::string error = ReportFailure(folder, c.script, limits);
    EXPECT_EQ(error.rfind(c.line + "of report script", 0), 0u) << c.script << " gave: " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.script << " gave: " << error;
  }
  // Within the limits the same scripts make their PDFs.
  EXPECT_EQ(ReportFailure(folder, "Paragraph;a\nFontSize;11\nParagraph;b\nAction;4\nParagraph;c\n"), "");
}

int ImagesIn(const std::filesystem::path& pdf) {
  const std::string text = ReadWholeFile(pdf);
  int count = 0;
  for (size_t at = text.find("/Subtype /Image"); at != std::string::npos; at = text.find("/Subtype /Image", at + 1)) {
    ++count;
  }
  return count;
}

// 2,000 letterheads on one page, each drawing a 400 KB metafile, ran 29 s
// under a 5 s limit and took 756 MB: the drawing was written again on every
// draw. Its raster is written once, whatever the number of draws.
TEST(ReportLimitsTest, ManyDrawsOfOnePictureOnAPageWriteItOnce) {
  TestProgramFolder folder;
  WriteBytes(folder / "logo.emf", LongPolylineEmf(1'000));
  const std::string letterhead = "Header;Farm;;;;" + (folder / "logo.emf").string() + ";;;;\n";
  ASSERT_EQ(ReportFailure(folder, letterhead), "");
  const int once = ImagesIn(folder / "rapport.pdf");
  EXPECT_GE(once, 1);
  ASSERT_EQ(ReportFailure(folder, Repeat(letterhead, 2000)), "");
  EXPECT_EQ(ImagesIn(folder / "rapport.pdf"), once);
}

// A clock that moves one second on at every look.
class SteppingClock : public Clock {
 public:
  LocalTime Now() const override { return {}; }
  uint64_t TickMs() const override { return tick_ms_ += 1000; }

 private:
  mutable uint64_t tick_ms_ = 0;
};

// The time limit was looked at only between pages, so one page of many slow
// drawings ran far past it.
TEST(ReportLimitsTest, TheTimeLimitHoldsWhileAPageIsPainted) {
  EnsureGuiApp();
  TestProgramFolder folder;
  SteppingClock clock;
  const ScopedClockOverride guard(&clock);
  ReportLimits limits;
  limits.time = std::chrono::seconds(20);
  // One script line, one page of 40 cells: the script ends well within 20
  // looks at the clock, the page's items do not.
  const std::string error = ReportFailure(folder, "Table;<|<|<|<;a|b|c|d;" + Repeat("1|2|3|4;", 9) + "\n", limits);
  EXPECT_EQ(error, "Report script \"" + (folder / "rapport.txt").string() +
                       "\" ran longer than 20 seconds while its PDF was written");
}

TEST(ReportLimitsTest, APdfNotWrittenInTimeIsNotWritten) {
  EnsureGuiApp();
  TestProgramFolder folder;
  PrintControl control;
  control.SetParagraph(QStringLiteral("one"));
  control.NewPage();
  control.SetParagraph(QStringLiteral("two"));
  control.EndDoc();
  const Status written = ConvertDocument(control.Document(), control.BlankPage(), folder / "late.pdf",
                                         ReportDeadline(std::chrono::milliseconds(0)));
  EXPECT_EQ(written.kind(), StatusKind::kTimedOut);
  EXPECT_FALSE(fs::exists(folder / "late.pdf"));
}

}  // namespace
}  // namespace veltrano::transfer
