// A pop-up menu as data: items with command ids, separators and sub-menus.
// The host shows it and answers the chosen command id.
#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace veltrano::ui {

class Menu;

struct MenuItem {
  int id = 0;                    // command id; 0 for separators and sub-menus
  QString text;
  bool separator = false;
  bool enabled = true;
  bool checked = false;
  std::shared_ptr<Menu> submenu;  // set for a sub-menu entry
};

class Menu {
 public:
  void AppendItem(int id, const QString& text, bool enabled = true, bool checked = false);
  void AppendSeparator();
  void AppendSubMenu(const QString& text, Menu submenu);

  const std::vector<MenuItem>& items() const { return items_; }
  bool empty() const { return items_.empty(); }
  // Whether an enabled item with this id exists here or in a sub-menu.
  bool ContainsCommand(int id) const;
  // The ids of the enabled items, sub-menus included, top to bottom.
  std::vector<int> CommandIds() const;

 private:
  std::vector<MenuItem> items_;
};

}  // namespace veltrano::ui
