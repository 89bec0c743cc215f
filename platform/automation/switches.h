// Stands in for the command-line handling of an ATL out-of-process server:
// the switches REGSERVER, UNREGSERVER, AUTOMATION and EMBEDDING, each written
// after "/" or "-" in any case, and what the server does at start for them.
#pragma once

#include <string>
#include <vector>

namespace veltrano::automation {

struct Switches {
  bool regserver = false;
  bool unregserver = false;
  bool automation = false;   // started by the bus for a client
  bool embedding = false;    // started by the bus; keeps running without objects
};

// Reads the switches from the arguments after the program name. Arguments
// that are not one of the four switches are left to the program.
Switches ParseSwitches(const std::vector<std::string>& args);
Switches ParseSwitches(int argc, const char* const* argv);

// True when `arg` is one of the four switches (so a program can tell its own
// options apart from them).
bool IsServerSwitch(const std::string& arg);

enum class StartAction {
  kRegisterAndExit,    // REGSERVER: register, end with 0
  kUnregisterAndExit,  // UNREGSERVER: unregister, end with 0
  kRegisterAndRun,     // no switch: started by hand, re-registers itself
  kRun,                // AUTOMATION or EMBEDDING: started for a client
};

// What the server ends on once it runs.
enum class Lifetime {
  kEndWithLastObject,  // AUTOMATION: quit when the last object is released
  kKeepRunning,        // EMBEDDING or by hand: run until told to close
};

struct StartPlan {
  StartAction action = StartAction::kRegisterAndRun;
  Lifetime lifetime = Lifetime::kKeepRunning;
};

// REGSERVER wins over UNREGSERVER, which wins over running; AUTOMATION on the
// command line makes the server end with its last object.
StartPlan PlanStart(const Switches& switches);

}  // namespace veltrano::automation
