// The handheld's dialog templates as data, by template number. Screens build
// themselves from these tables (ui::Dialog); the layout is in dialog units.
#pragma once

#include <vector>

#include "platform/ui/dialog_template.h"

namespace veltrano::trugo {

inline constexpr int kAboutTemplate = 100;
inline constexpr int kGiltCardTemplate = 112;
inline constexpr int kInputBoxTemplate = 114;
inline constexpr int kPickListTemplate = 118;
inline constexpr int kGiltPickTemplate = 120;
inline constexpr int kSyncTemplate = 121;
inline constexpr int kMainMenuTemplate = 122;
inline constexpr int kErrorLogTemplate = 129;
inline constexpr int kWorkListRuleTemplate = 136;
inline constexpr int kWorkListTemplate = 138;
inline constexpr int kLanguageTemplate = 140;
inline constexpr int kSowRangeTemplate = 148;

// The template with that number. REQUIRES: the number is one of the
// constants above (an unknown number is a programming error and aborts).
const ui::DialogTemplate& DialogTemplateById(int id);

// The template, or null when the program has none of that number.
const ui::DialogTemplate* FindDialogTemplate(int id);

// The numbers of all templates, ascending (the layout check walks them).
std::vector<int> DialogTemplateNumbers();

}  // namespace veltrano::trugo
