// Letterhead pictures cost the server what they decode to, and only regular
// files of a bounded size are read: a picture past a bound, or a file that
// is no picture file at all, only costs the letterhead its picture.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "transfer/print_pdf_form.h"
#include "transfer/report_fixtures.h"
#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

namespace fs = std::filesystem;

class ReportPictureTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }

  // Runs a report whose letterhead shows `picture`; true when its PDF was
  // written.
  bool ReportWithLetterhead(const fs::path& picture, const ReportLimits& limits = {}) {
    WriteWholeFile(folder_ / "r.txt", "Header;Farm;;;;" + picture.string() + ";;;;\nParagraph;Body\n");
    fs::remove(folder_ / "r.pdf");
    TFormPrintToPDF form(limits);
    form.PrintReport(1, (folder_ / "r.txt").string());
    return fs::exists(folder_ / "r.pdf");
  }

  bool Traced(const std::string& piece) const {
    const auto trace = folder_.TraceTexts();
    return std::any_of(trace.begin(), trace.end(), [&piece](const std::string& line) {
      return line.rfind("TFormPrintToPDF::DrawHeader picture", 0) == 0 && line.find(piece) != std::string::npos;
    });
  }

  TestProgramFolder folder_;
};

// A 131 KB metafile carrying one 5790 x 5790 PNG eight times took the
// server from 39 MB to 1,256 MB: the metafile library passes PNG and JPEG
// data through undecoded and Qt SVG decoded every copy. The converter now
// measures them before it decodes them, and the server holds only the
// letterhead's raster.
TEST_F(ReportPictureTest, PicturesInsideAMetafileCountDecoded) {
  const QByteArray small_png = SolidPng(20, 20);
  const QByteArray large_png = SolidPng(2000, 2000);  // 16,000,000 bytes decoded
  QByteArray bitmap;
  {
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    QImage(20, 20, QImage::Format_RGB32).save(&buffer, "BMP");
  }
  struct Case {
    std::string name;
    QByteArray emf;
    std::string says;  // empty: drawn
  };
  const Case cases[] = {
      {"png", BitmapCarryingEmf(small_png, EmbeddedKind::kPng, 20, 20, 1), ""},
      {"jpeg", BitmapCarryingEmf(SmallJpeg(), EmbeddedKind::kJpeg, 16, 16, 1), ""},
      {"three-large", BitmapCarryingEmf(large_png, EmbeddedKind::kPng, 2000, 2000, 3), ""},
      {"five-large", BitmapCarryingEmf(large_png, EmbeddedKind::kPng, 2000, 2000, 5),
       "is larger than 64 MB decoded (its drawing and the pictures inside it)"},
      {"eight-huge", BitmapCarryingEmf(SolidPng(5790, 5790), EmbeddedKind::kPng, 5790, 5790, 8),
       "is larger than 64 MB decoded (its drawing and the pictures inside it)"},
      {"bitmap-as-png", BitmapCarryingEmf(bitmap, EmbeddedKind::kPng, 20, 20, 1),
       "carries a picture of the kind \"bmp\""},
  };
  const uint64_t raster_bytes = uint64_t{kDrawingRasterSide} * kDrawingRasterSide * 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder_ / (c.name + ".emf");
    WriteBytes(file, c.emf);
    auto picture = ReportPicture::Load(file);
    if (!c.says.empty()) {
      ASSERT_FALSE(picture.ok());
      EXPECT_EQ(picture.status().kind(), StatusKind::kCorruption);
      EXPECT_NE(picture.status().message().find(c.says), std::string::npos) << picture.status().message();
      EXPECT_TRUE(ReportWithLetterhead(file)) << "the report goes on without the picture";
      EXPECT_TRUE(Traced(c.says));
      continue;
    }
    ASSERT_TRUE(picture.ok()) << picture.status().ToString();
    EXPECT_EQ((*picture)->bytes(), raster_bytes);
    const QColor middle = DrawnMiddle(**picture);
    EXPECT_GT(middle.blue(), 130) << middle.name().toStdString();
    EXPECT_LT(middle.red(), 70) << middle.name().toStdString();
  }

  // The report's picture budget counts the pixels the server holds.
  ReportLimits limits;
  limits.picture_bytes = raster_bytes - 1;
  try {
    ReportWithLetterhead(folder_ / "three-large.emf", limits);
    ADD_FAILURE() << "a letterhead's raster passed a budget smaller than it";
  } catch (const ReportError& error) {
    EXPECT_NE(std::string(error.what()).find("the report's pictures take more than " + std::to_string(raster_bytes - 1) +
                                             " bytes"),
              std::string::npos)
        << error.what();
  }
  EXPECT_FALSE(fs::exists(folder_ / "r.pdf"));
}

