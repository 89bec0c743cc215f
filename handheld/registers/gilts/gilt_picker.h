// Offers several gilts (Polte.dat indexes) for the user to choose one:
// returns the position chosen, -1 when none was.
#pragma once

#include <vector>

class QWidget;

namespace veltrano::trugo {

class GiltFile;

int PickGilt(QWidget* parent, GiltFile& gilts, const std::vector<int>& indexes);

}  // namespace veltrano::trugo
