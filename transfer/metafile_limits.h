// The limits of one picture conversion (metafile_converter.h). The
// converter program sets the memory and CPU limits on itself; the server
// enforces the time and the output size.
#pragma once

#include <chrono>
#include <cstddef>

#include "transfer/picture_raster.h"

namespace veltrano::transfer {

struct MetafileLimits {
  size_t memory_bytes = size_t{512} << 20;
  std::chrono::seconds cpu_time{10};
  std::chrono::seconds time{20};
  size_t input_bytes = size_t{16} << 20;
  // A raster of at most kMaxPictureBytes of pixels.
  size_t output_bytes = kMaxRasterBytes;
};

}  // namespace veltrano::transfer
