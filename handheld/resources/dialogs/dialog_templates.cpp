/*
 * Maps each template number to the dialog template its builder function returns, and answers
 * lookups by number. All templates are built once, on first use, into one static map that every
 * lookup reads. Because the map is a std::map keyed by number, DialogTemplateNumbers lists the
 * numbers in ascending order. FindDialogTemplate returns a pointer into the map, or null for an
 * unknown number. DialogTemplateById aborts instead, so it is only for numbers known to be
 * registered.
 */
#include "handheld/resources/dialogs/dialog_templates.h"

#include <cstdlib>
#include <map>

#include "handheld/resources/dialogs/templates.h"

namespace veltrano::trugo {

namespace {

const std::map<int, ui::DialogTemplate>& AllTemplates() {
  // A function-local static, built on the first call and never changed afterwards. Pointers and
  // references handed out stay valid for the rest of the program.
  static const std::map<int, ui::DialogTemplate> all = {
      {kAboutTemplate, templates::About()},
      {kSyncTemplate, templates::Sync()},
      {kMainMenuTemplate, templates::MainMenu()},
      {kInputBoxTemplate, templates::InputBox()},
      {kPickListTemplate, templates::PickList()},
      {kErrorLogTemplate, templates::ErrorLog()},
      {kLanguageTemplate, templates::Language()},
      {kSowRangeTemplate, templates::SowRange()},
      {kSowCardTemplate, templates::SowCard()},
      {kNoTransponderTemplate, templates::NoTransponder()},
      {kWorkListRuleTemplate, templates::WorkListRule()},
      {kWorkListTemplate, templates::WorkList()},
      {kPenScreenTemplate, templates::PenScreen()},
      {kSowsInPenTemplate, templates::SowsInPen()},
      {kFeedNetSetupTemplate, templates::FeedNetSetup()},
      {kControllerScreenTemplate, templates::ControllerScreen()},
      {kControllerAlarmTemplate, templates::ControllerAlarms()},
      {kStationAlarmTemplate, templates::StationAlarms()},
      {kStationActivityTemplate, templates::StationActivity()},
      {kClimateTemplate, templates::Climate()},
      {kStationMonitorTemplate, templates::StationMonitor()},
      {kReaderSetupTemplate, templates::ReaderSetup()},
      {kReaderTestTemplate, templates::ReaderTest()},
      {kIntervalSettingsTemplate, templates::IntervalSettings()},
      {kSowEntryOptionTemplate, templates::SowEntryOption()},
      {kOrdersTemplate, templates::Orders()},
      {kOrderAnimalsTemplate, templates::OrderAnimals()},
      {kTestBatchTemplate, templates::TestBatch()},
      {kGiltNumberingTemplate, templates::GiltNumbering()},
      {kBatchIdentityTemplate, templates::BatchIdentity()},
      {kYoungStockTemplate, templates::YoungStock()},
      {kYoungStockTreatmentTemplate, templates::YoungStockTreatment()},
      {kGiltPickTemplate, templates::GiltPick()},
      {kGiltCardTemplate, templates::GiltCard()},
  };
  return all;
}

}  // namespace

const ui::DialogTemplate* FindDialogTemplate(int id) {
  auto it = AllTemplates().find(id);
  return it == AllTemplates().end() ? nullptr : &it->second;
}

std::vector<int> DialogTemplateNumbers() {
  std::vector<int> numbers;
  // The map's order makes the list ascending, e.g. 100 (about) before 107.
  for (const auto& [number, tmpl] : AllTemplates()) numbers.push_back(number);
  return numbers;
}

const ui::DialogTemplate& DialogTemplateById(int id) {
  const ui::DialogTemplate* found = FindDialogTemplate(id);
  // An unknown number ends the program here rather than returning a reference to nothing.
  if (found == nullptr) std::abort();
  return *found;
}

}  // namespace veltrano::trugo
