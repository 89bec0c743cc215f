// The letterhead picture of a report: a bitmap (.bmp) or icon (.ico) read by
// Qt's image readers, or a Windows metafile (.wmf, through libwmf) or
// enhanced metafile (.emf, through libemf2svg) turned into SVG and drawn as
// vectors by Qt SVG. The kind is chosen by the file's extension.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <filesystem>
#include <memory>

#include "platform/base/status.h"

class QPainter;

namespace veltrano::transfer {

class ReportPicture {
 public:
  // Loads the file. Fails (kNotFound, kIoError, kInvalidArgument for an
  // unknown extension, kCorruption for content its reader refuses) with a
  // message that names the file.
  static Result<std::shared_ptr<const ReportPicture>> Load(const std::filesystem::path& file);

  // Draws the picture stretched into `target`.
  void Draw(QPainter& painter, const QRectF& target) const;

  bool is_vector() const { return !svg_.isEmpty(); }
  // The memory the picture holds.
  size_t bytes() const { return static_cast<size_t>(image_.sizeInBytes()) + static_cast<size_t>(svg_.size()); }

 private:
  ReportPicture(QImage image, QByteArray svg) : image_(std::move(image)), svg_(std::move(svg)) {}

  QImage image_;
  QByteArray svg_;
};

// The SVG text of a Windows metafile (with or without its placeable header),
// or of an enhanced metafile.
Result<QByteArray> WmfToSvg(const QByteArray& wmf);
Result<QByteArray> EmfToSvg(const QByteArray& emf);

}  // namespace veltrano::transfer
