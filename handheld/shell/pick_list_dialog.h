// The pick list (template 118): the user chooses a code of "koder.txt", an
// entry of "journal.txt" or one of the names "DM6000.dat" stores. Prepare it
// with exactly one of the Pick calls, run it; the caller's value is written
// only when the dialog ends with IDOK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class DataFileSet;

class PickListDialog : public ui::Dialog {
 public:
  explicit PickListDialog(const DataFileSet& files, QWidget* parent = nullptr);

  // `code` holds the current code (or is empty) and receives the chosen one,
  // at most 6 bytes.
  void PickCode(std::string* code);
  // `number` holds the current journal number and receives the chosen one.
  void PickJournal(int32_t* number);
  // Lists `count` names from byte 12 + `offset` of "DM6000.dat"; `index`
  // holds the current 1-based choice and receives the new one.
  void PickStoredName(int offset, int16_t count, int16_t* index);

  // The 8-bit lines the list shows.
  const std::vector<std::string>& lines() const { return lines_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  void OnOK() override;

 private:
  enum class Mode { kCode, kJournal, kStoredName };

  void ListStoredNames();
  int SelectedRow() const;

  const DataFileSet& files_;
  Mode mode_ = Mode::kCode;
  std::string* code_ = nullptr;
  int32_t* number_ = nullptr;
  int offset_ = 0;
  int16_t count_ = 0;
  int16_t* index_ = nullptr;
  std::vector<std::string> lines_;
};

}  // namespace veltrano::trugo
