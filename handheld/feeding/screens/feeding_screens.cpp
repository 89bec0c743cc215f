/*
 * Each Run function builds one feeding dialog on the barn's link and node, runs it modally over
 * parent and returns DoModal's result, and the dialog lives only for that call. Every function
 * dereferences barn.link, so it must not be null.
 */
#include "handheld/feeding/screens/feeding_screens.h"

#include "handheld/feeding/screens/climate_dialog.h"
#include "handheld/feeding/screens/controller_alarm_dialog.h"
#include "handheld/feeding/screens/controller_screen_dialog.h"
#include "handheld/feeding/screens/station_alarm_dialog.h"
#include "handheld/feeding/screens/station_monitor_dialog.h"

namespace veltrano::trugo {

int RunStationActivity(QWidget* parent, const FeedingBarn& barn, const std::filesystem::path& documents,
                       SowCardOpener open_sow_card) {
  // The picture folder is set on the class before the dialog is built, so the screen finds
  // "station.bmp" there.
  StationMonitorDialog::SetPictureFolder(documents);
  StationActivityDialog screen(ControllerNode(*barn.link, barn.node), ProcessStationTextCache(), barn.names,
                               std::move(open_sow_card), parent);
  return screen.DoModal();
}

int RunStationAlarms(QWidget* parent, const FeedingBarn& barn) {
  StationAlarmDialog screen(ControllerNode(*barn.link, barn.node), ProcessStationTextCache(), barn.names, parent);
  return screen.DoModal();
}

int RunControllerAlarms(QWidget* parent, const FeedingBarn& barn) {
  ControllerAlarmDialog screen(ControllerNode(*barn.link, barn.node), barn.names, parent);
  return screen.DoModal();
}

int RunClimateView(QWidget* parent, const FeedingBarn& barn) {
  // The climate screen takes the link and node itself, building its own ClimateBarn, while the
  // other screens get a ControllerNode.
  ClimateDialog screen(*barn.link, barn.node, barn.names, parent);
  return screen.DoModal();
}

int RunControllerScreen(QWidget* parent, const FeedingBarn& barn, bool bold_panel) {
  ControllerScreenDialog screen(ControllerNode(*barn.link, barn.node), ProcessControllerTexts(), bold_panel, parent);
  // This dialog's constructor takes no names, so they are set before DoModal, ahead of the
  // messages and caption that OnInitDialog shows.
  screen.SetNames(barn.names.kind_name, barn.names.caption);
  return screen.DoModal();
}

}  // namespace veltrano::trugo
