// TFormPrintToPDF: runs a report script against the print control and
// writes the document as a PDF file beside the script (PDFRapport makes one
// per call). The script language is described in docs/report-script.md.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "transfer/print_control.h"
#include "transfer/report_limits.h"
#include "transfer/report_picture.h"

namespace veltrano::transfer {

// An error that stops a report: no PDF is written.
class ReportError : public std::runtime_error {
 public:
  explicit ReportError(const std::string& message) : std::runtime_error(message) {}
};

class TFormPrintToPDF {
 public:
  // Traces "TFormPrintToPDF::TFormPrintToPDF". A report that goes past
  // `limits` stops with a ReportError that names the limit (and the line).
  explicit TFormPrintToPDF(const ReportLimits& limits = {});
  TFormPrintToPDF(const TFormPrintToPDF&) = delete;
  TFormPrintToPDF& operator=(const TFormPrintToPDF&) = delete;

  // Renders the script at `script_path` (UTF-8 path) and writes the PDF
  // beside it. `nr` is not used. Throws ReportError or PrintControlError
  // when the report stops; then no PDF is written. The time limit counts
  // from here.
  void PrintReport(int16_t nr, const std::string& script_path);

  // Reads and runs the script against the print control.
  void RunScript(const std::string& script_path);

  // The letterhead of a Header line (argument: 8 fields, 8-bit text).
  void DrawHeader(const std::string& argument);

  PrintControl& printer() { return printer_; }

 private:
  // Runs one line; the first line that is not an Orientation line starts
  // the document.
  void RunOneLine(const std::string& line, bool& started);
  void RunLine(const std::string& keyword, const std::string& argument);
  std::shared_ptr<const ReportPicture> Picture(const std::string& file);

  ReportLimits limits_;
  ReportDeadline deadline_;
  size_t picture_bytes_ = 0;
  PrintControl printer_;
  int32_t saved_x_ = 0;
  int32_t saved_y_ = 0;
  // Pictures already read in this run, so a letterhead on every page is
  // read and held once.
  std::map<std::string, std::shared_ptr<const ReportPicture>> pictures_;
};

// The script's 8-bit text (Windows ANSI) as a QString.
QString ScriptText(const std::string& bytes);

}  // namespace veltrano::transfer
