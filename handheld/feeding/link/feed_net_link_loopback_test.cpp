// FeedNetLink over real UDP on loopback against the gateway simulator.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

#include "handheld/feeding/link/feed_net_link.h"
#include "testing/pnetgateway/gateway_give_up_clock.h"
#include "testing/pnetgateway/pnet_gateway.h"

namespace veltrano::trugo::feednet {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using veltrano::testing::PnetGateway;

constexpr uint8_t kNode = 11;

class FeedNetLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = PnetGateway::Start("127.0.0.1", 0);
    ASSERT_TRUE(started.ok()) << started.status().ToString();
    gateway_ = std::move(*started);
    clock_.emplace(*gateway_);
    link_.set_port(gateway_->port());
    link_.UseNode(gateway_->address(), kNode);
    ASSERT_TRUE(link_.StartFeedNetWorker());
  }

  std::unique_ptr<PnetGateway> gateway_;
  // A request is given up exactly when the gateway leaves its answer out or
  // sends it later than the link waits.
  std::optional<veltrano::testing::GatewayGiveUpClock> clock_;
  FeedNetLink link_{OpenUdpSocket, nullptr, veltrano::testing::TestLinkTiming()};
};

TEST_F(FeedNetLoopbackTest, RegistersAreReadWrittenMaskedAndBlockWritten) {
  const uint8_t value[] = {0x12, 0x34};
  ASSERT_TRUE(link_.WriteNodeRegister(kNode, 5, 0, value).ok());
  std::array<uint8_t, 2> read{};
  ASSERT_TRUE(link_.ReadNodeRegister(kNode, 5, 0, 2, read).ok());
  EXPECT_THAT(read, ElementsAre(0x12, 0x34));

  const uint8_t or_mask[] = {0x80}, and_mask[] = {0xF0};
  ASSERT_TRUE(link_.SetNodeRegisterBits(kNode, 5, 1, or_mask).ok());
  ASSERT_TRUE(link_.ClearNodeRegisterBits(kNode, 5, 0, and_mask).ok());
  EXPECT_THAT(gateway_->Register(kNode, 5), ElementsAre(0x10, 0xB4));

  std::vector<uint8_t> block(120);
  for (size_t k = 0; k < block.size(); ++k) block[k] = static_cast<uint8_t>(k + 1);
  ASSERT_TRUE(link_.WriteNodeRegisterBlock(kNode, 9, 4, block).ok());
  const std::vector<uint8_t> stored = gateway_->Register(kNode, 9);
  ASSERT_EQ(stored.size(), 124u);
  EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 4, stored.end()), block);

  // Node 1 is the last octet of 127.0.0.1: the gateway's own registers.
  ASSERT_TRUE(link_.WriteNodeRegister(1, 2, 0, value).ok());
  EXPECT_THAT(gateway_->Register(PnetGateway::kGatewayNode, 2), ElementsAre(0x12, 0x34));

  const auto transcript = gateway_->Transcript();
  ASSERT_EQ(transcript.size(), 8u);
  const uint8_t controls[] = {1, 2, 4, 3, 7, 7, 7, 1};
  for (size_t k = 0; k < transcript.size(); ++k) {
    EXPECT_EQ(transcript[k].control, controls[k]) << k;
    EXPECT_EQ(transcript[k].sequence, 0x81 + k) << k;
  }
  EXPECT_EQ(gateway_->RejectedCount(), 0);
}

TEST_F(FeedNetLoopbackTest, DroppedAnswersAreRetriedForReads) {
  gateway_->SetRegister(kNode, 3, {0xAB});
  gateway_->DropAnswers(2);
  std::array<uint8_t, 1> read{};
  ASSERT_TRUE(link_.ReadNodeRegister(kNode, 3, 0, 1, read).ok());
  EXPECT_EQ(read[0], 0xAB);
  EXPECT_EQ(gateway_->Transcript().size(), 3u);

  gateway_->DropAnswers(1);
  const uint8_t value[] = {1};
  EXPECT_FALSE(link_.WriteNodeRegister(kNode, 3, 0, value).ok());
  EXPECT_EQ(gateway_->Transcript().size(), 4u);
}

