// Tests of screens with grids: a notification sent to the screen as its grid
// would send it.
#pragma once

#include <cstdint>

#include "handheld/grid/GridNotify.h"
#include "platform/ui/window.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo::grid::testing {

// WM_NOTIFY with a GridNotify of `code` for (row, col) from control `id`;
// the screen's answer.
inline veltrano::ui::LRESULT SendGridNotify(veltrano::ui::Window& screen, int id, int code, int row, int col) {
  GridNotify n;
  n.idFrom = static_cast<std::uintptr_t>(id);
  n.code = code;
  n.iRow = row;
  n.iColumn = col;
  return screen.WindowProc(veltrano::ui::WM_NOTIFY, static_cast<veltrano::ui::WPARAM>(id), reinterpret_cast<veltrano::ui::LPARAM>(&n));
}

}  // namespace veltrano::trugo::grid::testing
