// The letterhead picture of a report: a bitmap (.bmp) or icon (.ico) read by
// Qt's image readers, or a Windows metafile (.wmf) or enhanced metafile
// (.emf) turned into SVG by the converter program (metafile_converter.h) and
// drawn as vectors by Qt SVG. The kind is chosen by the file's extension.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/base/status.h"

class QPainter;
class QSvgRenderer;

namespace veltrano::transfer {

class ReportPicture {
 public:
  // Loads the file. Only a regular file is opened (a FIFO or a device is
  // refused without being read), a bitmap or icon file of at most
  // kMaxBitmapFileBytes; a metafile is handed to the converter by its name,
  // within the converter's input limit, without being read here. Fails
  // (kNotFound, kIoError, kInvalidArgument for an unknown extension or a
  // file that is not regular, kCorruption for content its reader or
  // converter refuses, a file too large, or a picture larger than
  // kMaxPictureBytes decoded, a metafile's drawing and its embedded
  // pictures together) with a message that names the file.
  static Result<std::shared_ptr<const ReportPicture>> Load(const std::filesystem::path& file);
  ~ReportPicture();

  // Draws the picture stretched into `target`.
  void Draw(QPainter& painter, const QRectF& target) const;

  bool is_vector() const { return !svg_.isEmpty(); }
  // The memory the picture holds: a bitmap's pixels; a drawing's text and
  // the pictures inside it, decoded.
  uint64_t bytes() const {
    return static_cast<uint64_t>(image_.sizeInBytes()) + static_cast<uint64_t>(svg_.size()) + embedded_bytes_;
  }
  // What each draw adds to the page being written: a drawing writes all its
  // commands again on every draw (counted by its text); a bitmap, and the
  // pictures inside a drawing, are written once and referred to after.
  uint64_t draw_bytes() const { return static_cast<uint64_t>(svg_.size()); }

 private:
  ReportPicture(QImage image, QByteArray svg, uint64_t embedded_bytes);

  QImage image_;
  QByteArray svg_;
  uint64_t embedded_bytes_ = 0;
  // Parsed once, drawn on every page that shows the picture.
  std::unique_ptr<QSvgRenderer> renderer_;
};

// The largest a letterhead may decode to: a bitmap or icon, or a
// metafile's drawing with the pictures it carries.
inline constexpr uint64_t kMaxPictureBytes = uint64_t{64} << 20;
// The largest bitmap or icon file read: the largest picture and its headers.
inline constexpr size_t kMaxBitmapFileBytes = (size_t{64} << 20) + (size_t{1} << 20);

}  // namespace veltrano::transfer
