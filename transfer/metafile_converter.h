// Letterhead pictures (.bmp, .ico, .wmf, .emf) are decoded by the program
// veltftp-metafile, one short-lived process per picture, never inside the
// server: the conversion libraries read past the end of crafted files, one
// of them tears down the fontconfig state the server's fonts use, and what
// decoding a picture costs depends on what its file holds, not on the size
// it declares. The child runs under a memory and CPU-time limit, is killed
// when it takes too long, and hands back only a raster of bounded size
// (picture_raster.h); whatever goes wrong is the picture's failure, the
// server goes on.
#pragma once

#include <QImage>

#include <filesystem>

#include "platform/base/status.h"
#include "transfer/metafile_limits.h"

namespace veltrano::transfer {

enum class PictureKind { kBmp, kIco, kWmf, kEmf };

// The converter program: veltftp-metafile beside the running program
// unless set otherwise (tests and tools built elsewhere).
std::filesystem::path MetafileConverterProgram();
void SetMetafileConverterProgram(const std::filesystem::path& program);

// Runs the converter on `file` and gives the pixels it wrote. kCorruption
// with the converter's reason when it refuses the file, stops on a signal,
// runs too long, or writes too much or no sound raster; kUnavailable when
// it cannot be started.
Result<QImage> ConvertPicture(PictureKind kind, const std::filesystem::path& file, const MetafileLimits& limits = {});

}  // namespace veltrano::transfer
