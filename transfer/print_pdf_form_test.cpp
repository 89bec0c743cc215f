// The report-script interpreter against the page model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "transfer/print_pdf_form.h"
#include "transfer/report_fixtures.h"
#include "transfer/report_script.h"
#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh program folder and form; SetUp makes sure a GUI application object exists
// before the test body.
class ReportScriptRun : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }

  // Runs `script` through PrintReport (margins of the report form first).
  void Report(const std::string& script) {
    // Goes through PrintReport, so the control is cleared, the margins are set, the deadline
    // restarts and rapport.pdf is written beside the script.
    WriteWholeFile(folder_ / "rapport.txt", script);
    form_.PrintReport(1, (folder_ / "rapport.txt").string());
  }
  // Runs `script` on the control as it stands, without ending the document.
  void Run(const std::string& script) {
    // Calls RunScript directly: nothing is cleared and the document is neither ended nor
    // converted, so repeated calls add to the same pages.
    WriteWholeFile(folder_ / "part.txt", script);
    form_.RunScript((folder_ / "part.txt").string());
  }
  PrintControl& printer() { return form_.printer(); }
  // Returns the first text item whose text matches exactly, or null when there is no such item or
  // page.
  const PageItem* Text(const QString& text, size_t page = 0) {
    const auto& pages = printer().Document().pages;
    if (page >= pages.size()) return nullptr;
    for (const PageItem& item : pages[page].items) {
      if (item.kind == ItemKind::kText && item.text == text) return &item;
    }
    return nullptr;
  }
  // Looks at page 0 only; pages.at throws when the document has no page.
  std::vector<const PageItem*> Pictures() {
    std::vector<const PageItem*> found;
    for (const PageItem& item : printer().Document().pages.at(0).items) {
      if (item.kind == ItemKind::kPicture) found.push_back(&item);
    }
    return found;
  }

  TestProgramFolder folder_;
  TFormPrintToPDF form_;
};

TEST_F(ReportScriptRun, CreationIsTraced) {
  const auto trace = folder_.TraceTexts();
  // The trace line comes from the fixture building form_, before the test body runs.
  EXPECT_NE(std::find(trace.begin(), trace.end(), "TFormPrintToPDF::TFormPrintToPDF"), trace.end());
}

TEST_F(ReportScriptRun, ParagraphIsCentredByItsEstimatedWidth) {
  Report("Paragraph;Abc\n");
  const PageItem* abc = Text(QStringLiteral("Abc"));
  ASSERT_NE(abc, nullptr);
  // Left margin 850.5 + IndentFirst 4904.7093 (page width 11906, 3 characters).
  EXPECT_NEAR(abc->x, 850.5 + 4904.7093, 1e-6);
  EXPECT_EQ(printer().IndentFirst(), 0);
  EXPECT_TRUE(fs::exists(folder_ / "rapport.pdf"));
}

TEST_F(ReportScriptRun, BoldOnlyForExactlyOne) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"1", true}, {"0", false}, {" 1", false}, {"yes", false}, {"", false}, {"1 ", false}};
  for (const auto& [argument, bold] : cases) {
    // Bold is switched on first, so a false result can only come from the argument under test.
    Run("Bold;1\nBold;" + argument + "\n");
    EXPECT_EQ(printer().Font().bold, bold) << "\"" << argument << "\"";
  }
}

TEST_F(ReportScriptRun, OrientationBeforeTheDocumentAndKeywordsInOtherCase) {
  // The lowercase "bold" is ignored. The first Orientation sets the page size before StartDoc, and
  // the second changes only the property.
  Run("Orientation;1\nbold;1\nOrientation;0\nParagraph;x\n");
  ASSERT_FALSE(printer().Document().pages.empty());
  EXPECT_EQ(printer().Document().pages[0].width, 16838) << "the first Orientation line came before StartDoc";
  EXPECT_EQ(printer().Orientation(), 0) << "the later one only set the property";
  EXPECT_FALSE(printer().Font().bold) << "keywords are case-sensitive";
}

TEST_F(ReportScriptRun, EveryLineButOrientationStartsTheDocument) {
  // None of these is a known keyword, yet each still starts the document.
  for (const std::string first : {"no semicolon at all", "Unknown;5", "bold;1", ";"}) {
    printer().Clear();
    Run(first + "\n");
    EXPECT_TRUE(printer().started()) << first;
  }
  printer().Clear();
  Run("Orientation;1\n");
  EXPECT_TRUE(printer().started());
}

