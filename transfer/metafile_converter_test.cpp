// Letterhead metafiles are converted in a child process: the server never
// loads the conversion libraries, and a converter that crashes, hangs,
// floods its output, refuses the file or is missing only costs the report
// its picture.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "transfer/metafile_converter.h"
#include "transfer/print_pdf_form.h"
#include "transfer/report_fixtures.h"
#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

namespace fs = std::filesystem;

bool ProcessMaps(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find(library) != std::string::npos) return true;
  }
  return false;
}

// A stand-in converter: a small executable script.
fs::path FakeConverter(const TestProgramFolder& folder, const std::string& name, const std::string& body) {
  const fs::path program = folder / name;
  WriteWholeFile(program, "#!/bin/sh\n" + body + "\n");
  ::chmod(program.c_str(), 0755);
  return program;
}

class MetafileConverterTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }
  void TearDown() override { SetMetafileConverterProgram({}); }
  TestProgramFolder folder_;
};

// libemf2svg tore down the process's fontconfig while converting text drawn
// by glyph index, and the second report in the same process aborted; both
// libraries also read past the end of crafted files.
TEST_F(MetafileConverterTest, TheServerNeverLoadsTheConversionLibraries) {
  WriteBytes(folder_ / "p.wmf", SquareWmf(0xDC0000));
  WriteBytes(folder_ / "p.emf", SquareEmf(0xDC0000));
  WriteBytes(folder_ / "glyphs.emf", GlyphIndexTextEmf());
  for (int report = 0; report < 2; ++report) {
    for (const char* name : {"p.wmf", "p.emf", "glyphs.emf"}) {
      auto picture = ReportPicture::Load(folder_ / name);
      ASSERT_TRUE(picture.ok()) << picture.status().ToString();
      EXPECT_TRUE((*picture)->is_vector());
    }
    const fs::path script = folder_ / ("r" + std::to_string(report) + ".txt");
    WriteWholeFile(script, "Header;Farm;Street;Town;DK;" + (folder_ / "glyphs.emf").string() +
                               ";Herd;CHR;Phone;\nFontName;Liberation Sans\nParagraph;Hold " +
                               std::to_string(report) + "\n");
    TFormPrintToPDF form;
    form.PrintReport(1, script.string());
    EXPECT_TRUE(fs::exists(fs::path(script).replace_extension(".pdf")));
  }
  EXPECT_FALSE(ProcessMaps("libemf2svg"));
  EXPECT_FALSE(ProcessMaps("libwmf"));
}

TEST_F(MetafileConverterTest, EveryFailureOfTheConverterIsThePicturesFailure) {
  WriteBytes(folder_ / "p.emf", SquareEmf(0xDC0000));
  MetafileLimits limits;
  limits.svg_bytes = 1 << 20;
  // Only the converters that never end meet the short time limit; the others
  // get one no loaded machine reaches, so each fails for its own reason.
  constexpr std::chrono::seconds kShort(1);
  constexpr std::chrono::seconds kFarOut(120);
  struct Case {
    std::string name;
    std::string body;
    std::chrono::seconds time;
    StatusKind kind;
    std::string says;
  };
  const Case cases[] = {
      {"crashes", "kill -SEGV $$", kFarOut, StatusKind::kCorruption, "stopped on signal 11"},
      {"hangs", "exec sleep 600", kShort, StatusKind::kCorruption, "took longer than 1 seconds"},
      {"hangs-silently", "exec sleep 600 >/dev/null 2>&1", kShort, StatusKind::kCorruption,
       "took longer than 1 seconds"},
      {"floods", "exec yes '<svg/>'", kFarOut, StatusKind::kCorruption, "larger than 1048576 bytes"},
      {"refuses", "echo 'not an enhanced metafile' >&2; exit 1", kFarOut, StatusKind::kCorruption,
       "not an enhanced metafile"},
      {"says-nothing", "exit 0", kFarOut, StatusKind::kCorruption, "gave no drawing"},
  };
  for (const Case& c : cases) {
    SetMetafileConverterProgram(FakeConverter(folder_, c.name, c.body));
    limits.time = c.time;
    const Result<QByteArray> svg = ConvertMetafile(MetafileKind::kEmf, folder_ / "p.emf", limits);
    ASSERT_FALSE(svg.ok()) << c.name;
    EXPECT_EQ(svg.status().kind(), c.kind) << c.name;
    EXPECT_NE(svg.status().message().find(c.says), std::string::npos) << c.name << ": " << svg.status().message();
  }
  SetMetafileConverterProgram(folder_ / "no-such-converter");
  const Result<QByteArray> missing = ConvertMetafile(MetafileKind::kWmf, folder_ / "p.emf", limits);
  EXPECT_EQ(missing.status().kind(), StatusKind::kUnavailable) << missing.status().ToString();

  // Through a report: the letterhead loses its picture, the report is written.
  SetMetafileConverterProgram(FakeConverter(folder_, "crashes", "kill -SEGV $$"));
  WriteWholeFile(folder_ / "r.txt", "Header;Farm;;;;" + (folder_ / "p.emf").string() + ";;;;\nParagraph;Body\n");
  TFormPrintToPDF form;
  form.PrintReport(1, (folder_ / "r.txt").string());
  EXPECT_TRUE(fs::exists(folder_ / "r.pdf"));
  const auto trace = folder_.TraceTexts();
  EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
    return line.find("TFormPrintToPDF::DrawHeader picture") != std::string::npos &&
           line.find("signal 11") != std::string::npos;
  }));
}

