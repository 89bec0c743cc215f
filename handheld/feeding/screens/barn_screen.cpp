/*
 * Helpers shared by every barn screen: the no-connection message built from the barn's kind name,
 * its two message boxes, the retry-or-close choice after a failed poll, Enter detection, and the
 * caption placed in the navigation bar.
 */
#include "handheld/feeding/screens/barn_screen.h"

#include "handheld/grid/GridText.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {

QString NoConnectionText(const BarnScreenNames& names) {
  return QString::fromStdString(TableTextUtf8(3, 41)) + " " + QString::fromStdString(names.kind_name);
}

void ShowNoConnection(ui::Dialog& screen, const BarnScreenNames& names) {
  screen.MessageBox(NoConnectionText(names), ui::MB_OK);
}

bool AskKeepPolling(ui::Dialog& screen, const BarnScreenNames& names) {
  return screen.MessageBox(NoConnectionText(names), ui::MB_OKCANCEL, "Trugo") == ui::IDOK;
}

// Cancel ends the dialog with IDCANCEL and arms no timer, so the caller must return right after
// this call. OK arms kPollTimer once more.
void RetryOrClose(ui::Dialog& screen, const BarnScreenNames& names, unsigned retry_ms) {
  if (AskKeepPolling(screen, names)) {
    screen.SetTimer(kPollTimer, retry_ms);
  } else {
    screen.EndDialog(ui::IDCANCEL);
  }
}

bool IsEnterKey(const ui::Message& msg) { return msg.message == ui::WM_KEYDOWN && msg.wParam == ui::VK_RETURN; }

void ShowBarnCaption(ui::Dialog& screen, const BarnScreenNames& names) {
  screen.SetNavigationBarText(QString::fromStdString(names.caption));
}

QString DisplayText(std::string_view bytes) { return grid::ToDisplayText(bytes); }

}  // namespace veltrano::trugo
