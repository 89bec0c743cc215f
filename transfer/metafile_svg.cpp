/*
 * Turns metafile bytes into SVG text: Windows metafiles through libwmf's SVG device, enhanced
 * metafiles through emf2svg. Each call builds and releases its own library state, copies its input
 * because both C interfaces take non-const pointers, and copies the SVG out before the library's
 * buffer goes. A file the library refuses or cannot draw gives kCorruption; only a libwmf instance
 * that fails to start gives kUnavailable.
 */
#include "transfer/metafile_svg.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace veltrano::transfer {
namespace {

// Owns a libwmf API instance for one conversion.
class WmfApi {
 public:
  WmfApi() {
    // Zeroed options leave every field but the drawing function unset; the flags pick the SVG
    // device and let playback go on past errors libwmf counts as nonfatal.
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

  // Null when creation failed, so callers test one value instead of the error code.
  wmfAPI* get() const { return error_ == wmf_E_None ? api_ : nullptr; }

 private:
  wmfAPI* api_ = nullptr;
  wmf_error_t error_ = wmf_E_None;
};

}  // namespace

Result<std::string> WmfToSvg(std::string_view wmf) {
  WmfApi api;
  if (api.get() == nullptr) return Status::Unavailable("the metafile library could not start");
  // libwmf reads from the buffer only; the copy is for its C signature.
  std::string input(wmf);
  auto* data = reinterpret_cast<unsigned char*>(input.data());
  if (wmf_mem_open(api.get(), data, static_cast<long>(input.size())) != wmf_E_None) {
    return Status::Corruption("not a Windows metafile");
  }
  wmfD_Rect bbox;
  // The scan finds the bounding box that both the SVG device and playback use; the memory source
  // is closed on this failure path too.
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
  // Sizes at 72 dots per inch; a zero side is raised to 1, so a 0 by 40 picture gets a 1 by 40
  // device.
  wmf_display_size(api.get(), &width, &height, 72, 72);
  device->width = std::max(width, 1u);
  device->height = std::max(height, 1u);
  const wmf_error_t played = wmf_play(api.get(), 0, &bbox);
  char* svg = nullptr;
  unsigned long length = 0;
  // The stream is closed whether or not playback succeeded; both outcomes are judged below.
  wmf_stream_destroy(api.get(), device->out, &svg, &length);
  wmf_mem_close(api.get());
  // The text belongs to the library's allocator: copy it before the API goes.
  std::string result = svg != nullptr ? std::string(svg, length) : std::string();
  if (played != wmf_E_None || result.empty()) return Status::Corruption("the Windows metafile cannot be drawn");
  return result;
}

Result<std::string> EmfToSvg(std::string_view emf) {
  generatorOptions options;
  std::memset(&options, 0, sizeof options);
  options.nameSpace = const_cast<char*>("svg");
  options.emfplus = true;
  options.svgDelimiter = true;
  std::string input(emf);
  char* svg = nullptr;
  size_t length = 0;
  const int converted = emf2svg(input.data(), input.size(), &svg, &length, &options);
  std::string result = svg != nullptr ? std::string(svg, length) : std::string();
  // Freed on every path, including when emf2svg reported failure; a zero return or empty text is
  // refused.
  std::free(svg);
  if (converted == 0 || result.empty()) return Status::Corruption("not an enhanced metafile");
  return result;
}

}  // namespace veltrano::transfer
