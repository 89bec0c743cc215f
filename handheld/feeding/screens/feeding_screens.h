// How the barn buttons open the feeding screens of a networked barn: each
// runs modally over `parent` on the barn's controller.
#pragma once

#include <filesystem>
#include <string>

#include "handheld/feeding/link/feed_net_link.h"
#include "handheld/feeding/screens/barn_screen.h"
#include "handheld/feeding/screens/station_activity_dialog.h"

class QWidget;

namespace veltrano::trugo {

struct FeedingBarn {
  feednet::FeedNetLink* link = nullptr;  // the program's link, settings loaded
  uint8_t node = 0;                      // the barn's configured node
  BarnScreenNames names;
};

// "Aktivitet" of a transponder-station barn; `documents` is where
// "station.bmp" lies, `open_sow_card` opens the card of a sow by number.
int RunStationActivity(QWidget* parent, const FeedingBarn& barn, const std::filesystem::path& documents,
                       SowCardOpener open_sow_card);
// "Alarmer": the transponder-station list, or the DM5020 list.
int RunStationAlarms(QWidget* parent, const FeedingBarn& barn);
int RunControllerAlarms(QWidget* parent, const FeedingBarn& barn);
// The climate barn button.
int RunClimateView(QWidget* parent, const FeedingBarn& barn);
// The DM5020 text display; `bold_panel` is bit 0 of the settings' display
// flags.
int RunControllerScreen(QWidget* parent, const FeedingBarn& barn, bool bold_panel);

}  // namespace veltrano::trugo
