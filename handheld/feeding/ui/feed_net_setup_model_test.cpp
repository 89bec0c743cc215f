/*
 * Runs Test against a simulated gateway on loopback, with a real FeedNetLink and a registry file
 * in a temporary directory. It covers the node types each barn accepts, a wrong or silent gateway,
 * a silent node and the untested store. Two further tests check the address proposal and the
 * starting values without any network. SetUp selects language 0 so that the expected texts match,
 * and gives the gateway node type 602, so the gateway check passes unless a test changes it.
 */
#include "handheld/feeding/ui/feed_net_setup_model.h"

#include <gtest/gtest.h>

#include <optional>

#include "handheld/datastore/link_settings.h"
#include "handheld/resources/texts/language.h"
#include "testing/pnetgateway/gateway_give_up_clock.h"
#include "testing/pnetgateway/pnet_gateway.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

constexpr uint8_t kNode = 5;

class FeedNetSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageIndex = 0;
    auto started = testing::PnetGateway::Start();
    // If the gateway fails to start, the ASSERT ends SetUp before the clock and link use it.
    ASSERT_TRUE(started.ok());
    gateway_ = std::move(*started);
    clock_.emplace(*gateway_);
    link_.set_port(gateway_->port());
    ASSERT_TRUE(link_.StartFeedNetWorker());
    SetType(testing::PnetGateway::kGatewayNode, 602);
  }
  void SetType(int node, int16_t type) {
    // Writes the type high byte first into register 1, the order in which Test reads it back; for
    // example, 5020 = 0x139C becomes {0x13, 0x9C}.
    gateway_->SetRegister(node, 1, {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type)});
  }
  FeedNetSetupModel Model(int16_t type, const char* kind) {
    FeedNetSetupModel model(type, kind, HandheldSettings{});
    // Loopback reaches the simulated gateway. A nonzero last octet and node 5 make Test run the
    // full check.
    model.octets = {127, 0, 0, 1};
    model.node = kNode;
    return model;
  }
  std::optional<FeedNodeSettings> Stored(const char* kind) {
    FeedNodeSettings settings;
    // Returns nullopt when ReadFeedNodeSettings finds nothing for the kind.
    if (!ReadFeedNodeSettings(registry_, kind, settings)) return std::nullopt;
    return settings;
  }

  testsupport::TempDir dir_;
  registry::Registry registry_{dir_ / "registry.reg"};
  std::unique_ptr<testing::PnetGateway> gateway_;
  std::optional<testing::GatewayGiveUpClock> clock_;
  feednet::FeedNetLink link_{feednet::OpenUdpSocket, nullptr, testing::TestLinkTiming()};
};

TEST_F(FeedNetSetupTest, TheNodeTypesEachBarnAccepts) {
  struct Case {
    int16_t barn;
    int16_t node;
    bool accepted;
  };
  // Each entry gives the barn type, the node's reported type and whether the barn accepts it. 4000
  // also takes 5010 and 602, while 5020 takes only itself.
  const Case cases[] = {{5020, 5020, true}, {5020, 4000, false}, {5020, 602, false}, {4000, 4000, true},
                        {4000, 5010, true}, {4000, 602, true},   {4000, 5020, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.barn) + " " + std::to_string(c.node));
    const char* kind = c.barn == 5020 ? "DM5020" : "Trans";
    (void)registry_.DeleteTree(std::string(kTrugoRegistryKey) + kind);
    SetType(kNode, c.node);
    FeedNetSetupModel model = Model(c.barn, kind);
    const auto result = model.Test(link_, registry_);
    EXPECT_EQ(result.close, c.accepted);
    // A rejection names the node type in decimal, for example "Node type: 4000".
    EXPECT_EQ(result.message, c.accepted ? "" : "Node type: " + std::to_string(c.node));
    EXPECT_EQ(Stored(kind).has_value(), c.accepted);
  }
}

