#include "transfer/report_picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cctype>

#include "transfer/embedded_images.h"
#include "transfer/metafile_converter.h"
#include "transfer/regular_file.h"

namespace veltrano::transfer {
namespace {

std::string LowerExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

std::string PictureNamed(const std::string& name) { return "picture \"" + name + "\""; }

Status TooLargeDecoded(const std::string& name, const std::string& what) {
  return Status::Corruption(PictureNamed(name) + " is larger than " + std::to_string(kMaxPictureBytes >> 20) +
                            " MB decoded (" + what + ")");
}

Result<QImage> ReadImage(const std::string& bytes, const char* format, const std::string& name) {
  QBuffer buffer;
  buffer.setData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  const QSize size = reader.size();
  if (size.isValid() && static_cast<double>(size.width()) * size.height() * 4 > static_cast<double>(kMaxPictureBytes)) {
    return TooLargeDecoded(name, std::to_string(size.width()) + " x " + std::to_string(size.height()));
  }
  QImage image = reader.read();
  if (image.isNull()) {
    return Status::Corruption(PictureNamed(name) + " cannot be read: " + reader.errorString().toStdString());
  }
  return image;
}

}  // namespace

Result<std::shared_ptr<const ReportPicture>> ReportPicture::Load(const std::filesystem::path& file) {
  const std::string name = file.string();
  if (name.empty()) return Status::NotFound("no picture file named");
  const std::string ext = LowerExtension(file);
  if (ext != ".bmp" && ext != ".ico" && ext != ".wmf" && ext != ".emf") {
    return Status::InvalidArgument(PictureNamed(name) + " has an unknown kind (extension \"" + ext + "\")");
  }

  if (ext == ".bmp" || ext == ".ico") {
    const Result<std::string> bytes = ReadRegularFile(file, kMaxBitmapFileBytes, PictureNamed(name));
    if (!bytes.ok()) return bytes.status();
    Result<QImage> image = ReadImage(*bytes, ext == ".bmp" ? "bmp" : "ico", name);
    if (!image.ok()) return image.status();
    return std::shared_ptr<const ReportPicture>(new ReportPicture(std::move(*image), {}, 0));
  }

  const MetafileLimits limits;
  if (Status checked = CheckRegularFile(file, limits.input_bytes, PictureNamed(name)); !checked.ok()) return checked;
  Result<QByteArray> svg = ConvertMetafile(ext == ".wmf" ? MetafileKind::kWmf : MetafileKind::kEmf, file, limits);
  if (!svg.ok()) {
    const std::string why = PictureNamed(name) + " cannot be read: " + svg.status().message();
    return svg.status().kind() == StatusKind::kUnavailable ? Status::Unavailable(why) : Status::Corruption(why);
  }
  // Measured before Qt SVG parses the drawing, which decodes them.
  const Result<uint64_t> embedded = EmbeddedImageBytes(*svg);
  if (!embedded.ok()) return Status::Corruption(PictureNamed(name) + " cannot be read: " + embedded.status().message());
  // With its text, so that one letterhead alone always fits the report's picture budget.
  if (*embedded + static_cast<uint64_t>(svg->size()) > kMaxPictureBytes) {
    return TooLargeDecoded(name, "its drawing and the pictures inside it");
  }
  auto picture = std::shared_ptr<ReportPicture>(new ReportPicture({}, std::move(*svg), *embedded));
  if (!picture->renderer_->isValid()) {
    return Status::Corruption(PictureNamed(name) + " cannot be read: its drawing is not valid");
  }
  return std::shared_ptr<const ReportPicture>(std::move(picture));
}

ReportPicture::ReportPicture(QImage image, QByteArray svg, uint64_t embedded_bytes)
    : image_(std::move(image)), svg_(std::move(svg)), embedded_bytes_(embedded_bytes) {
  if (!svg_.isEmpty()) {
    renderer_ = std::make_unique<QSvgRenderer>(svg_);
    renderer_->setAspectRatioMode(Qt::IgnoreAspectRatio);
  }
}

ReportPicture::~ReportPicture() = default;

void ReportPicture::Draw(QPainter& painter, const QRectF& target) const {
  if (renderer_) {
    renderer_->render(&painter, target);
    return;
  }
  painter.drawImage(target, image_);
}

}  // namespace veltrano::transfer