// The real converter under the limits the server hands it.
TEST_F(MetafileConverterTest, TheConverterKeepsToItsInputLimit) {
  WriteBytes(folder_ / "p.emf", SquareEmf(0xDC0000));
  MetafileLimits limits;
  limits.input_bytes = 100;
  const Result<QByteArray> svg = ConvertMetafile(MetafileKind::kEmf, folder_ / "p.emf", limits);
  ASSERT_FALSE(svg.ok());
  EXPECT_NE(svg.status().message().find("is larger than 100 bytes"), std::string::npos) << svg.status().ToString();
}

// The server looks at a metafile before it starts the converter, but the
// file may be replaced in between: the converter itself opens no FIFO or
// device either (it waited on a FIFO until it was killed).
TEST_F(MetafileConverterTest, TheConverterReadsOnlyARegularFile) {
  ASSERT_EQ(::mkfifo((folder_ / "fifo.emf").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder_ / "zero.emf");
  for (const char* name : {"fifo.emf", "zero.emf"}) {
    const Result<QByteArray> svg = ConvertMetafile(MetafileKind::kEmf, folder_ / name);
    ASSERT_FALSE(svg.ok()) << name;
    EXPECT_EQ(svg.status().message(), "the file is not a regular file") << name;
  }
}

// Qt SVG decodes every picture a drawing carries, and reads a file that a
// drawing names, as it parses the drawing; a converter's drawing is
// measured first and refused when it carries what cannot be measured.
TEST_F(MetafileConverterTest, ADrawingThatCannotBeMeasuredIsRefused) {
  WriteBytes(folder_ / "p.emf", SquareEmf(0xDC0000));
  const auto drawing = [](const std::string& image) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "width=\"10\" height=\"10\">" + image + "</svg>";
  };
  const auto png = [](int side) { return SolidPng(side, side).toBase64().toStdString(); };
  const std::string inner_svg =
      QByteArray::fromStdString(drawing("<image width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64," +
                                        png(5000) + "\"/>"))
          .toBase64()
          .toStdString();
  struct Case {
    std::string name;
    std::string svg;
    std::string says;
  };
  const Case cases[] = {
      {"file", drawing("<image width=\"10\" height=\"10\" xlink:href=\"/dev/zero\"/>"),
       "its drawing refers to the picture file \"/dev/zero\""},
      {"two-markers",
       drawing("<image width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64," + png(10) + ";base64," +
               png(5000) + "\"/>"),
       "is not base64 data"},
      {"drawing-in-a-drawing",
       drawing("<image width=\"10\" height=\"10\" xlink:href=\"data:image/svg+xml;base64," + inner_svg + "\"/>"),
       "carries a picture of the kind \"svg\""},
      {"plain-href", drawing("<image width=\"10\" height=\"10\" href=\"data:image/png;base64," + png(5000) + "\"/>"),
       "is larger than 64 MB decoded"},
      {"not-xml", "<svg><image xlink:href=\"data:image/png;base64," + png(5000) + "\"/>", "its drawing is not valid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(folder_ / (c.name + ".svg"), c.svg);
    SetMetafileConverterProgram(FakeConverter(folder_, c.name, "cat '" + (folder_ / (c.name + ".svg")).string() + "'"));
    const auto picture = ReportPicture::Load(folder_ / "p.emf");
    ASSERT_FALSE(picture.ok());
    EXPECT_EQ(picture.status().kind(), StatusKind::kCorruption);
    EXPECT_NE(picture.status().message().find(c.says), std::string::npos) << picture.status().message();
  }
  // The same drawing with a picture that can be measured is drawn.
  WriteWholeFile(folder_ / "fine.svg",
                 drawing("<image width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64," + png(10) + "\"/>"));
  SetMetafileConverterProgram(FakeConverter(folder_, "fine", "cat '" + (folder_ / "fine.svg").string() + "'"));
  const auto picture = ReportPicture::Load(folder_ / "p.emf");
  ASSERT_TRUE(picture.ok()) << picture.status().ToString();
  EXPECT_EQ((*picture)->bytes() - (*picture)->draw_bytes(), 10u * 10u * 4u);
}

}  // namespace
}  // namespace veltrano::transfer
