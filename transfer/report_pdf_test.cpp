// Report scripts all the way to PDF files, checked with qpdf and poppler's
// tools; the pages are also rendered to PNG in the test output folder for a
// person to look at.
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/codepage/codepage.h"
#include "platform/process/process.h"
#include "testing/support/temp_dir.h"
#include "transfer/print_pdf_form.h"
#include "transfer/report_fixtures.h"
#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// Runs a command with 120 s to finish and returns its exit code. It returns -1 when it could not
// start, which it also records as a test failure, and -1 for any outcome other than a normal exit.
int Tool(const std::vector<std::string>& argv) {
  auto run = process::Run(argv, seconds(120));
  if (!run.ok()) {
    ADD_FAILURE() << argv[0] << ": " << run.status().ToString();
    return -1;
  }
  return run->outcome == process::Outcome::kExited ? run->exit_code : -1;
}

std::string PdfText(const fs::path& pdf) {
  // The text goes beside the PDF with the extension .text. The -layout option keeps table columns
  // on their lines, so cell texts stay whole.
  const fs::path text = fs::path(pdf).replace_extension(".text");
  EXPECT_EQ(Tool({"pdftotext", "-layout", pdf.string(), text.string()}), 0);
  return ReadWholeFile(text);
}

int PageCount(const fs::path& pdf) {
  process::StartOptions options;
  options.capture_stdout = true;
  // qpdf prints the page count alone on one line, and that first line of stdout is the result. It
  // gives -1 when the child cannot start or the line cannot be read.
  auto child = process::ChildProcess::Start({"qpdf", "--show-npages", pdf.string()}, options);
  if (!child.ok()) return -1;
  auto line = child->ReadStdoutLine(std::chrono::seconds(60));
  child->Wait(seconds(60));
  return line.ok() ? std::stoi(*line) : -1;
}

// Renders every page to <output>/<name>-<n>.png at `dpi`.
void Render(const fs::path& pdf, const std::string& name, int dpi) {
  const fs::path prefix = testsupport::TestOutputDir() / name;
  // pdftoppm names each page <prefix>-<n>.png, which the tests read back, for example
  // every-keyword-1.png.
  EXPECT_EQ(Tool({"pdftoppm", "-png", "-r", std::to_string(dpi), pdf.string(), prefix.string()}), 0);
}

// A report that uses every keyword of the language.
std::string EveryKeywordScript(const std::string& logo) {
  // Holds Danish text with letters outside ASCII. The test writes it in code page 1252, and the
  // expected PDF text is then matched as UTF-8.
  return "Orientation;0\n"
         "Header;Hedegaard Svin;Markvej 12;7100 Vejle;Danmark;" + logo + ";Besætning 4711;CHR 12345;Tlf 75 11 22 33;\n"
         "vsHeader;Veltrano||Side %d\n"
         "vsFooter;|Udskrevet af VeltFTP|\n"
         "HdrFontName;Times New Roman\n"
         "HdrFontSize;9\n"
         "HdrFontBold;1\n"
         "MarginHeader;300\n"
         "MarginFooter;500\n"
         "MarginBottom;1134\n"
         "MarginTop;3300\n"
         "FontName;Times New Roman\n"
         "FontSize;16\n"
         "Bold;1\n"
         "Paragraph;Faringsrapport\n"
         "Bold;0\n"
         "FontSize;10\n"
         "LineSpacing;120\n"
         "TextAlign;0\n"
         "CurrentY;4300\n"
         "CurrentX;1200\n"
         "PushX;\n"
         "PushY;\n"
         "Paragraph;Søer faret i perioden\\nuge 10 til uge 14\n"
         "PopY;\n"
         "PopX;\n"
         "CurrentX;-2800\n"
         "Paragraph;ved siden af\n"
         "CurrentY;5400\n"
         "TableBorder;5\n"
         "StartTable;\n"
         "AddTable;<1500|>1500|>1500|^3000;So|Levende|Døde|Bemærkning;101|12|1|\\n102|14|0|god\\n103|9|2|tjek;;;;\n"
         "TableCell;1;0;1;0;4;12632256;\n"
         "TableCell;3;0;1;0;4;1;\n"
         "EndTable;\n"
         "Table;<2cm|<3cm;Uge|Antal;10|4;11|6;12|5\n"
         "MarginLeft;1134\n"
         "MarginRight;1134\n"
         "TextAlign;3\n"
         "Paragraph;Denne rapport er lavet af en rapportfil. Teksten er sat lige i begge margener, så den fylder hele linjen ud fra venstre til højre margen, undtagen den sidste linje.\n"
         "PenColor;255\n"
         "PenWidth;30\n"
         "PenStyle;0\n"
         "BrushColor;65280\n"
         "BrushStyle;0\n"
         "X1;1134\n"
         "Y1;12000\n"
         "X2;4000\n"
         "Y2;13000\n"
         "Draw;2\n"
         "BrushStyle;6\n"
         "X1;4500\n"
         "X2;7500\n"
         "Draw;3\n"
         "PenStyle;1\n"
         "Y1;13500\n"
         "Y2;13500\n"
         "X1;1134\n"
         "X2;10772\n"
         "Draw;1\n"
         "PageBorder;2\n"
         "Action;4\n"
         "TextAlign;2\n"
         "Paragraph;Side to\n";
}

