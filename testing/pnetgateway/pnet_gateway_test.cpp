// The simulator's own answers, checked byte by byte with a bare socket.
#include "testing/pnetgateway/pnet_gateway.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace veltrano::testing {
namespace {

namespace fn = trugo::feednet;
using namespace std::chrono_literals;

// A plain UDP socket with no link logic, so a test sees exactly the bytes the gateway sends. Its
// first sendto gets it an ephemeral port, which the gateway answers to.
class BareClient {
 public:
  BareClient() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {}
  ~BareClient() { ::close(fd_); }
  void Send(const sockaddr_in& to, std::span<const uint8_t> bytes) {
    ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  std::optional<std::vector<uint8_t>> Receive(std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    // A poll timeout or error gives nullopt, which the tests read as no answer.
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
    std::vector<uint8_t> buffer(512);
    const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (n < 0) return std::nullopt;
    buffer.resize(static_cast<size_t>(n));
    return buffer;
  }

 private:
  int fd_;
};

TEST(PnetGateway, AnswersAReadOfTheKnownExample) {
  auto gateway = PnetGateway::Start();
  ASSERT_TRUE(gateway.ok());
  (*gateway)->SetRegister(PnetGateway::kGatewayNode, 1, {0xCA, 0xFE});
  BareClient client;
  const std::vector<uint8_t> request = {0x02, 0x00, 0x00, 0x00, 0x01, 0x63, 0x04, 0x70,
                                        0x81, 0x80, 0x81, 0x02, 0x03, 0x00, 0x01, 0x02};
  client.Send((*gateway)->address(), request);
  auto answer = client.Receive(60s);
  ASSERT_TRUE(answer.has_value());
  // Bytes 0..10 come back unchanged except byte 7, which becomes sequence 0x81 minus 0x80. Control
  // 0x02 gains 0x20, and information length 3 and count 2 precede CA FE.
  EXPECT_THAT(*answer, ::testing::ElementsAreArray({0x02, 0x00, 0x00, 0x00, 0x01, 0x63, 0x04, 0x01, 0x81, 0x80, 0x81,
                                                    0x22, 0x03, 0x02, 0xCA, 0xFE}));
  EXPECT_EQ(fn::AnswerSequence(*answer), 0x81);
  EXPECT_EQ(fn::CheckReadAnswer(*answer, 11, 2), fn::ReadAnswerCheck::kAccepted);
}

TEST(PnetGateway, MalformedTelegramsGetNoAnswer) {
  auto gateway = PnetGateway::Start();
  ASSERT_TRUE(gateway.ok());
  BareClient client;
  // Cut short after the header, so it fails to decode. It gets no answer, is counted as rejected
  // and stays out of the transcript.
  const std::vector<uint8_t> junk = {0x02, 0x00, 0x00, 0x00, 0x01, 0x63, 0x04, 0x70, 0x81};
  client.Send((*gateway)->address(), junk);
  // A short wait is enough, since a rejected telegram is never queued.
  EXPECT_FALSE(client.Receive(200ms).has_value());
  EXPECT_EQ((*gateway)->RejectedCount(), 1);
  EXPECT_TRUE((*gateway)->Transcript().empty());
}

TEST(PnetGateway, BlockWritesReachTheRegistersLastOffset) {
  auto gateway = PnetGateway::Start();
  ASSERT_TRUE(gateway.ok());
  BareClient client;
  const uint8_t data[] = {1, 2};
  auto t = fn::EncodeTelegram(
      {fn::TelegramTarget::Node(12), 1, 0x81, fn::kControlBlockWrite, 4, 0xFFFF, data, fn::kBlockLastPart});
  ASSERT_TRUE(t.ok());
  client.Send((*gateway)->address(), t->view());
  // Waiting for the answer makes sure Apply has run before the register is read.
  EXPECT_TRUE(client.Receive(60s).has_value());
  // Offset 0xFFFF plus two bytes grows the register to 0x10001, which Apply allows because
  // kMaxRegisterSize is 0x10040.
  EXPECT_EQ((*gateway)->Register(12, 4).size(), 0x10001u);
}

}  // namespace
}  // namespace veltrano::testing
