// The handheld's dialog templates as data, by template number. Screens build
// themselves from these tables (ui::Dialog); the layout is in dialog units.
#pragma once

#include <vector>

#include "platform/ui/dialog_template.h"

namespace veltrano::trugo {

inline constexpr int kAboutTemplate = 100;
inline constexpr int kNoTransponderTemplate = 110;
inline constexpr int kPenScreenTemplate = 109;
inline constexpr int kOrdersTemplate = 111;
inline constexpr int kOrderAnimalsTemplate = 113;
inline constexpr int kTestBatchTemplate = 115;
inline constexpr int kGiltNumberingTemplate = 116;
inline constexpr int kBatchIdentityTemplate = 119;
inline constexpr int kYoungStockTemplate = 131;
inline constexpr int kYoungStockTreatmentTemplate = 132;
inline constexpr int kGiltCardTemplate = 112;
inline constexpr int kInputBoxTemplate = 114;
inline constexpr int kSowsInPenTemplate = 117;
inline constexpr int kPickListTemplate = 118;
inline constexpr int kGiltPickTemplate = 120;
inline constexpr int kSyncTemplate = 121;
inline constexpr int kMainMenuTemplate = 122;
inline constexpr int kFeedNetSetupTemplate = 123;
inline constexpr int kErrorLogTemplate = 129;
inline constexpr int kSowCardTemplate = 130;
inline constexpr int kWorkListRuleTemplate = 136;
inline constexpr int kWorkListTemplate = 138;
inline constexpr int kLanguageTemplate = 140;
inline constexpr int kSowRangeTemplate = 148;
inline constexpr int kControllerScreenTemplate = 124;
inline constexpr int kControllerAlarmTemplate = 125;
inline constexpr int kStationAlarmTemplate = 126;
inline constexpr int kStationActivityTemplate = 127;
inline constexpr int kClimateTemplate = 133;
inline constexpr int kStationMonitorTemplate = 134;
inline constexpr int kReaderSetupTemplate = 107;
inline constexpr int kReaderTestTemplate = 108;
inline constexpr int kIntervalSettingsTemplate = 139;
inline constexpr int kSowEntryOptionTemplate = 147;

// The template with that number. REQUIRES: the number is one of the
// constants above (an unknown number is a programming error and aborts).
const ui::DialogTemplate& DialogTemplateById(int id);

// The template, or null when the program has none of that number.
const ui::DialogTemplate* FindDialogTemplate(int id);

// The numbers of all templates, ascending (the layout check walks them).
std::vector<int> DialogTemplateNumbers();

}  // namespace veltrano::trugo
