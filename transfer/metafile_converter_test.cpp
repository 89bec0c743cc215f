// Letterhead pictures are decoded in a child process: the server never
// loads the conversion libraries nor decodes a picture, and a converter that
// crashes, hangs, floods its output, hands back no sound raster, refuses the
// file or is missing only costs the report its picture.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "transfer/metafile_converter.h"
#include "transfer/picture_decoding.h"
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
      EXPECT_EQ((*picture)->width(), kDrawingRasterSide);
      EXPECT_EQ((*picture)->height(), kDrawingRasterSide);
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
  limits.output_bytes = 1 << 20;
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
      {"hands-back-a-drawing", "echo '<svg/>'", kFarOut, StatusKind::kCorruption, "gave no picture"},
      // 65535 x 65535 pixels declared.
      {"declares-too-much", "printf 'VRAS\\377\\377\\0\\0\\377\\377\\0\\0'", kFarOut, StatusKind::kCorruption,
       "no picture of at most 64 MB"},
      // 2 x 2 pixels declared, one given.
      {"falls-short", "printf 'VRAS\\2\\0\\0\\0\\2\\0\\0\\0abcd'", kFarOut, StatusKind::kCorruption,
       "a picture of the wrong length"},
      {"refuses", "echo 'not an enhanced metafile' >&2; exit 1", kFarOut, StatusKind::kCorruption,
       "not an enhanced metafile"},
      {"says-nothing", "exit 0", kFarOut, StatusKind::kCorruption, "gave no picture"},
  };
  for (const Case& c : cases) {
    SetMetafileConverterProgram(FakeConverter(folder_, c.name, c.body));
    limits.time = c.time;
    const Result<QImage> image = ConvertPicture(PictureKind::kEmf, folder_ / "p.emf", limits);
    ASSERT_FALSE(image.ok()) << c.name;
    EXPECT_EQ(image.status().kind(), c.kind) << c.name;
    EXPECT_NE(image.status().message().find(c.says), std::string::npos) << c.name << ": " << image.status().message();
  }
  SetMetafileConverterProgram(folder_ / "no-such-converter");
  const Result<QImage> missing = ConvertPicture(PictureKind::kWmf, folder_ / "p.emf", limits);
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

// A picture was decoded without looking at the report's time: a converter
// gets no more of it than the report has left.
TEST_F(MetafileConverterTest, TheConverterGetsNoMoreThanTheReportsTimeLeft) {
  WriteBytes(folder_ / "p.emf", SquareEmf(0xDC0000));
  SetMetafileConverterProgram(FakeConverter(folder_, "hangs", "exec sleep 600"));
  WriteWholeFile(folder_ / "r.txt", "Header;Farm;;;;" + (folder_ / "p.emf").string() + ";;;;\nParagraph;Body\n");
  ReportLimits limits;
  limits.time = std::chrono::seconds(1);
  TFormPrintToPDF form(limits);
  try {
    form.PrintReport(1, (folder_ / "r.txt").string());
    ADD_FAILURE() << "the report went on past its time";
  } catch (const ReportError& error) {
    EXPECT_NE(std::string(error.what()).find("ran longer than 1 seconds"), std::string::npos) << error.what();
  }
  const auto trace = folder_.TraceTexts();
  EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
    return line.find("TFormPrintToPDF::DrawHeader picture") != std::string::npos &&
           line.find("its conversion took longer than 1 seconds") != std::string::npos;
  }));
}

// The real converter under the limits the server hands it.
TEST_F(MetafileConverterTest, TheConverterKeepsToItsInputLimit) {
  WriteBytes(folder_ / "p.emf", SquareEmf(0xDC0000));
  MetafileLimits limits;
  limits.input_bytes = 100;
  const Result<QImage> image = ConvertPicture(PictureKind::kEmf, folder_ / "p.emf", limits);
  ASSERT_FALSE(image.ok());
  EXPECT_NE(image.status().message().find("is larger than 100 bytes"), std::string::npos) << image.status().ToString();
}

// The server looks at a metafile before it starts the converter, but the
// file may be replaced in between: the converter itself opens no FIFO or
// device either (it waited on a FIFO until it was killed).
TEST_F(MetafileConverterTest, TheConverterReadsOnlyARegularFile) {
  ASSERT_EQ(::mkfifo((folder_ / "fifo.emf").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder_ / "zero.emf");
  for (const char* name : {"fifo.emf", "zero.emf"}) {
    const Result<QImage> image = ConvertPicture(PictureKind::kEmf, folder_ / name);
    ASSERT_FALSE(image.ok()) << name;
    EXPECT_EQ(image.status().message(), "the file is not a regular file") << name;
  }
}

// Qt SVG decodes every picture a drawing carries, and reads a file that a
// drawing names, as it parses the drawing; the converter measures a
// metafile's drawing first and refuses it when it carries what cannot be
// measured.
TEST_F(MetafileConverterTest, ADrawingThatCannotBeMeasuredIsRefused) {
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
    const Result<QImage> image = RasteriseDrawing(QByteArray::fromStdString(c.svg));
    ASSERT_FALSE(image.ok());
    EXPECT_EQ(image.status().kind(), StatusKind::kCorruption);
    EXPECT_NE(image.status().message().find(c.says), std::string::npos) << image.status().message();
  }
  // The same drawing with a picture that can be measured is drawn into the
  // letterhead's raster.
  const Result<QImage> image = RasteriseDrawing(QByteArray::fromStdString(
      drawing("<image width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64," + png(10) + "\"/>")));
  ASSERT_TRUE(image.ok()) << image.status().ToString();
  EXPECT_EQ(image->size(), QSize(kDrawingRasterSide, kDrawingRasterSide));
  EXPECT_EQ(image->pixelColor(kDrawingRasterSide / 2, kDrawingRasterSide / 2), QColor(0x20, 0x60, 0xA0));
}

}  // namespace
}  // namespace veltrano::transfer
