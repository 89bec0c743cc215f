#include "handheld/feeding/screens/barn_screen.h"

#include "handheld/grid/GridText.h"
#include "handheld/resources/texts/text_table.h"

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

void ShowBarnCaption(ui::Dialog& screen, const BarnScreenNames& names) {
  screen.SetWindowText(QString::fromStdString(names.caption));
}

QString DisplayText(std::string_view bytes) { return grid::ToDisplayText(bytes); }

}  // namespace veltrano::trugo
