#include "transfer/report_picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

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
  QImage image = reader.read();
  if (image.isNull()) {
    return Status::Corruption("picture \"" + name + "\" cannot be read: " + reader.errorString().toStdString());
  }
  return image;
}

bool SvgDrawable(const QByteArray& svg) {
  QSvgRenderer renderer(svg);
  return renderer.isValid();
}

// Owns a libwmf API instance for one conversion.
class WmfApi {
 public:
  WmfApi() {
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = wmf_svg_function;
    error_ = wmf_api_create(&api_, WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL, &options);
  }
  ~WmfApi() {
    if (api_ != nullptr) wmf_api_destroy(api_);
  }
  WmfApi(const WmfApi&) = delete;
  WmfApi& operator=(const WmfApi&) = delete;

  wmfAPI* get() const { return error_ == wmf_E_None ? api_ : nullptr; }

 private:
  wmfAPI* api_ = nullptr;
  wmf_error_t error_ = wmf_E_None;
};

}  // namespace

Result<QByteArray> WmfToSvg(const QByteArray& wmf) {
  WmfApi api;
  if (api.get() == nullptr) return Status::Unavailable("the metafile library could not start");
  // libwmf reads from the buffer only; the cast is for its C signature.
  QByteArray input = wmf;
  auto* data = reinterpret_cast<unsigned char*>(input.data());
  if (wmf_mem_open(api.get(), data, input.size()) != wmf_E_None) return Status::Corruption("not a Windows metafile");
  wmfD_Rect bbox;
  if (wmf_scan(api.get(), 0, &bbox) != wmf_E_None) {
    wmf_mem_close(api.get());
    return Status::Corruption("not a Windows metafile");
  }
  wmf_svg_t* device = WMF_SVG_GetData(api.get());
  device->out = wmf_stream_create(api.get(), nullptr);
  device->Description = const_cast<char*>("veltftp");
  device->bbox = bbox;
  unsigned int width = 0;
  unsigned int height = 0;
  wmf_display_size(api.get(), &width, &height, 72, 72);
  device->width = std::max(width, 1u);
  device->height = std::max(height, 1u);
  const wmf_error_t played = wmf_play(api.get(), 0, &bbox);
  char* svg = nullptr;
  unsigned long length = 0;
  wmf_stream_destroy(api.get(), device->out, &svg, &length);
  wmf_mem_close(api.get());
  // The text belongs to the library's allocator: copy it before the API goes.
  QByteArray result = svg != nullptr ? QByteArray(svg, static_cast<qsizetype>(length)) : QByteArray();
  if (played != wmf_E_None || result.isEmpty()) return Status::Corruption("the Windows metafile cannot be drawn");
  return result;
}

Result<QByteArray> EmfToSvg(const QByteArray& emf) {
  generatorOptions options;
  std::memset(&options, 0, sizeof options);
  options.nameSpace = const_cast<char*>("svg");
  options.emfplus = true;
  options.svgDelimiter = true;
  QByteArray input = emf;
  char* svg = nullptr;
  size_t length = 0;
  const int converted = emf2svg(input.data(), static_cast<size_t>(input.size()), &svg, &length, &options);
  QByteArray result = svg != nullptr ? QByteArray(svg, static_cast<qsizetype>(length)) : QByteArray();
  std::free(svg);
  if (converted == 0 || result.isEmpty()) return Status::Corruption("not an enhanced metafile");
  return result;
}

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
  Result<QByteArray> svg = ext == ".wmf" ? WmfToSvg(bytes) : EmfToSvg(bytes);
  if (!svg.ok()) return Status::Corruption("picture \"" + name + "\" cannot be read: " + svg.status().message());
  if (!SvgDrawable(*svg)) return Status::Corruption("picture \"" + name + "\" cannot be read: its drawing is not valid");
  return std::shared_ptr<const ReportPicture>(new ReportPicture({}, std::move(*svg)));
}

void ReportPicture::Draw(QPainter& painter, const QRectF& target) const {
  if (!svg_.isEmpty()) {
    QSvgRenderer renderer(svg_);
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    renderer.render(&painter, target);
    return;
  }
  painter.drawImage(target, image_);
}

}  // namespace veltrano::transfer
