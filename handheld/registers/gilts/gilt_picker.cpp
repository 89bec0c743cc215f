#include "handheld/registers/gilts/gilt_picker.h"

#include <cstdint>

#include "handheld/registers/gilts/gilt_pick_dialog.h"

namespace veltrano::trugo {

// Copies the indexes to int32_t so the dialog can point at them; offered lives until the function
// returns, past DoModal. Any answer but IDOK gives -1.
int PickGilt(QWidget* parent, GiltFile& gilts, const std::vector<int>& indexes) {
  const std::vector<int32_t> offered(indexes.begin(), indexes.end());
  GiltPickDialog pick(gilts, parent);
  pick.SetGilts(static_cast<int>(offered.size()), offered.data());
  if (pick.DoModal() != ui::IDOK) return -1;
  return pick.chosen();
}

}  // namespace veltrano::trugo