// A 24-bit bitmap `side` pixels square, grey, made byte by byte.
QByteArray GreyBitmap(int side) {
  const int row = (side * 3 + 3) & ~3;
  QByteArray bmp;
  auto put = [&bmp](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp.append(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  bmp.append("BM", 2);
  put(54 + row * side, 4);
  put(0, 4);
  put(54, 4);  // pixels at
  put(40, 4);  // BITMAPINFOHEADER
  put(side, 4);
  put(side, 4);
  put(1, 2);   // planes
  put(24, 2);  // bits per pixel
  put(0, 4);   // not compressed
  put(row * side, 4);
  for (int i = 0; i < 4; ++i) put(0, 4);  // resolution, colours
  bmp.append(row * side, static_cast<char>(0x80));
  return bmp;
}

// The converter decodes a bitmap up to the largest a picture may be, and
// refuses a larger one before decoding it.
TEST_F(ReportPictureTest, ABitmapUpToTheLargestPictureIsDrawn) {
  const struct {
    int side;
    bool drawn;
  } cases[] = {{4090, true}, {4100, false}};  // 66,912,400 and 67,240,000 bytes of pixels
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    const fs::path file = folder_ / (std::to_string(c.side) + ".bmp");
    WriteBytes(file, GreyBitmap(c.side));
    auto picture = ReportPicture::Load(file);
    if (!c.drawn) {
      ASSERT_FALSE(picture.ok());
      EXPECT_NE(picture.status().message().find("is larger than 64 MB decoded (4100 x 4100)"), std::string::npos)
          << picture.status().message();
      continue;
    }
    ASSERT_TRUE(picture.ok()) << picture.status().ToString();
    EXPECT_EQ((*picture)->bytes(), uint64_t{4090} * 4090 * 4);
    EXPECT_EQ(DrawnMiddle(**picture), QColor(0x80, 0x80, 0x80));
  }
}

// A FIFO named ".emf" blocked the report, and every automation call queued
// behind it, for ever; a link to /dev/zero grew the server until memory ran
// out; a 3 GB file was read whole before the converter refused it.
TEST_F(ReportPictureTest, OnlyRegularFilesWithinTheirSizeAreRead) {
  for (const char* name : {"fifo.emf", "fifo.bmp"}) ASSERT_EQ(::mkfifo((folder_ / name).c_str(), 0600), 0);
  // A writer holds the FIFO open with bytes waiting: a reader would not
  // block on opening it, and would take them.
  const int fifo = ::open((folder_ / "fifo.emf").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  ASSERT_EQ(::write(fifo, "unread", 6), 6);
  for (const char* name : {"zero.emf", "zero.bmp"}) fs::create_symlink("/dev/zero", folder_ / name);
  const struct {
    const char* name;
    off_t size;
  } sparse[] = {{"huge.emf", off_t{3} << 30}, {"huge.bmp", static_cast<off_t>(kMaxBitmapFileBytes) + 1}};
  for (const auto& file : sparse) {
    const int fd = ::open((folder_ / file.name).c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, file.size), 0);
    ::close(fd);
  }
  const struct {
    const char* name;
    StatusKind kind;
    std::string says;
  } cases[] = {
      {"fifo.emf", StatusKind::kInvalidArgument, "is not a regular file"},
      {"fifo.bmp", StatusKind::kInvalidArgument, "is not a regular file"},
      {"zero.emf", StatusKind::kInvalidArgument, "is not a regular file"},
      {"zero.bmp", StatusKind::kInvalidArgument, "is not a regular file"},
      {"huge.emf", StatusKind::kCorruption, "is larger than 16777216 bytes"},
      {"huge.bmp", StatusKind::kCorruption, "is larger than " + std::to_string(kMaxBitmapFileBytes) + " bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto picture = ReportPicture::Load(folder_ / c.name);
    ASSERT_FALSE(picture.ok());
    EXPECT_EQ(picture.status().kind(), c.kind);
    EXPECT_EQ(picture.status().message(), "picture \"" + (folder_ / c.name).string() + "\" " + c.says);
    EXPECT_TRUE(ReportWithLetterhead(folder_ / c.name)) << "the report goes on without the picture";
    EXPECT_TRUE(Traced(c.says));
  }
  char waiting[16] = {};
  EXPECT_EQ(::read(fifo, waiting, sizeof waiting), 6) << "the FIFO was read";
  ::close(fifo);

  // A link to a sound picture is read as before.
  WriteBytes(folder_ / "square.emf", SquareEmf(0xDC0000));
  fs::create_symlink(folder_ / "square.emf", folder_ / "linked.emf");
  auto linked = ReportPicture::Load(folder_ / "linked.emf");
  EXPECT_TRUE(linked.ok()) << linked.status().ToString();
}

}  // namespace
}  // namespace veltrano::transfer
