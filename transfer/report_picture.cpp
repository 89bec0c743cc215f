#include "transfer/report_picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cctype>

#include "transfer/metafile_converter.h"

namespace veltrano::transfer {
namespace {

std::string LowerExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

Result<QImage> ReadImage(const QByteArray& bytes, const char* format, const std::string& name) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  const QSize size = reader.size();
  if (size.isValid() && static_cast<double>(size.width()) * size.height() * 4 > static_cast<double>(kMaxPictureBytes)) {
    return Status::Corruption("picture \"" + name + "\" is larger than " + std::to_string(kMaxPictureBytes >> 20) +
                              " MB decoded (" + std::to_string(size.width()) + " x " + std::to_string(size.height()) +
                              ")");
  }
  QImage image = reader.read();
  if (image.isNull()) {
    return Status::Corruption("picture \"" + name + "\" cannot be read: " + reader.errorString().toStdString());
  }
  return image;
}

}  // namespace

Result<std::shared_ptr<const ReportPicture>> ReportPicture::Load(const std::filesystem::path& file) {
  const std::string name = file.string();
  if (name.empty()) return Status::NotFound("no picture file named");
  const std::string ext = LowerExtension(file);
  if (ext != ".bmp" && ext != ".ico" && ext != ".wmf" && ext != ".emf") {
    return Status::InvalidArgument("picture \"" + name + "\" has an unknown kind (extension \"" + ext + "\")");
  }
  QFile in(QString::fromStdString(name));
  if (!in.exists()) return Status::NotFound("picture \"" + name + "\" does not exist");
  if (!in.open(QIODevice::ReadOnly)) {
    return Status::IoError("picture \"" + name + "\" cannot be opened: " + in.errorString().toStdString());
  }
  const QByteArray bytes = in.readAll();
  if (bytes.isEmpty()) return Status::Corruption("picture \"" + name + "\" is empty");

  if (ext == ".bmp" || ext == ".ico") {
    Result<QImage> image = ReadImage(bytes, ext == ".bmp" ? "bmp" : "ico", name);
    if (!image.ok()) return image.status();
    return std::shared_ptr<const ReportPicture>(new ReportPicture(std::move(*image), {}));
  }
  Result<QByteArray> svg = ConvertMetafile(ext == ".wmf" ? MetafileKind::kWmf : MetafileKind::kEmf, file);
  if (!svg.ok()) {
    const std::string why = "picture \"" + name + "\" cannot be read: " + svg.status().message();
    return svg.status().kind() == StatusKind::kUnavailable ? Status::Unavailable(why) : Status::Corruption(why);
  }
  auto picture = std::shared_ptr<ReportPicture>(new ReportPicture({}, std::move(*svg)));
  if (!picture->renderer_->isValid()) {
    return Status::Corruption("picture \"" + name + "\" cannot be read: its drawing is not valid");
  }
  return std::shared_ptr<const ReportPicture>(std::move(picture));
}

ReportPicture::ReportPicture(QImage image, QByteArray svg) : image_(std::move(image)), svg_(std::move(svg)) {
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
