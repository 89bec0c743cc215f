// Letterhead metafiles (.wmf, .emf) are turned into SVG by the program
// veltftp-metafile, one short-lived process per picture, never inside the
// server: the conversion libraries read past the end of crafted files and
// one of them tears down the fontconfig state the server's fonts use. The
// child runs under a memory and CPU-time limit, is killed when it takes too
// long, and its output is bounded; whatever goes wrong is the picture's
// failure, the server goes on.
#pragma once

#include <QByteArray>

#include <filesystem>

#include "platform/base/status.h"
#include "transfer/metafile_limits.h"

namespace veltrano::transfer {

enum class MetafileKind { kWmf, kEmf };

// The converter program: veltftp-metafile beside the running program
// unless set otherwise (tests and tools built elsewhere).
std::filesystem::path MetafileConverterProgram();
void SetMetafileConverterProgram(const std::filesystem::path& program);

// Runs the converter on `file`. kCorruption with the converter's reason
// when it refuses the file, stops on a signal, runs too long or writes too
// much; kUnavailable when it cannot be started.
Result<QByteArray> ConvertMetafile(MetafileKind kind, const std::filesystem::path& file,
                                   const MetafileLimits& limits = {});

}  // namespace veltrano::transfer