TEST_F(FeedNetLoopbackTest, LateAndDuplicatedAnswersAreNotTakenForLaterRequests) {
  gateway_->SetRegister(kNode, 3, {0x01});
  gateway_->DelayAnswers(1000ms);
  const uint8_t value[] = {0x02};
  // Given up (the gateway sends the answer a second late); that answer comes
  // while the requests below are under way or waiting for theirs, and none
  // may take it.
  EXPECT_FALSE(link_.WriteNodeRegister(kNode, 3, 0, value).ok());
  gateway_->DelayAnswers(0ms);
  gateway_->DropAnswers(3);
  std::array<uint8_t, 1> read{};
  ASSERT_TRUE(link_.ReadNodeRegister(kNode, 3, 0, 1, read).ok());
  EXPECT_EQ(read[0], 0x02);
  EXPECT_EQ(gateway_->Transcript().size(), 5u);

  gateway_->DuplicateAnswers(1);
  const uint8_t next[] = {0x03};
  ASSERT_TRUE(link_.WriteNodeRegister(kNode, 3, 0, next).ok());
  // The duplicate of that answer is still on its way or queued: the read
  // must wait for its own.
  ASSERT_TRUE(link_.ReadNodeRegister(kNode, 3, 0, 1, read).ok());
  EXPECT_EQ(read[0], 0x03);
}

TEST_F(FeedNetLoopbackTest, TruncatedAnswersAreRefused) {
  gateway_->SetRegister(kNode, 3, {0x0A, 0x0B});
  gateway_->TruncateAnswers(1, 14);
  std::array<uint8_t, 2> read{};
  ASSERT_TRUE(link_.ReadNodeRegister(kNode, 3, 0, 2, read).ok());
  EXPECT_THAT(read, ElementsAre(0x0A, 0x0B));
  EXPECT_EQ(gateway_->Transcript().size(), 2u);
}

TEST_F(FeedNetLoopbackTest, AnswersFromAnotherAddressAreIgnored) {
  gateway_->SetRegister(kNode, 3, {0x0C, 0x0D});
  const uint8_t value[] = {0x0C};
  ASSERT_TRUE(link_.WriteNodeRegister(kNode, 3, 0, value).ok());
  const std::optional<sockaddr_in> client = gateway_->LastClient();
  ASSERT_TRUE(client.has_value());

  const int stray = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(stray, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
  ASSERT_EQ(::bind(stray, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);

  // The gateway's own answer comes late; a well-formed answer with the right
  // sequence number but from 127.0.0.2 comes first.
  gateway_->DelayAnswers(150ms);
  std::array<uint8_t, 2> read{};
  Status status;
  std::thread reader([&] { status = link_.ReadNodeRegister(kNode, 3, 0, 2, read); });
  ASSERT_TRUE(gateway_->WaitForTelegrams(2, 60s));
  const auto request = gateway_->Transcript().back();
  ASSERT_EQ(request.control, kControlRead);
  std::vector<uint8_t> forged(static_cast<size_t>(request.control_position), 0);
  forged[7] = static_cast<uint8_t>(request.sequence - 0x80);
  forged.insert(forged.end(), {0x22, 0x03, 0x02, 0xEE, 0xEE});
  ::sendto(stray, forged.data(), forged.size(), 0, reinterpret_cast<const sockaddr*>(&*client), sizeof *client);
  reader.join();
  ::close(stray);
  ASSERT_TRUE(status.ok()) << status.ToString();
  EXPECT_THAT(read, ElementsAre(0x0C, 0x0D));
  EXPECT_EQ(gateway_->Transcript().size(), 2u);
}

}  // namespace
}  // namespace veltrano::trugo::feednet
