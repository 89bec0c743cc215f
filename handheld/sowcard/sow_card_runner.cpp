/*
 * Registers the sow card and the unknown-tag dialog as the runners that handover.h calls, both
 * working on the process's data-file set. The unknown-tag answer carries the sow index decoded
 * from the dialog's result, and marks her as created or given only when that index is not
 * negative.
 */
#include "handheld/sowcard/sow_card_runner.h"

#include "handheld/datastore/data_file_set.h"
#include "handheld/shell/handover.h"
#include "handheld/sowcard/no_transponder_dialog.h"
#include "handheld/sowcard/sow_card_dialog.h"

namespace veltrano::trugo {

void InstallSowCard() {
  SetSowCardRunner([](QWidget* parent) {
    SowCardDialog card(ProcessDataFileSet(), parent);
    return card.DoModal();
  });
  SetUnknownTagRunner([](QWidget* parent, bool text_tag, int32_t number, std::string_view text) {
    int result = kNoTransponderNothing;
    {
      // The dialog is scoped, so it is closed before the answer is built.
      NoTransponderDialog dialog(ProcessDataFileSet(), MakeReadTag(text_tag, number, text), parent);
      result = dialog.DoModal();
    }
    UnknownTagAnswer answer;
    answer.sow_index = DecodeNoTransponderResult(result);
    if (answer.sow_index >= 0) {
      answer.kind = result >= kNoTransponderCreatedBase ? UnknownTagAnswer::kCreated : UnknownTagAnswer::kGiven;
    }
    return answer;
  });
}

}  // namespace veltrano::trugo
