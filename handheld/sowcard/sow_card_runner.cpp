#include "handheld/sowcard/sow_card_runner.h"

#include "handheld/datastore/data_file_set.h"
#include "handheld/shell/handover.h"
#include "handheld/sowcard/sow_card_dialog.h"

namespace veltrano::trugo {

void InstallSowCard() {
  SetSowCardRunner([](QWidget* parent) {
    SowCardDialog card(ProcessDataFileSet(), parent);
    return card.DoModal();
  });
}

}  // namespace veltrano::trugo
