/*
 * Shows a popup menu with one line per readable gilt in `indexes` and returns the position in
 * `indexes` of the chosen gilt, or -1 when nothing is chosen.
 */
#include "handheld/registers/gilt_picker.h"

#include <QWidget>

#include "handheld/datastore/day_number.h"
#include "handheld/registers/gilt_file.h"
#include "handheld/registers/order_rules.h"
#include "handheld/registers/register_prompts.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_host.h"

namespace veltrano::trugo {

// Each line as the gilt pick list shows it: id, sex, breed and age in weeks.
int PickGilt(QWidget* parent, GiltFile& gilts, const std::vector<int>& indexes) {
  ui::Menu menu;
  // Every line's age is counted against the start of the current week.
  const int week = WeekStart(TodayDayNumber());
  for (size_t i = 0; i < indexes.size(); ++i) {
    Result<GiltRecord> g = gilts.Read(indexes[i]);
    // An unreadable record is left out of the menu, but later items keep their own positions in
    // `indexes`.
    if (!g.ok()) continue;
    const std::string line =
        Format("%s, %s, %s, %s: %d", FileTextUtf8(g->dyr_id()).c_str(), RegisterText(6, g->sex() == 0 ? 84 : 85).c_str(),
               FileTextUtf8(g->breed()).c_str(), RegisterText(6, 82).c_str(), AgeInWeeks(week, g->birth_day()));
    // Item ids are position + 1, so a dismissed menu (below 1) cannot be mistaken for position 0.
    menu.AppendItem(static_cast<int>(i) + 1, QString::fromStdString(line));
  }
  ui::PopupRequest request;
  request.menu = &menu;
  request.owner = parent;
  request.position = parent != nullptr ? parent->mapToGlobal(QPoint(4, 40)) : QPoint();
  const int chosen = ui::TrackPopupMenu(request);
  // Example: the third entry has id 3 and returns position 2.
  return chosen >= 1 ? chosen - 1 : -1;
}

}  // namespace veltrano::trugo
