// The letterhead picture of a report: a bitmap (.bmp) or icon (.ico) read by
// Qt's image readers, or a Windows metafile (.wmf) or enhanced metafile
// (.emf) turned into SVG by the converter program (metafile_converter.h) and
// drawn as vectors by Qt SVG. The kind is chosen by the file's extension.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <filesystem>
#include <memory>

#include "platform/base/status.h"

class QPainter;
class QSvgRenderer;

namespace veltrano::transfer {

class ReportPicture {
 public:
  // Loads the file. Fails (kNotFound, kIoError, kInvalidArgument for an
  // unknown extension, kCorruption for content its reader or converter
  // refuses, or a bitmap larger than kMaxPictureBytes decoded) with a
  // message that names the file.
  static Result<std::shared_ptr<const ReportPicture>> Load(const std::filesystem::path& file);
  ~ReportPicture();

  // Draws the picture stretched into `target`.
  void Draw(QPainter& painter, const QRectF& target) const;

  bool is_vector() const { return !svg_.isEmpty(); }
  // The memory the picture holds.
  size_t bytes() const { return static_cast<size_t>(image_.sizeInBytes()) + static_cast<size_t>(svg_.size()); }

 private:
  ReportPicture(QImage image, QByteArray svg);

  QImage image_;
  QByteArray svg_;
  // Parsed once, drawn on every page that shows the picture.
  std::unique_ptr<QSvgRenderer> renderer_;
};

// The largest bitmap or icon a letterhead may decode to.
inline constexpr size_t kMaxPictureBytes = size_t{64} << 20;

}  // namespace veltrano::transfer
