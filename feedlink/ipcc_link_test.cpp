/*
 * Drives IpccLink with hexadecimal messages as the controller would send them, through a transport
 * that records each write as hexadecimal text. The fixture's hooks collect log lines, assigned
 * addresses and close requests, so each test checks what was sent, logged or queued. Headers in
 * the strings read id (2 bytes), destination, source and length (2 bytes), little-endian.
 */
#include "feedlink/ipcc_link.h"

#include <gtest/gtest.h>

#include "feedlink/hex_text.h"

namespace veltrano::feedlink {
namespace {

class RecordingTransport : public LinkTransport {
 public:
  int64_t Send(const std::vector<uint8_t>& bytes) override {
    // Mimics a closed socket: nothing is recorded and 0 bytes are taken.
    if (!connected) return 0;
    sent.push_back(BytesToHex(bytes));
    return static_cast<int64_t>(bytes.size());
  }
  bool connected = true;
  std::vector<std::string> sent;   // each write as hexadecimal text
};

class IpccLinkTest : public ::testing::Test {
 protected:
  IpccLinkTest()
      : link_(transport_, LinkHooks{[this](const std::string& line) { log_.push_back(line); },
                                    [this](uint8_t address) { addresses_.push_back(address); },
                                    [this] { ++close_requests_; }}) {}

  // Feeds the message as the controller would send it.
  void Receive(const std::string& hex) {
    // Test input is well-formed hexadecimal, so the result is dereferenced without a check.
    const std::vector<uint8_t> bytes = *HexToBytes(hex, hex.size() / 2);
    link_.OnData(bytes.data(), bytes.size());
  }

  // A message 20 with the given (number, type) records; key of record i is
  // sixteen bytes of value i + 1.
  void ReceiveTable(const std::vector<std::pair<int, int>>& devices) {
    std::vector<uint8_t> payload = {static_cast<uint8_t>(devices.size()), 0};
    for (size_t i = 0; i < devices.size(); ++i) {
      std::vector<uint8_t> record(48, 0);
      std::fill_n(record.begin(), 16, static_cast<uint8_t>(i + 1));
      record[42] = static_cast<uint8_t>(devices[i].first);
      record[45] = static_cast<uint8_t>(devices[i].second & 0xFF);
      record[46] = static_cast<uint8_t>(devices[i].second >> 8);
      payload.insert(payload.end(), record.begin(), record.end());
    }
    payload.resize(482, 0);
    // The header is id 20 (0x14), destination 0, source 1 and length 0x01E2 = 482.
    Receive("14000001E201" + BytesToHex(payload));  // 482 payload bytes
  }

