// The error log (template 129): the lines of "errors.txt" that the desktop
// left in the data location. A double tap on a line opens the sow card on
// the sow whose number begins the line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class DataFileSet;

inline constexpr std::string_view kErrorLogName = "errors.txt";

class ErrorLogDialog : public ui::Dialog {
 public:
  explicit ErrorLogDialog(DataFileSet& files, QWidget* parent = nullptr);

  // Looks up the sow of line `row` (CardSowIndex gets the search's index
  // either way) and, when she is there, runs the sow card on her overview
  // page. Returns whether she was found.
  bool OpenSowOfLine(int row);

  // The 8-bit lines the list shows.
  const std::vector<std::string>& lines() const { return lines_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;

 private:
  DataFileSet& files_;
  std::vector<std::string> lines_;
};

}  // namespace veltrano::trugo