TEST_F(ReportScriptRun, IntegersLenientStrictAndMarginsRoundTrip) {
  // Lenient keywords turn "abc" into 0 and keep negative values. HdrFontBold is on for any nonzero
  // value, and FontName keeps backslash-n as two characters.
  Run("MarginLeft;abc\nMarginTop;2000\nMarginBottom;500\nMarginRight;-3\nMarginHeader;7\nMarginFooter;8\n"
      "LineSpacing;150\nTextAlign;2\nPageBorder;3\nTableBorder;1\nHdrFontSize;14\nHdrFontBold;5\nHdrFontName;Arial\n"
      "FontName;Courier\\nNew\nFontSize;12\n");
  EXPECT_EQ(printer().MarginLeft(), 0);
  EXPECT_EQ(printer().MarginTop(), 2000);
  EXPECT_EQ(printer().MarginBottom(), 500);
  EXPECT_EQ(printer().MarginRight(), -3);
  EXPECT_EQ(printer().MarginHeader(), 7);
  EXPECT_EQ(printer().MarginFooter(), 8);
  EXPECT_EQ(printer().LineSpacing(), 150);
  EXPECT_EQ(printer().TextAlign(), 2);
  EXPECT_EQ(printer().PageBorder(), 3);
  EXPECT_EQ(printer().TableBorder(), 1);
  EXPECT_EQ(printer().HeaderFont().size_pt, 14);
  EXPECT_TRUE(printer().HeaderFont().bold);
  EXPECT_EQ(printer().HeaderFont().family, QStringLiteral("Arial"));
  EXPECT_EQ(printer().Font().family, QStringLiteral("Courier\\nNew")) << "no escapes in FontName";
  EXPECT_EQ(printer().Font().size_pt, 12);

  try {
    // FontSize is strict, and its error arrives without a line prefix.
    Run("FontSize;abc\n");
    FAIL() << "no conversion error";
  } catch (const ReportError& error) {
    EXPECT_STREQ(error.what(), "'abc' is not a valid integer value");
  }
}

TEST_F(ReportScriptRun, AFailingReportWritesNoPdf) {
  // Each script must stop before conversion: a strict error mid-script, a FontSize of 0, and a
  // line over kMaxScriptLine. The PDF is removed first so a file from an earlier case cannot pass
  // the check.
  const std::vector<std::string> scripts = {"Paragraph;before\nFontSize;abc\nParagraph;after\n", "FontSize;0\n",
                                           "Bold;1\n" + std::string(kMaxScriptLine + 5, 'x') + "\nParagraph;after\n"};
  for (const std::string& script : scripts) {
    fs::remove(folder_ / "rapport.pdf");
    EXPECT_ANY_THROW(Report(script));
    EXPECT_FALSE(fs::exists(folder_ / "rapport.pdf"));
  }
  try {
    // The overlong second line must be reported with its number.
    Report("Bold;1\n" + std::string(kMaxScriptLine + 1, 'x') + "\n");
  } catch (const ReportError& error) {
    EXPECT_NE(std::string(error.what()).find("Line 2 "), std::string::npos) << error.what();
  }
  // A missing script fails when it is opened, and no PDF appears for it.
  EXPECT_THROW(form_.PrintReport(1, (folder_ / "missing.txt").string()), ReportError);
  EXPECT_FALSE(fs::exists(folder_ / "missing.pdf"));
}

TEST_F(ReportScriptRun, HeaderDrawsTheLetterhead) {
  WriteBitmap(folder_ / "logo.bmp", Qt::red);
  const std::string logo = (folder_ / "logo.bmp").string();
  Report("Header;Farm;Street 1;1234 Town;Denmark;" + logo + ";Herd 77;CHR 9;Phone 5;\nParagraph;Body\n");
  const auto pictures = Pictures();
  ASSERT_EQ(pictures.size(), 1u);
  // The picture's right edge sits on the 567 right margin the form set.
  EXPECT_EQ(pictures[0]->x, 11906 - (1701 + 567));
  EXPECT_EQ(pictures[0]->y, 850);
  EXPECT_EQ(pictures[0]->w, 1701);
  EXPECT_EQ(pictures[0]->h, 1701);
  const PageItem* farm = Text(QStringLiteral("Farm"));
  ASSERT_NE(farm, nullptr);
  EXPECT_EQ(farm->x, 850) << "the left margin 850.5 read back as 850";
  EXPECT_TRUE(printer().Document().text_styles[farm->style].font.bold);
  EXPECT_NE(Text(QStringLiteral("Street 1")), nullptr);
  EXPECT_NE(Text(QStringLiteral("Denmark")), nullptr);
  const PageItem* herd = Text(QStringLiteral("Herd 77"));
  ASSERT_NE(herd, nullptr);
  // Centred in the box at 11906 - 2552 - 2500 = 6854, 2500 wide.
  EXPECT_GT(herd->x, 6854);
  EXPECT_LT(herd->x, 6854 + 1250);
  EXPECT_NE(Text(QStringLiteral("Phone 5")), nullptr);
  // After the header the script's right margin is back, and the letterhead's closing alignment and
  // bold state remain.
  EXPECT_EQ(printer().MarginRight(), 567);
  EXPECT_EQ(printer().TextAlign(), 2);
  EXPECT_FALSE(printer().Font().bold);
}

