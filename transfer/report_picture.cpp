/*
 * Loads a letterhead picture and draws it. The lowercased extension picks the picture kind and the
 * input limit. The file is checked against that limit before the converter decodes it. The
 * resulting QImage is kept in an immutable, shared ReportPicture, and Draw stretches it into any
 * rectangle.
 */
#include "transfer/report_picture.h"

#include <QPainter>

#include <algorithm>
#include <cctype>

#include "transfer/metafile_converter.h"
#include "transfer/regular_file.h"

namespace veltrano::transfer {
namespace {

// The extension keeps its leading dot and is lowered byte by byte, so ".BMP" matches ".bmp". The
// unsigned char parameter keeps tolower defined for bytes above 127.
std::string LowerExtension(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

std::string PictureNamed(const std::string& name) { return "picture \"" + name + "\""; }

}  // namespace

Result<std::shared_ptr<const ReportPicture>> ReportPicture::Load(const std::filesystem::path& file,
                                                                 std::chrono::milliseconds time) {
  const std::string name = file.string();
  if (name.empty()) return Status::NotFound("no picture file named");
  const std::string ext = LowerExtension(file);
  // Starts as kEmf, so ".emf" passes the chain with no branch of its own. Metafiles keep the
  // default input limit, while bitmaps and icons get kMaxBitmapFileBytes.
  PictureKind kind = PictureKind::kEmf;
  MetafileLimits limits;
  if (ext == ".bmp" || ext == ".ico") {
    kind = ext == ".bmp" ? PictureKind::kBmp : PictureKind::kIco;
    limits.input_bytes = kMaxBitmapFileBytes;
  } else if (ext == ".wmf") {
    kind = PictureKind::kWmf;
  } else if (ext != ".emf") {
    return Status::InvalidArgument(PictureNamed(name) + " has an unknown kind (extension \"" + ext + "\")");
  }
  // Narrows the converter's time to the caller's, rounded up to whole seconds: 1500 ms gives 2 s,
  // and a negative time becomes 0 s.
  if (time < limits.time) limits.time = std::max(std::chrono::seconds(0), std::chrono::ceil<std::chrono::seconds>(time));
  if (Status checked = CheckRegularFile(file, limits.input_bytes, PictureNamed(name)); !checked.ok()) return checked;
  Result<QImage> image = ConvertPicture(kind, file, limits);
  if (!image.ok()) {
    const std::string why = PictureNamed(name) + " cannot be read: " + image.status().message();
    // Only an unavailable converter keeps its status kind; every other conversion failure is
    // reported as corruption of the named picture.
    return image.status().kind() == StatusKind::kUnavailable ? Status::Unavailable(why) : Status::Corruption(why);
  }
  // The constructor is private, so the shared_ptr is built with new rather than make_shared.
  return std::shared_ptr<const ReportPicture>(new ReportPicture(std::move(*image)));
}

ReportPicture::ReportPicture(QImage image) : image_(std::move(image)) {}

ReportPicture::~ReportPicture() = default;

void ReportPicture::Draw(QPainter& painter, const QRectF& target) const { painter.drawImage(target, image_); }

}  // namespace veltrano::transfer
