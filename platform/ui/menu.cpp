/*
 * Builds a menu as a flat list of items, each a command, a separator or a shared sub-menu, and
 * answers which enabled command ids the tree holds, searched depth first.
 */
#include "platform/ui/menu.h"

namespace veltrano::ui {

void Menu::AppendItem(int id, const QString& text, bool enabled, bool checked) {
  MenuItem item;
  item.id = id;
  item.text = text;
  item.enabled = enabled;
  item.checked = checked;
  items_.push_back(std::move(item));
}

void Menu::AppendSeparator() {
  MenuItem item;
  item.separator = true;
  items_.push_back(std::move(item));
}

void Menu::AppendSubMenu(const QString& text, Menu submenu) {
  MenuItem item;
  item.text = text;
  item.submenu = std::make_shared<Menu>(std::move(submenu));
  items_.push_back(std::move(item));
}

bool Menu::ContainsCommand(int id) const {
  for (int candidate : CommandIds()) {
    if (candidate == id) return true;
  }
  return false;
}

// Sub-menus are walked whatever their own entry's enabled flag is. Separators and disabled items
// give no id.
std::vector<int> Menu::CommandIds() const {
  std::vector<int> ids;
  for (const MenuItem& item : items_) {
    if (item.submenu) {
      for (int id : item.submenu->CommandIds()) ids.push_back(id);
    } else if (!item.separator && item.enabled) {
      ids.push_back(item.id);
    }
  }
  return ids;
}

}  // namespace veltrano::ui