TEST_F(ReportScriptRun, HeaderFieldsAndAMissingPicture) {
  WriteBitmap(folder_ / "logo.bmp", Qt::red);
  const std::string logo = (folder_ / "logo.bmp").string();
  Run("Header;F;a;b;c;" + logo + ";d;e;last\n");
  EXPECT_NE(Text(QStringLiteral("e")), nullptr);
  // The line has no final ';', so the eighth field is empty and "last" never appears.
  EXPECT_EQ(Text(QStringLiteral("last")), nullptr) << "without its final \";\" field 8 is empty";

  printer().Clear();
  // An empty picture field fails to load. The failure is traced, and both the letterhead and the
  // next paragraph are still drawn.
  Run("Header;Farm;a;b;c;;d;e;f;\nParagraph;still drawn\n");
  EXPECT_TRUE(Pictures().empty());
  EXPECT_NE(Text(QStringLiteral("Farm")), nullptr);
  EXPECT_NE(Text(QStringLiteral("still drawn")), nullptr);
  const auto trace = folder_.TraceTexts();
  EXPECT_NE(std::find_if(trace.begin(), trace.end(),
                         [](const std::string& t) { return t.rfind("TFormPrintToPDF::DrawHeader no picture", 0) == 0; }),
            trace.end());
}

TEST_F(ReportScriptRun, PushAndPopKeepOneValueEach) {
  // PopX with nothing pushed restores the initial 0.
  Run("PopX;\n");
  EXPECT_EQ(printer().CurrentX(), 0);
  // The second PushX overwrites the first, so PopX restores 2000, not 1000; the Y pair has its own
  // slot.
  Run("CurrentX;1000\nPushX;\nCurrentX;2000\nPushX;\nCurrentX;3000\nPopX;\nCurrentY;4000\nPushY;\nCurrentY;5\nPopY;\n");
  EXPECT_EQ(printer().CurrentX(), 2000);
  EXPECT_EQ(printer().CurrentY(), 4000);
  printer().Clear();
  printer().SetMarginLeft(850.5);
  // The current x follows the 850.5 left margin, and PushX stores it rounded half to even.
  Run("PushX;\nCurrentX;9\nPopX;\n");
  EXPECT_EQ(printer().CurrentX(), 850) << "read back as a whole number, halves to even";
}

TEST_F(ReportScriptRun, LineBreakEscapesOnlyWhereTheyApply) {
  // vsHeader and vsFooter keep "\n" literally. Paragraph, Table and the AddTable body turn it into
  // line breaks, while the AddTable header does not.
  Run("vsHeader;a\\nb\nvsFooter;c\\nd\nParagraph;one\\ntwo\nTable;<2000;Head\\nLine;r1\nAddTable;<2000;H\\n;x\\ny;;;;\n");
  EXPECT_EQ(printer().Header(), QStringLiteral("a\\nb"));
  EXPECT_EQ(printer().Footer(), QStringLiteral("c\\nd"));
  EXPECT_NE(Text(QStringLiteral("one")), nullptr);
  EXPECT_NE(Text(QStringLiteral("two")), nullptr);
  EXPECT_NE(Text(QStringLiteral("Head")), nullptr);
  EXPECT_NE(Text(QStringLiteral("Line")), nullptr);
  EXPECT_NE(Text(QStringLiteral("x")), nullptr);
  EXPECT_NE(Text(QStringLiteral("y")), nullptr);
  EXPECT_NE(Text(QStringLiteral("H\\n")), nullptr) << "no escapes in the AddTable header";
}

TEST_F(ReportScriptRun, TableCellErrorsShowABoxAndTheScriptGoesOn) {
  RecordingMessageHost boxes;
  // Exactly one TableCell failure gives the single box. Whatever the AddTable line raises goes
  // only to the trace, and the last paragraph is still drawn.
  Run("StartTable;\nAddTable;<2000|<2000;A|B;1|2;;;;\nTableCell;3;1;1;1;2;1;\nTableCell;42;1;1;1;1;1;\nEndTable;\n"
      "AddTable;<zz;H;b;;;;\nParagraph;after\n");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Print error");
  EXPECT_EQ(boxes.boxes[0].caption, "Error set_table_cell ");
  EXPECT_EQ(boxes.boxes[0].flags, kMbOk);
  const PageItem* one = Text(QStringLiteral("1"));
  ASSERT_NE(one, nullptr);
  EXPECT_TRUE(printer().Document().text_styles[one->style].font.bold);
  EXPECT_NE(Text(QStringLiteral("after")), nullptr);
}

TEST_F(ReportScriptRun, TextsAreWindowsAnsi) {
  // Raw 8-bit bytes must come out as the expected Unicode text through Windows-1252 conversion.
  Run("Paragraph;\xE6\xF8\xE5 \xC6\xD8\xC5\n");
  EXPECT_NE(Text(QStringLiteral("æøå ÆØÅ")), nullptr);
}

}  // namespace
}  // namespace veltrano::transfer