  RecordingTransport transport_;
  std::vector<std::string> log_;
  std::vector<uint8_t> addresses_;
  int close_requests_ = 0;
  // Declared after the members its hooks capture, so those are built before the link.
  IpccLink link_;
};

TEST_F(IpccLinkTest, AddressFromMessageThreeIsTheSourceOfEverythingSent) {
  // Before message 3 the ping answer carries source 0: "050001000000".
  Receive("040001000000");  // ping before any address
  Receive("030007010000");  // address 7 in the destination byte
  Receive("040007010000");
  EXPECT_EQ(addresses_, std::vector<uint8_t>{7});
  EXPECT_EQ(link_.AppID(), 7);
  EXPECT_EQ(transport_.sent, (std::vector<std::string>{"050001000000", "050001070000"}));
  ASSERT_TRUE(link_.SendDataMessage(3, "01ab00").ok());
  // Id 315 is 0x013B, then destination 1, source 7, length 3 and the three bytes.
  EXPECT_EQ(transport_.sent.back(), "3B010107030001AB00");
}

TEST_F(IpccLinkTest, SelectionSendsTheKeyOfTheChosenDevice) {
  Receive("030005010000");
  ReceiveTable({{1, 0}, {2, 0}, {2, 0}});
  // The first device numbered 2 is record 1, whose key is sixteen 0x02 bytes; the payload length
  // is 0x11 = 17 with the trailing 3.
  EXPECT_TRUE(link_.SendSelectDevice(2));
  EXPECT_EQ(transport_.sent.back(), "150001051100" "02020202020202020202020202020202" "03");

  ReceiveTable({{1, 0}, {3, 560}});
  EXPECT_TRUE(link_.SendSelectDevice(2));
  // Characters 12 to 45 are the 17 payload bytes: no device is numbered 2, so record 1 (type 560)
  // is chosen.
  EXPECT_EQ(transport_.sent.back().substr(12, 34), "0202020202020202020202020202020203");

  ReceiveTable({{1, 0}, {3, 0}});
  const size_t before = transport_.sent.size();
  // No device is numbered 2 or of type 560, so no message goes out.
  EXPECT_FALSE(link_.SendSelectDevice(2));
  EXPECT_EQ(transport_.sent.size(), before);
}

TEST_F(IpccLinkTest, SelectionResultsAreLogged) {
  // Payload byte 0 is 1, so the device counts as selected.
  Receive("160001010100" "01");
  // Result 0, text length 5, text "bad" + NUL + "x": the copy stops at the NUL.
  Receive("160001011C00" "00" + std::string(32, '0') + "05" + BytesToHex({'b', 'a', 'd', 0, 'x'}) + "0000000000");
  // An announced text length of 0 gives an empty text.
  Receive("160001011200" "00" + std::string(32, '0') + "00");
  // A text length beyond the payload takes only what arrived.
  Receive("160001011400" "00" + std::string(32, '0') + "09" + BytesToHex({'n', 'o'}));
  EXPECT_EQ(log_, (std::vector<std::string>{"Device selected ", "Error selecting device:bad",
                                            "Error selecting device:", "Error selecting device:no"}));
}

TEST_F(IpccLinkTest, DataMessagesQueueInOrderAndComeOutAsHexText) {
  int16_t len = -1;
  std::string data = "stale";
  link_.PopDataMessage(len, data);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(data, "");

  // Two messages and an empty one in a single read, then one split in three.
  Receive("3C0100010300" "01AB00" "3C0100010100" "FF" "3C0100010000");
  Receive("3C01");
  Receive("00010200");
  Receive("BEEF");
  EXPECT_EQ(link_.queued(), 4u);
  // The fifth pop finds the queue empty and returns 0 and "".
  const std::pair<int16_t, std::string> expected[] = {{3, "01AB00"}, {1, "FF"}, {0, ""}, {2, "BEEF"}, {0, ""}};
  for (const auto& [want_len, want_data] : expected) {
    link_.PopDataMessage(len, data);
    EXPECT_EQ(len, want_len);
    EXPECT_EQ(data, want_data);
  }
}

TEST_F(IpccLinkTest, BadDataMessagesAreRefusedWithALogLineAndNothingSent) {
  const std::pair<int16_t, const char*> refused[] = {{-1, ""}, {5001, ""}, {3, "01ab0"}, {3, "01zz00"}};
  for (const auto& [len, text] : refused) {
    EXPECT_FALSE(link_.SendDataMessage(len, text).ok());
  }
  EXPECT_TRUE(transport_.sent.empty());
  ASSERT_EQ(log_.size(), 4u);
  EXPECT_EQ(log_[0], "Data message refused: length -1 is outside 0 to 5000");
  // This is the third case, where "01ab0" has 5 characters for 3 bytes.
  EXPECT_EQ(log_[2], "Data message refused: the text holds 5 characters, 6 are needed");
  // The largest message still goes.
  EXPECT_TRUE(link_.SendDataMessage(5000, std::string(10000, 'a')).ok());
  // 5000 is 0x1388, and with no address assigned the source is 0.
  EXPECT_EQ(transport_.sent.back().substr(0, 12), "3B0101008813");
}

TEST_F(IpccLinkTest, OversizedHeaderIsRefusedAndTheStreamGoesOn) {
  // The header announces 0x1389 = 5001 bytes. Those bytes follow, then a normal one-byte message
  // 316 that must still be found.
  Receive("3C0100018913" + std::string(5001 * 2, '0') + "3C0100010100" "42");
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0], "Message 316 refused: it announces 5001 payload bytes, at most 5000 fit");
  int16_t len = 0;
  std::string data;
  link_.PopDataMessage(len, data);
  EXPECT_EQ(data, "42");
}

TEST_F(IpccLinkTest, SocketEventsAndCloseRequest) {
  link_.OnConnecting();
  link_.OnConnected();
  link_.OnError(10061);
  link_.OnDisconnected();
  Receive("090001000000");
  // Id 0x63 = 99 has no case in DispatchMsg.
  Receive("630001000000");  // unknown: ignored
  EXPECT_EQ(log_, (std::vector<std::string>{"Connecting", "Connected", "Error!    Code: 10061", "Disconnected"}));
  EXPECT_EQ(close_requests_, 1);
  // Sending on a closed socket sends nothing and goes on.
  transport_.connected = false;
  // The send still reports success, because the transport returning 0 is not treated as an error.
  EXPECT_TRUE(link_.SendDataMessage(1, "00").ok());
  EXPECT_TRUE(transport_.sent.empty());
}

}  // namespace
}  // namespace veltrano::feedlink
