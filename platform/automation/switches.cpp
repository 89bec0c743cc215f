/*
 * Parses the four server switches and turns them into a StartPlan. SwitchName does the matching.
 * ParseSwitches sets one flag per recognised argument and ignores everything else, and PlanStart
 * ranks the flags into one action plus a lifetime.
 */
#include "platform/automation/switches.h"

#include <strings.h>

namespace veltrano::automation {
namespace {

// The switch named by `arg` ("/RegServer", "-automation", ...), or nullptr.
const char* SwitchName(const std::string& arg) {
  // "--automation" gets past this check but fails the comparison, because the text after the first
  // character is "-automation".
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return nullptr;
  static const char* const kNames[] = {"REGSERVER", "UNREGSERVER", "AUTOMATION", "EMBEDDING"};
  for (const char* name : kNames) {
    // The whole rest of the argument must match, ignoring case, so "/Automations" is no switch.
    if (strcasecmp(arg.c_str() + 1, name) == 0) return name;
  }
  return nullptr;
}

}  // namespace

bool IsServerSwitch(const std::string& arg) { return SwitchName(arg) != nullptr; }

Switches ParseSwitches(const std::vector<std::string>& args) {
  Switches switches;
  for (const std::string& arg : args) {
    const std::string name = SwitchName(arg) ? SwitchName(arg) : "";
    if (name == "REGSERVER") switches.regserver = true;
    if (name == "UNREGSERVER") switches.unregserver = true;
    if (name == "AUTOMATION") switches.automation = true;
    if (name == "EMBEDDING") switches.embedding = true;
  }
  return switches;
}

Switches ParseSwitches(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseSwitches(args);
}

StartPlan PlanStart(const Switches& switches) {
  StartPlan plan;
  if (switches.regserver) {
    plan.action = StartAction::kRegisterAndExit;
  } else if (switches.unregserver) {
    plan.action = StartAction::kUnregisterAndExit;
  } else if (switches.automation || switches.embedding) {
    plan.action = StartAction::kRun;
  } else {
    plan.action = StartAction::kRegisterAndRun;
  }
  // The lifetime is chosen apart from the action, so "/RegServer /Automation" gives
  // kRegisterAndExit with kEndWithLastObject.
  plan.lifetime = switches.automation ? Lifetime::kEndWithLastObject : Lifetime::kKeepRunning;
  return plan;
}

}  // namespace veltrano::automation
