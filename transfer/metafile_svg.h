// Windows metafiles (libwmf) and enhanced metafiles (libemf2svg) as SVG
// text. These libraries read past the end of crafted files and libemf2svg
// tears down the process's fontconfig, so only the converter program
// veltftp-metafile links them; the server runs it per picture
// (metafile_converter.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/base/status.h"

namespace veltrano::transfer {

// The SVG text of a Windows metafile (with or without its placeable header),
// or of an enhanced metafile; kCorruption when the library refuses it.
Result<std::string> WmfToSvg(std::string_view wmf);
Result<std::string> EmfToSvg(std::string_view emf);

}  // namespace veltrano::transfer
