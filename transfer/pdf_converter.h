// Stands in for the PDF control of the report form: paints a print
// document page by page with QPainter onto QPdfWriter (1440 dots per inch,
// so device units are twips) and puts the file in place only when it is
// complete, so a failed conversion never leaves half a PDF or destroys an
// older one.
#pragma once

#include <filesystem>

#include "platform/base/status.h"
#include "transfer/print_document.h"
#include "transfer/report_limits.h"

namespace veltrano::transfer {

// Writes `document` as a PDF file; a document without pages gives one page
// like `blank`. Past `deadline` (looked at before and after each item a
// page paints) it stops with kTimedOut and writes nothing.
Status ConvertDocument(const PrintDocument& document, const Page& blank, const std::filesystem::path& file,
                       const ReportDeadline& deadline = ReportDeadline());

}  // namespace veltrano::transfer
