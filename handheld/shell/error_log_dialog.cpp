/*
 * Shows the error log file as a list and opens the sow card for a double-tapped line. The file is
 * read again each time the dialog opens, and lines_ keeps the 8-bit lines so a list row indexes
 * the same line. OpenSowOfLine sets CardSowIndex and CardOpenMode before RunSowCard.
 */
#include "handheld/shell/error_log_dialog.h"

#include <QListWidget>
#include <fstream>
#include <iterator>

#include "handheld/datastore/data_file_set.h"
#include "handheld/grid/GridText.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/generic_dialog_ids.h"
#include "handheld/shell/generic_dialog_rules.h"
#include "handheld/shell/handover.h"

namespace veltrano::trugo {

namespace ids = generic_ids;

namespace {

// The sow card's overview page, as an opening mode.
constexpr int kOpenOnOverview = -3;

// Reads the raw bytes to the end; a file that cannot be opened gives an empty string.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ErrorLogDialog::ErrorLogDialog(DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kErrorLogTemplate), parent), files_(files) {}

bool ErrorLogDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // The whole file as it is now, whatever size an earlier look found.
  lines_ = SplitListLines(ReadWhole(files_.DataFilePath(kErrorLogName)), false);
  QListWidget* list = List(ids::kList);
  for (const std::string& line : lines_) list->addItem(grid::ToDisplayText(line));
  return true;
}

bool ErrorLogDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  // A double tap opens the sow of the current row; every other command goes to the base dialog.
  if (id == ids::kList && code == ui::LBN_DBLCLK) {
    OpenSowOfLine(List(ids::kList)->currentRow());
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

bool ErrorLogDialog::OpenSowOfLine(int row) {
  // The row comes from the list widget, which gives -1 when nothing is selected, so it is checked
  // against lines_.
  if (row < 0 || row >= static_cast<int>(lines_.size())) return false;
  SowTable& sows = files_.sow_table();
  CardSowIndex = sows.FindSowIndex(SowNumberOfErrorLine(lines_[static_cast<size_t>(row)]));
  if (!sows.SowFound()) return false;
  CardOpenMode = kOpenOnOverview;
  RunSowCard(this);
  return true;
}

}  // namespace veltrano::trugo
