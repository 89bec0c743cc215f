/*
 * Tests SplitTerseLine on fixed cases and drives NmcliRas against a shell script placed in a fresh
 * folder for each test. The script appends its arguments to a calls file and prints canned terse
 * output for the two queries. The tests check loopback filtering, the capacity rule, handle
 * lookup, dial failure, and the argument lists that reach nmcli.
 */
#include "platform/dialup/nmcli_ras.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace veltrano::dialup {
namespace {

TEST(SplitTerseLine, ColonsAndEscapes) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  };
  // In the third case, "\\\\" in the source is two backslashes, which yield one backslash in the
  // field. The "::" yields an empty field.
  const std::vector<Case> cases = {
      {"a:b:c", {"a", "b", "c"}},
      {"My\\: Net:uuid:gsm", {"My: Net", "uuid", "gsm"}},
      {"back\\\\slash::x", {"back\\slash", "", "x"}},
      {"", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitTerseLine(c.line), c.fields) << c.line;
}

// A stand-in nmcli: a script that answers the queries from canned text and
// records every argument vector it got.
class NmcliScript : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* out = std::getenv("VELTRANO_TEST_OUTPUT");
    // The folder is removed and recreated in every SetUp, so the calls file starts empty for each
    // test.
    folder_ = std::filesystem::path(out != nullptr ? out : "/tmp") / "nmcli";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    script_ = folder_ / "nmcli";
    // Escaping is layered: the C++ source "\\\\:" becomes "\\:" in the script, printf prints "\:",
    // and SplitTerseLine turns that into a colon inside the name. "connection up id DSL" exits
    // with 4 so that dial fails.
    std::ofstream(script_) << "#!/bin/sh\n"
                              "echo \"$@\" >> '" << (folder_ / "calls").string() << "'\n"
                              "case \"$*\" in\n"
                              "  *'show --active') printf 'lo:u0:loopback:lo:activated\\nMobil\\\\: 4G:u1:gsm:cdc-wdm0:activated\\n' ;;\n"
                              "  *'NAME,TYPE connection show') printf 'Mobil\\\\: 4G:gsm\\nDSL:pppoe\\nlo:loopback\\n' ;;\n"
                              "  'connection up id DSL') exit 4 ;;\n"
                              "esac\n"
                              "exit 0\n";
    // owner_all includes the execute bit, so the script can be started as nmcli.
    std::filesystem::permissions(script_, std::filesystem::perms::owner_all);
  }

  std::string Calls() {
    std::ifstream in(folder_ / "calls");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path folder_;
  std::filesystem::path script_;
};

TEST_F(NmcliScript, EntriesAndActiveConnectionsWithoutLoopback) {
  NmcliRas ras(script_.string());
  std::vector<std::string> names;
  uint32_t count = 0;
  EXPECT_EQ(ras.EnumEntries(10, names, count), kSuccess);
  EXPECT_EQ(names, (std::vector<std::string>{"Mobil: 4G", "DSL"}));
  // Two entries with capacity 1 is too small, but count still reports 2.
  EXPECT_EQ(ras.EnumEntries(1, names, count), kErrorBufferTooSmall);
  EXPECT_EQ(count, 2u);

  std::vector<ActiveConnection> active;
  // Capacity 1 is enough because the loopback line is filtered out, leaving one connection.
  ASSERT_EQ(ras.EnumConnections(1, active, count), kSuccess);
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0].entry_name, "Mobil: 4G");
  EXPECT_EQ(active[0].device_name, "cdc-wdm0");
  ConnectionStatus status;
  EXPECT_EQ(ras.GetConnectStatus(active[0].handle, status), kSuccess);
  EXPECT_EQ(status.state, kStateConnected);
  // A handle that was never handed out is unknown to the object.
  EXPECT_EQ(ras.GetConnectStatus(active[0].handle + 7, status), kErrorInvalidHandle);
}

TEST_F(NmcliScript, DialAndHangUpPassNamesAsSingleArguments) {
  NmcliRas ras(script_.string());
  ConnectionHandle handle = 0;
  EXPECT_EQ(ras.Dial("Mobil: 4G", {}, handle), kSuccess);
  EXPECT_NE(handle, 0u);
  EXPECT_EQ(ras.HangUp(handle), kSuccess);
  // Fails because the script exits with 4 for this profile, and Run counts a nonzero exit as
  // failure.
  EXPECT_EQ(ras.Dial("DSL", {}, handle), kErrorDialFailed);
  const std::string calls = Calls();
  EXPECT_NE(calls.find("connection up id Mobil: 4G\n"), std::string::npos) << calls;
  // HangUp addresses the profile by the UUID u1 from the canned active list, not by its name.
  EXPECT_NE(calls.find("connection down uuid u1\n"), std::string::npos) << calls;
}

}  // namespace
}  // namespace veltrano::dialup
