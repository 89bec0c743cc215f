// The pen screens the sow card opens: from the sow's pen field by the herd's
// pen files (Big Dutchman, Schauer, Pellon, DM6000) and from her feeding rows
// (DM5020, Funki). Each runs on the process data-file set with PenScreenPen
// and PenScreenMode as the card set them. The program calls this at start-up.
#pragma once

namespace veltrano::trugo {

void InstallCardPenScreens();

}  // namespace veltrano::trugo
