// The gilt pick list (template 120): the caller hands in gilt indices, the
// user chooses one line. After IDOK chosen() is the index of the chosen line
// in the caller's array, -1 when none was chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class GiltFile;

class GiltPickDialog : public ui::Dialog {
 public:
  explicit GiltPickDialog(const GiltFile& gilts, QWidget* parent = nullptr);

  // `indices` points at `count` gilt indices, listed in that order.
  // REQUIRES: the array outlives the dialog's run.
  void SetGilts(int count, const int32_t* indices);

  int chosen() const { return chosen_; }
  // The 8-bit lines the list shows.
  const std::vector<std::string>& lines() const { return lines_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  void OnOK() override;

 private:
  const GiltFile& gilts_;
  int count_ = 0;
  const int32_t* indices_ = nullptr;
  int chosen_ = -1;
  std::vector<std::string> lines_;
};

}  // namespace veltrano::trugo
