// The rules of the barn's network set-up (FeedNetSetupDialog): the values it
// starts with, the handheld's own addresses and the one it proposes, the
// test of the gateway and the node, and what "Test" and "OK" store.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "handheld/datastore/handheld_settings.h"
#include "handheld/feeding/link/feed_net_link.h"
#include "platform/base/status.h"
#include "platform/registry/registry.h"

namespace veltrano::trugo {

using Ipv4Octets = std::array<uint8_t, 4>;

inline constexpr int16_t kGatewayType = 602;
inline constexpr int kMaxNodeNumber = 125;

class FeedNetSetupModel {
 public:
  // Construction: the thresholds ("%.1f") and the two options from the
  // settings; no address, node 0.
  FeedNetSetupModel(int16_t type, std::string kind_name, const HandheldSettings& settings);

  int16_t type() const { return type_; }
  const std::string& kind_name() const { return kind_name_; }
  bool shows_thresholds() const { return type_ == 4000; }
  bool shows_options() const { return type_ == 5020; }

  // Takes the kind's stored node settings when there are any.
  void LoadNodeSettings(const registry::Registry& registry);
  // The handheld's own addresses: the last whose first octet is 168 or 172
  // is proposed, and applied at once while the fourth octet is still 0.
  void SetOwnAddresses(std::vector<Ipv4Octets> own);
  const std::vector<Ipv4Octets>& own_addresses() const { return own_; }
  int preselected() const { return preselected_; }
  // The user chose own address `index`: the gateway is on its network at .99,
  // node 1 for a DM5020, 8 for transponder stations.
  void ChooseOwnAddress(int index);

  struct TestResult {
    bool close = false;    // stored: the dialog closes
    std::string message;   // UTF-8; empty when there is none
  };
  // "Test" with the values in the controls (already checked to be within
  // 0..255 and 0..kMaxNodeNumber). Octet 4 or node 0 stores without a test;
  // otherwise the gateway must answer 602 and the node the barn's type (a
  // transponder barn also takes 5010 and 602), and only then are "Ip" and
  // "Node" stored.
  TestResult Test(feednet::FeedNetLink& link, registry::Registry& registry);

  // "OK": transponder barns store the thresholds, DM5020 barns the options
  // (the other bits of the options byte stay as they are).
  Status Ok(SettingsFile& settings) const;

  Ipv4Octets octets{};
  int node = 0;
  std::string current_limit;     // "Aktuel"
  std::string day_change_limit;  // "Døgn skift"
  bool bold_font = false;
  bool pen_halves = false;

 private:
  int16_t type_;
  std::string kind_name_;
  uint8_t display_flags_;
  std::vector<Ipv4Octets> own_;
  int preselected_ = -1;
};

}  // namespace veltrano::trugo