// Each test gets the GUI application that fonts and images need, and a folder of its own.
class ReportPdf : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }
  TestProgramFolder folder_;
};

TEST_F(ReportPdf, EveryKeywordMakesAValidPdfBesideTheScript) {
  WriteBitmap(folder_ / "logo.bmp", QColor(200, 30, 30));
  const fs::path script = folder_ / "rapport.txt";
  // Converts from UTF-8 to code page 1252, so æ and ø are one byte each in the script file.
  WriteWholeFile(script, codepage::FromUtf8(EveryKeywordScript((folder_ / "logo.bmp").string()), codepage::CodePage::kCp1252));
  TFormPrintToPDF form;
  form.PrintReport(1, script.string());
  const fs::path pdf = folder_ / "rapport.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(Tool({"qpdf", "--check", pdf.string()}), 0);
  // Action;4 starts the second page.
  EXPECT_EQ(PageCount(pdf), 2);
  const std::string text = PdfText(pdf);
  // "Side 1" and "Side 2" come from the %d of vsHeader, filled with each page's number.
  for (const char* expected : {"Hedegaard Svin", "Markvej 12", "Besætning 4711", "Tlf 75 11 22 33", "Faringsrapport",
                               "uge 10 til uge 14", "ved siden af", "Bemærkning", "Levende", "tjek", "Uge", "Antal",
                               "Side 1", "Side 2", "Udskrevet af VeltFTP", "Side to"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  Render(pdf, "every-keyword", 72);
  const QImage first(QString::fromStdString((testsupport::TestOutputDir() / "every-keyword-1.png").string()));
  ASSERT_FALSE(first.isNull());
  // The letterhead picture: 9638..11339 x 850..2551 twips, 20 twips a pixel at 72 dpi.
  const QColor logo = first.pixelColor(524, 85);
  EXPECT_GT(logo.red(), 150);
  EXPECT_LT(logo.green(), 90);
  // The green rectangle of Draw;2 at 1134..4000 x 12000..13000 twips.
  const QColor box = first.pixelColor(130, 625);
  EXPECT_GT(box.green(), 150);
  EXPECT_LT(box.red(), 90);
}

TEST_F(ReportPdf, EveryPictureKindIsDrawn) {
  WriteBitmap(folder_ / "p.bmp", QColor(0, 0, 220));
  WriteIcon(folder_ / "p.ico", QColor(0, 0, 220));
  // With red in the low byte, 0xDC0000 is blue 220, the same colour as the bitmap and the icon.
  WriteBytes(folder_ / "p.wmf", SquareWmf(0xDC0000));  // blue as 0x00BBGGRR
  WriteBytes(folder_ / "p.emf", SquareEmf(0xDC0000));
  for (const char* name : {"p.bmp", "p.ico", "p.wmf", "p.emf"}) {
    SCOPED_TRACE(name);
    auto picture = ReportPicture::Load(folder_ / name);
    ASSERT_TRUE(picture.ok()) << picture.status().ToString();
    // Bitmaps keep their pixels; metafiles are drawn at print resolution.
    const int side = std::string(name).find("mf") != std::string::npos ? kDrawingRasterSide : 16;
    EXPECT_EQ((*picture)->width(), side);
    EXPECT_EQ((*picture)->height(), side);
    const QColor middle = DrawnMiddle(**picture);
    EXPECT_GT(middle.blue(), 150) << middle.name().toStdString();
    EXPECT_LT(middle.red(), 90) << middle.name().toStdString();

    const fs::path script = folder_ / (std::string(name) + ".txt");
    // The fifth Header field is the picture path. The PDF is written as p.bmp.pdf, the script's
    // name with its extension replaced.
    WriteWholeFile(script, "Header;Farm;;;;" + (folder_ / name).string() + ";;;;\n");
    TFormPrintToPDF form;
    form.PrintReport(1, script.string());
    EXPECT_EQ(Tool({"qpdf", "--check", (folder_ / (std::string(name) + ".pdf")).string()}), 0);
    Render(folder_ / (std::string(name) + ".pdf"), std::string("picture-") + name, 36);
  }
}

// Letterheads are drawn from the pixels the converter hands back: every
// kind, on every page of a long report, written into the PDF once, and a
// metafile sharp enough to print (600 dots per inch at its 3 cm).
TEST_F(ReportPdf, SoundLetterheadsPrintOnEveryPageOfALongReport) {
  WriteBitmap(folder_ / "logo.bmp", QColor(0, 0, 220));
  WriteIcon(folder_ / "logo.ico", QColor(0, 0, 220));
  WriteBytes(folder_ / "logo.wmf", SquareWmf(0xDC0000));
  WriteBytes(folder_ / "text.emf", TextEmf(QStringLiteral("Hedegaard Svin")));
  // A 300 x 300 PNG and a 16 x 16 JPEG, each carried undecoded in one EMR_STRETCHDIBITS record.
  WriteBytes(folder_ / "png.emf", BitmapCarryingEmf(SolidPng(300, 300), EmbeddedKind::kPng, 300, 300, 1));
  WriteBytes(folder_ / "jpeg.emf", BitmapCarryingEmf(SmallJpeg(), EmbeddedKind::kJpeg, 16, 16, 1));
  constexpr int kPages = 40;
  for (const char* name : {"logo.bmp", "logo.ico", "logo.wmf", "text.emf", "png.emf", "jpeg.emf"}) {
    SCOPED_TRACE(name);
    const std::string header = "Header;Farm;Street;Town;DK;" + (folder_ / name).string() + ";Herd;CHR;Phone;\n";
    std::string script;
    for (int page = 0; page < kPages; ++page) {
      // Action;4 between pages gives 40 pages, each repeating the same Header line.
      script += (page > 0 ? "Action;4\n" : "") + header + "Paragraph;Side " + std::to_string(page + 1) + "\n";
    }
    const fs::path txt = folder_ / (std::string(name) + ".txt");
    WriteWholeFile(txt, script);
    // A one-page script with the same header gives the image count to compare against.
    WriteWholeFile(folder_ / "one.txt", header);
    TFormPrintToPDF form;
    form.PrintReport(1, txt.string());
    form.PrintReport(1, (folder_ / "one.txt").string());
    const fs::path pdf = fs::path(txt).replace_extension(".pdf");
    // No trace text may begin with the DrawHeader name, for the 40-page report or the one-page
    // one.
    for (const std::string& line : folder_.TraceTexts()) {
      EXPECT_NE(line.rfind("TFormPrintToPDF::DrawHeader", 0), 0u) << line;
    }
    EXPECT_EQ(Tool({"qpdf", "--check", pdf.string()}), 0);
    EXPECT_EQ(PageCount(pdf), kPages);
    const auto images = [](const fs::path& file) {
      const std::string text = ReadWholeFile(file);
      int count = 0;
      for (size_t at = text.find("/Subtype /Image"); at != std::string::npos; at = text.find("/Subtype /Image", at + 1)) {
        ++count;
      }
      return count;
    };
    EXPECT_GE(images(folder_ / "one.pdf"), 1);
    // The 40-page PDF holds as many image objects as the one-page one, so the picture's pixels are
    // stored once and reused.
    EXPECT_EQ(images(pdf), images(folder_ / "one.pdf")) << "the picture is written once";
    if (std::string(name).find("mf") != std::string::npos) {
      // A metafile's raster has kDrawingRasterSide columns, and that number appears as the image's
      // /Width.
      EXPECT_NE(ReadWholeFile(pdf).find("/Width " + std::to_string(kDrawingRasterSide)), std::string::npos);
    }
    // The last page shows the picture: 9638..11339 x 850..2551 twips, 10
    // twips a pixel at 144 dpi.
    const std::string rendered = std::string("long-report-") + name;
    // -f and -l render only page 40. The file is therefore named <rendered>-40.png.
    EXPECT_EQ(Tool({"pdftoppm", "-png", "-r", "144", "-f", std::to_string(kPages), "-l", std::to_string(kPages),
                    pdf.string(), (testsupport::TestOutputDir() / rendered).string()}),
              0);
    const QImage last(QString::fromStdString((testsupport::TestOutputDir() / (rendered + "-40.png")).string()));
    ASSERT_FALSE(last.isNull());
    int coloured = 0;
    // At 144 dpi, rows 85..254 and columns 964..1133 cover about 850..2550 x 9640..11340 twips.
    // Pixels with lightness under 200 count as drawn.
    for (int y = 85; y < 255; ++y) {
      for (int x = 964; x < 1134; ++x) coloured += last.pixelColor(x, y).lightness() < 200 ? 1 : 0;
    }
    EXPECT_GT(coloured, 20) << "the letterhead's picture is on the last page";
  }
}

TEST_F(ReportPdf, PicturesThatCannotBeRead) {
  WriteWholeFile(folder_ / "broken.bmp", "BM not really a bitmap");
  WriteWholeFile(folder_ / "broken.wmf", "not a metafile at all");
  WriteWholeFile(folder_ / "broken.emf", std::string(200, '\0'));
  WriteWholeFile(folder_ / "logo.gif", "GIF89a");
  WriteWholeFile(folder_ / "empty.bmp", "");
  // An unsupported but readable kind (the GIF) is an invalid argument, an empty file is
  // corruption, and an absent file is not found. Each message must name the file.
  const std::vector<std::pair<std::string, StatusKind>> cases = {
      {"broken.bmp", StatusKind::kCorruption}, {"broken.wmf", StatusKind::kCorruption},
      {"broken.emf", StatusKind::kCorruption}, {"logo.gif", StatusKind::kInvalidArgument},
      {"empty.bmp", StatusKind::kCorruption},  {"missing.bmp", StatusKind::kNotFound}};
  for (const auto& [name, kind] : cases) {
    auto picture = ReportPicture::Load(folder_ / name);
    ASSERT_FALSE(picture.ok()) << name;
    EXPECT_EQ(picture.status().kind(), kind) << name << ": " << picture.status().ToString();
    EXPECT_NE(picture.status().message().find(name), std::string::npos) << picture.status().message();
  }
}

TEST_F(ReportPdf, EmptyAndManyPageScripts) {
  WriteWholeFile(folder_ / "empty.txt", "");
  TFormPrintToPDF form;
  form.PrintReport(1, (folder_ / "empty.txt").string());
  EXPECT_EQ(Tool({"qpdf", "--check", (folder_ / "empty.pdf").string()}), 0);
  // An empty script still writes a PDF of one blank page.
  EXPECT_EQ(PageCount(folder_ / "empty.pdf"), 1) << "a document never started is one blank page";

  // The folder name holds a dot and the script has no extension. The PDF must be lang.pdf in that
  // folder, with its name taken from the file name alone.
  fs::create_directories(folder_ / "my.reports");
  std::string script = "vsFooter;||%d\n";
  // 400 one-line paragraphs overflow onto at least five pages, with the %d footer on each.
  for (int i = 0; i < 400; ++i) script += "Paragraph;Linje " + std::to_string(i) + "\n";
  WriteWholeFile(folder_ / "my.reports" / "lang", script);
  form.PrintReport(1, (folder_ / "my.reports" / "lang").string());
  const fs::path pdf = folder_ / "my.reports" / "lang.pdf";
  ASSERT_TRUE(fs::exists(pdf)) << "beside a script without extension in a dotted folder";
  EXPECT_EQ(Tool({"qpdf", "--check", pdf.string()}), 0);
  const int pages = PageCount(pdf);
  EXPECT_GE(pages, 5);
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("Linje 399"), std::string::npos);
}

TEST_F(ReportPdf, AFailedReportKeepsTheOldPdf) {
  WriteWholeFile(folder_ / "r.txt", "Paragraph;first\n");
  TFormPrintToPDF form;
  form.PrintReport(1, (folder_ / "r.txt").string());
  const std::string before = ReadWholeFile(folder_ / "r.pdf");
  // FontSize;x is not a number, so the report throws ReportError after the first line was already
  // read. The earlier r.pdf must stay byte for byte the same.
  WriteWholeFile(folder_ / "r.txt", "Paragraph;second\nFontSize;x\n");
  EXPECT_THROW(form.PrintReport(1, (folder_ / "r.txt").string()), ReportError);
  EXPECT_EQ(ReadWholeFile(folder_ / "r.pdf"), before);
}

}  // namespace
}  // namespace veltrano::transfer
