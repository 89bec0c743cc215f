/*
 * Checks switch parsing and start planning with a table. Each case's arguments go through
 * ParseSwitches and then PlanStart, and both the action and the lifetime are compared. A second
 * test covers the argv overload, which skips the program name, and IsServerSwitch.
 */
#include "platform/automation/switches.h"

#include <gtest/gtest.h>

namespace veltrano::automation {
namespace {

struct SwitchCase {
  std::vector<std::string> args;
  StartAction action;
  Lifetime lifetime;
};

TEST(SwitchesTest, PlansTheStartFromTheSwitchesInAnyCaseAfterSlashOrDash) {
  // "-UnRegServer /RegServer" shows that REGSERVER wins whatever the order, and "-EMBEDDING
  // /automation" shows that AUTOMATION alone decides the lifetime.
  const SwitchCase cases[] = {
      {{}, StartAction::kRegisterAndRun, Lifetime::kKeepRunning},
      {{"/RegServer"}, StartAction::kRegisterAndExit, Lifetime::kKeepRunning},
      {{"-regserver"}, StartAction::kRegisterAndExit, Lifetime::kKeepRunning},
      {{"/UNREGSERVER"}, StartAction::kUnregisterAndExit, Lifetime::kKeepRunning},
      {{"-UnRegServer", "/RegServer"}, StartAction::kRegisterAndExit, Lifetime::kKeepRunning},
      {{"/Automation"}, StartAction::kRun, Lifetime::kEndWithLastObject},
      {{"-automation"}, StartAction::kRun, Lifetime::kEndWithLastObject},
      {{"/Embedding"}, StartAction::kRun, Lifetime::kKeepRunning},
      {{"-EMBEDDING", "/automation"}, StartAction::kRun, Lifetime::kEndWithLastObject},
      // Not switches: no prefix, a doubled prefix, a prefix alone, a longer word.
      {{"Automation"}, StartAction::kRegisterAndRun, Lifetime::kKeepRunning},
      {{"--automation"}, StartAction::kRegisterAndRun, Lifetime::kKeepRunning},
      {{"/"}, StartAction::kRegisterAndRun, Lifetime::kKeepRunning},
      {{"/Automations", "--help"}, StartAction::kRegisterAndRun, Lifetime::kKeepRunning},
  };
  for (const SwitchCase& c : cases) {
    std::string label;
    for (const std::string& arg : c.args) label += arg + " ";
    // Tags every failure in this loop pass with the case's arguments, so a failing row can be
    // identified.
    SCOPED_TRACE(label);
    const StartPlan plan = PlanStart(ParseSwitches(c.args));
    EXPECT_EQ(plan.action, c.action);
    EXPECT_EQ(plan.lifetime, c.lifetime);
  }
}

TEST(SwitchesTest, ReadsArgvAfterTheProgramName) {
  const char* argv[] = {"/Automation", "-Embedding"};
  // With argc 2 only argv[1], "-Embedding", is read.
  const Switches switches = ParseSwitches(2, argv);
  EXPECT_FALSE(switches.automation);  // argv[0] is the program
  EXPECT_TRUE(switches.embedding);
  EXPECT_TRUE(IsServerSwitch("/unregserver"));
  // A doubled dash makes "--config" no switch.
  EXPECT_FALSE(IsServerSwitch("--config"));
}

}  // namespace
}  // namespace veltrano::automation
