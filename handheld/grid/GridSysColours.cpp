/*
 * Keeps one shared SystemColours copy, starting at the defaults; Current returns a copy and
 * SetCurrent replaces it.
 */
#include "handheld/grid/GridSysColours.h"

namespace veltrano::trugo::grid::syscolour {

namespace {
SystemColours g_current;
}  // namespace

SystemColours Current() { return g_current; }

void SetCurrent(const SystemColours& colours) { g_current = colours; }

}  // namespace veltrano::trugo::grid::syscolour