TEST_F(FeedNetSetupTest, AGatewayThatIsNot602OrSilentIsReported) {
  SetType(kNode, 5020);
  // With the gateway reporting 601, Test stops before it asks the node.
  SetType(testing::PnetGateway::kGatewayNode, 601);
  FeedNetSetupModel model = Model(5020, "DM5020");
  EXPECT_EQ(model.Test(link_, registry_).message, "Node <> 602");
  SetType(testing::PnetGateway::kGatewayNode, 602);
  // Dropping five answers makes the gateway read fail, so the message puts 602 after the table
  // text.
  gateway_->DropAnswers(5);
  auto silent = model.Test(link_, registry_);
  EXPECT_EQ(silent.message, "Ingen forbindelse til: 602");  // one colon: the text's own
  EXPECT_FALSE(silent.close);
  // Neither failure stores anything for the barn.
  EXPECT_FALSE(Stored("DM5020").has_value());
}

TEST_F(FeedNetSetupTest, ASilentNodeNamesTheBarn) {
  SetType(kNode, 5020);
  FeedNetSetupModel model = Model(5020, "DM5020");
  // The gateway answers; the node stays silent through its five tries.
  gateway_->SilenceNode(kNode);
  const auto result = model.Test(link_, registry_);
  // When the node read fails, the message names the barn's kind after the same table text.
  EXPECT_EQ(result.message, "Ingen forbindelse til: DM5020");
}

TEST_F(FeedNetSetupTest, OctetFourOrNodeZeroStoresWithoutATest) {
  FeedNetSetupModel model = Model(4000, "Trans");
  model.octets[3] = 0;
  // A .0 address is stored without any exchange, which the empty transcript proves.
  const auto result = model.Test(link_, registry_);
  EXPECT_TRUE(result.close);
  EXPECT_TRUE(gateway_->Transcript().empty());
  // Stored, but ending in .0 the barn counts as not configured.
  EXPECT_FALSE(Stored("Trans").has_value());
  // The "Ip" value is written, even though Stored reports no settings for the barn.
  auto ip = registry_.QueryValue(std::string(kTrugoRegistryKey) + "Trans", "Ip");
  ASSERT_TRUE(ip.ok());
  EXPECT_TRUE(ip->has_value());
}

TEST_F(FeedNetSetupTest, OwnAddressesProposeTheGatewayAndNode) {
  FeedNetSetupModel stations(4000, "Trans", HandheldSettings{});
  stations.SetOwnAddresses({{10, 0, 0, 5}, {172, 20, 1, 7}});
  EXPECT_EQ(stations.preselected(), 1);
  EXPECT_EQ(stations.octets, (Ipv4Octets{172, 20, 1, 99}));
  EXPECT_EQ(stations.node, 8);
  FeedNetSetupModel pens(5020, "DM5020", HandheldSettings{});
  // A first octet of 192 proposes nothing, and the octets stay zero until an explicit choice.
  pens.SetOwnAddresses({{192, 168, 1, 5}});
  EXPECT_EQ(pens.preselected(), -1);
  EXPECT_EQ(pens.octets, (Ipv4Octets{0, 0, 0, 0}));
  pens.ChooseOwnAddress(0);
  EXPECT_EQ(pens.octets, (Ipv4Octets{192, 168, 1, 99}));
  EXPECT_EQ(pens.node, 1);
  // A stored address is kept.
  FeedNetSetupModel stored(5020, "DM5020", HandheldSettings{});
  stored.octets = {10, 1, 1, 20};
  // 168 matches, but octets[3] is 20, so the stored address is kept.
  stored.SetOwnAddresses({{168, 1, 1, 2}});
  EXPECT_EQ(stored.octets, (Ipv4Octets{10, 1, 1, 20}));
}

TEST(FeedNetSetupModel, StartsFromTheSettings) {
  HandheldSettings settings;
  settings.RestFeedLimits = {1.25f, 3.0f};
  // 0x06 has bit 0 clear (no bold) and bit 1 set (pen halves).
  settings.DisplayFlags = 0x06;
  const FeedNetSetupModel model(5020, "DM5020", settings);
  // Under "%.1f", 1.25f rounds to "1.2".
  EXPECT_EQ(model.current_limit, "1.2");
  EXPECT_EQ(model.day_change_limit, "3.0");
  EXPECT_FALSE(model.bold_font);
  EXPECT_TRUE(model.pen_halves);
  EXPECT_TRUE(model.shows_options());
  EXPECT_FALSE(model.shows_thresholds());
}

}  // namespace
}  // namespace veltrano::trugo
