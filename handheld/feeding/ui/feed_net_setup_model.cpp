/*
 * Holds the values of a barn's network set-up and the rules behind them. The constructor copies
 * the thresholds and display options from the settings. LoadNodeSettings and then SetOwnAddresses
 * fill in the address, in that order, so that a stored address is kept. Test points the process
 * feed-net link at the address, checks the gateway's and then the node's register 1, and only then
 * writes the node settings under the kind name. Ok writes the thresholds or the options, depending
 * on the type. The octets are kept in host order, and AddressOf turns them into a socket address.
 */
#include "handheld/feeding/ui/feed_net_setup_model.h"

#include <arpa/inet.h>

#include <cstdio>

#include "handheld/datastore/link_settings.h"
#include "handheld/datastore/text_helpers.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/base/byte_order.h"

namespace veltrano::trugo {

namespace {

std::string OneDecimal(float value) {
  char text[32];
  // "%.1f" keeps one decimal; the tests expect 1.25f to show as "1.2" and 3.0f as "3.0".
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  return text;
}

sockaddr_in AddressOf(const Ipv4Octets& o) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(kFeedNodePort);
  // The first octet goes into the top byte, so {172, 20, 1, 99} becomes the host value 0xAC140163.
  // htonl then puts it in network order, alongside the feed node port.
  const uint32_t host = (uint32_t{o[0]} << 24) | (uint32_t{o[1]} << 16) | (uint32_t{o[2]} << 8) | o[3];
  a.sin_addr.s_addr = htonl(host);
  return a;
}

}  // namespace

FeedNetSetupModel::FeedNetSetupModel(int16_t type, std::string kind_name, const HandheldSettings& settings)
    : current_limit(OneDecimal(settings.RestFeedLimits[0])),
      day_change_limit(OneDecimal(settings.RestFeedLimits[1])),
      bold_font((settings.DisplayFlags & 0x01) != 0),
      pen_halves((settings.DisplayFlags & 0x02) != 0),
      type_(type),
      kind_name_(std::move(kind_name)),
      display_flags_(settings.DisplayFlags) {}

void FeedNetSetupModel::LoadNodeSettings(const registry::Registry& registry) {
  FeedNodeSettings stored;
  // When nothing is stored for this kind name, the address and node stay unchanged.
  if (!ReadFeedNodeSettings(registry, kind_name_, stored)) return;
  // This reverses AddressOf: ntohl brings the address back to host order, and the octets are then
  // taken from the top byte down.
  const uint32_t host = ntohl(stored.FeedNodeAddress.sin_addr.s_addr);
  octets = {static_cast<uint8_t>(host >> 24), static_cast<uint8_t>(host >> 16), static_cast<uint8_t>(host >> 8),
            static_cast<uint8_t>(host)};
  node = stored.FeedNodeNumber;
}

void FeedNetSetupModel::SetOwnAddresses(std::vector<Ipv4Octets> own) {
  own_ = std::move(own);
  preselected_ = -1;
  for (size_t k = 0; k < own_.size(); ++k) {
    if (own_[k][0] == 168 || own_[k][0] == 172) preselected_ = static_cast<int>(k);
  }
  // The proposal is applied only while octets[3] is 0, so a loaded address with a nonzero last
  // octet is kept.
  if (preselected_ >= 0 && octets[3] == 0) ChooseOwnAddress(preselected_);
}

void FeedNetSetupModel::ChooseOwnAddress(int index) {
  // An index outside the list, including the -1 passed for a missing combo, changes nothing.
  if (index < 0 || index >= static_cast<int>(own_.size())) return;
  const Ipv4Octets& own = own_[static_cast<size_t>(index)];
  octets = {own[0], own[1], own[2], 99};
  // Barn types other than 5020 and 4000 keep whatever node they had.
  if (type_ == 5020) node = 1;
  if (type_ == 4000) node = 8;
}

FeedNetSetupModel::TestResult FeedNetSetupModel::Test(feednet::FeedNetLink& link, registry::Registry& registry) {
  // The settings are built before the branches, so the untested store writes the address and node
  // exactly as entered, with the .0 included.
  const FeedNodeSettings settings{AddressOf(octets), static_cast<int16_t>(node)};
  TestResult result;
  if (octets[3] == 0 || node == 0) {
    // Stored untested; an address ending in .0 leaves the barn unconfigured.
    link.UseNode(AddressOf({octets[0], octets[1], octets[2], 0}), link.node());
    WriteFeedNodeSettings(registry, kind_name_, settings);
    result.close = true;
    return result;
  }
  link.UseNode(AddressOf(octets), static_cast<int16_t>(node));
  const std::string no_connection(TableTextUtf8(3, 41));
  uint8_t value[2] = {};
  // Register 1 holds the device type. Its two bytes are read as a big-endian 16-bit value,
  // matching how the tests write it high byte first.
  if (!link.ReadGatewayRegister(1, 0, 2, value).ok()) {
    // The table text ends with its own colon: the gateway's type follows
    // after a blank, as a barn's name does.
    result.message = no_connection + " 602";
    return result;
  }
  if (LoadBe16(value) != kGatewayType) {
    result.message = "Node <> 602";
    return result;
  }
  // The node is asked only after the gateway has proved to be type 602.
  if (!link.ReadNodeRegister(static_cast<uint8_t>(node), 1, 0, 2, value).ok()) {
    result.message = no_connection + " " + kind_name_;
    return result;
  }
  const int16_t node_type = LoadBe16(value);
  // A transponder barn (4000) also accepts 5010 or a node that reports the gateway type; a DM5020
  // barn accepts only 5020.
  const bool accepted = node_type == type_ || (type_ == 4000 && (node_type == 5010 || node_type == kGatewayType));
  if (!accepted) {
    char text[32];
    std::snprintf(text, sizeof text, "Node type: %d", node_type);
    result.message = text;
    return result;
  }
  // The registry is written only after every check passes. Each failure above returns with close
  // false and nothing stored.
  WriteFeedNodeSettings(registry, kind_name_, settings);
  result.close = true;
  return result;
}

Status FeedNetSetupModel::Ok(SettingsFile& settings) const {
  if (type_ == 4000) {
    // The two thresholds are stored as floats parsed from the texts, with the current limit first.
    return settings.WriteRestFeedLimits(
        {static_cast<float>(ParseDecimal(current_limit)), static_cast<float>(ParseDecimal(day_change_limit))});
  }
  if (type_ == 5020) {
    // Every bit except 0x01 and 0x02 is kept. For example, flags 0x06 with bold off and halves on
    // give 0x04 | 0x02 = 0x06.
    const uint8_t flags = static_cast<uint8_t>((display_flags_ & ~0x03) | (bold_font ? 0x01 : 0) |
                                               (pen_halves ? 0x02 : 0));
    return settings.WriteDisplayFlags(flags);
  }
  // Other barn types store nothing and report success.
  return Status::Ok();
}

}  // namespace veltrano::trugo
