// The letterhead picture of a report: a bitmap (.bmp), icon (.ico), Windows
// metafile (.wmf) or enhanced metafile (.emf), chosen by the file's
// extension. Every kind is decoded by the converter program under its own
// limits (metafile_converter.h); the server holds and draws only the pixels
// it hands back: a bitmap or icon at its own size, a metafile drawn into a
// square of kDrawingRasterSide pixels (the letterhead's 3 cm at 600 dots per
// inch).
#pragma once

#include <QImage>
#include <QRectF>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/base/status.h"
#include "transfer/picture_raster.h"

class QPainter;

namespace veltrano::transfer {

class ReportPicture {
 public:
  // Loads the file through the converter, which may take at most `time`
  // (less than its own limit when the report has less left). Only a regular
  // file is handed over, a bitmap or icon file of at most
  // kMaxBitmapFileBytes, a metafile within the converter's input limit; it
  // is not read here. Fails (kNotFound, kIoError, kInvalidArgument for an
  // unknown extension or a file that is not regular, kCorruption for content
  // the converter refuses, a file too large, or a picture larger than
  // kMaxPictureBytes decoded, a metafile's drawing and its embedded
  // pictures together) with a message that names the file.
  static Result<std::shared_ptr<const ReportPicture>> Load(const std::filesystem::path& file,
                                                           std::chrono::milliseconds time = kNoReportTime);
  ~ReportPicture();

  // Draws the picture stretched into `target`.
  void Draw(QPainter& painter, const QRectF& target) const;

  // The memory the picture holds: its pixels. Every draw refers to the
  // same pixels, written once into the PDF.
  uint64_t bytes() const { return static_cast<uint64_t>(image_.sizeInBytes()); }
  int width() const { return image_.width(); }
  int height() const { return image_.height(); }

  static constexpr std::chrono::milliseconds kNoReportTime = std::chrono::milliseconds::max();

 private:
  explicit ReportPicture(QImage image);

  QImage image_;
};

// The largest bitmap or icon file read: the largest picture and its headers.
inline constexpr size_t kMaxBitmapFileBytes = (size_t{64} << 20) + (size_t{1} << 20);

}  // namespace veltrano::transfer
