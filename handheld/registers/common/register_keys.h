// The keys of the register screens (gilt card, gilt work list, orders,
// test batches, gilt numbering, young stock), handled
// before the dialog sees them: F8 types '*', F9 and F13 '#', F15 '-'; F12
// opens a read window on the tag reader; every second F2 hot key moves the
// focus (a Tab to the grid when the grid has it); F1 and '#' open the
// screen's list menu while no cell is being edited.
#pragma once

#include <functional>

#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class RegisterKeys {
 public:
  // `grid` is the screen's list (a Tab goes to it); `open_menu` may be
  // empty for a screen without a list menu.
  RegisterKeys(ui::Dialog& dialog, ui::Window& grid, std::function<void()> open_menu = {})
      : RegisterKeys(dialog, [&grid] { return &grid; }, std::move(open_menu)) {}
  // `grid` names the list at the time of the key (a screen with two lists
  // shows one at a time); it may answer null.
  RegisterKeys(ui::Dialog& dialog, std::function<ui::Window*()> grid, std::function<void()> open_menu)
      : dialog_(dialog), grid_(std::move(grid)), open_menu_(std::move(open_menu)) {}

  // True when the key was taken; `editing` is the grid's edit state.
  bool Translate(const ui::Message& msg, bool editing);

 private:
  ui::Dialog& dialog_;
  std::function<ui::Window*()> grid_;
  std::function<void()> open_menu_;
  int f2_presses_ = 0;
};

}  // namespace veltrano::trugo
