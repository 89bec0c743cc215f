// Reader ports on real pseudo-terminals.
#include "handheld/devices/serial_port_termios.h"

#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "testing/support/temp_dir.h"
#include "testing/tagreader/pty_reader_peer.h"

namespace veltrano::trugo {
namespace {

TEST(SerialPortNameTest, OnlyTheHandheldForms) {
  // Accepted names are upper-case COM or BTC, one or two digits and a final colon. Each rejected
  // name breaks one of these rules: no colon, lower case, no digits, three digits, a path, a
  // prefix, trailing text, or another device.
  for (const char* good : {"COM8:", "BTC1:", "COM12:"}) EXPECT_TRUE(IsReaderPortName(good)) << good;
  for (const char* bad : {"", "COM8", "com8:", "COM:", "COM123:", "/dev/ttyS0", "..\\COM8:", "COM8:x", "LPT1:"}) {
    EXPECT_FALSE(IsReaderPortName(bad)) << bad;
  }
}

class TermiosPortTest : public ::testing::Test {
 protected:
  // Each test gets its own temporary registry file and pseudo-terminal pair; the port opens the
  // slave side and the test plays the reader on the master side.
  void Map(const std::string& name, const std::string& path) {
    ASSERT_TRUE(registry_.SetValue(kSerialPortMapKey, name, registry::RegistryValue::String(path)).ok());
  }

  testsupport::TempDir dir_;
  registry::Registry registry_{dir_ / "registry.reg"};
  tagreader::PtyPair pty_;
};

TEST_F(TermiosPortTest, NamesMapThroughTheTable) {
  EXPECT_TRUE(MapReaderPortName(registry_, "COM8:").status().IsNotFound());  // no table
  Map("COM8:", pty_.slave_path());
  Map("BTC2:", "relative/path");
  // An absolute path passes the mapping check; it is refused later, when OpenPath finds it is not
  // a terminal.
  Map("COM9:", "/dev/../etc/passwd");
  auto mapped = MapReaderPortName(registry_, "COM8:");
  ASSERT_TRUE(mapped.ok());
  EXPECT_EQ(mapped->string(), pty_.slave_path());
  EXPECT_TRUE(MapReaderPortName(registry_, "COM7:").status().IsNotFound());
  EXPECT_EQ(MapReaderPortName(registry_, "BTC2:").status().kind(), StatusKind::kInvalidArgument);
  // A text not of the COMn: or BTCn: form is refused before the table is read.
  EXPECT_EQ(MapReaderPortName(registry_, "/dev/tty").status().kind(), StatusKind::kInvalidArgument);

  TermiosPortOpener opener(registry_);
  EXPECT_FALSE(opener.Open("COM9:").ok());  // a file, not a terminal
  EXPECT_EQ(opener.Open("COM9:").status().kind(), StatusKind::kInvalidArgument);
  EXPECT_TRUE(opener.Open("COM8:").ok());
}

TEST_F(TermiosPortTest, BytesBothWaysWithinTheTimeouts) {
  ASSERT_TRUE(pty_.ok());
  auto port = TermiosSerialPort::OpenPath(pty_.slave_path());
  ASSERT_TRUE(port.ok()) << port.status().ToString();
  ASSERT_TRUE((*port)->Configure(SerialLineSettings{38400}).ok());
  ASSERT_TRUE((*port)->SetTimeouts(SerialTimeouts{}).ok());
  // A read interval of 10 instead of kNoInterval is refused; 12345 on the next line is not one of
  // the five supported rates.
  EXPECT_FALSE((*port)->SetTimeouts(SerialTimeouts{10, 25, 200, 25, 100}).ok());
  EXPECT_FALSE((*port)->Configure(SerialLineSettings{12345}).ok());

  const uint8_t out[] = {'b', 0x00, 0xFF, '\n'};
  auto sent = (*port)->Write(out);
  ASSERT_TRUE(sent.ok());
  EXPECT_EQ(*sent, 4u);
  uint8_t echo[4] = {};
  size_t got = 0;
  while (got < 4) {
    const ssize_t n = ::read(pty_.master(), echo + got, sizeof echo - got);
    ASSERT_GT(n, 0);
    got += static_cast<size_t>(n);
  }
  EXPECT_EQ(std::vector<uint8_t>(echo, echo + 4), std::vector<uint8_t>(out, out + 4));  // raw: nothing translated

  // CR, LF and the flow-control bytes 0x11 and 0x13 must arrive unchanged, which needs raw mode
  // with software flow control off.
  ASSERT_EQ(::write(pty_.master(), "\r\n\x11\x13", 4), 4);
  uint8_t in[6] = {};
  auto read = (*port)->Read(in);  // 4 of 6 arrive: the read ends at its time-out
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in), 4), "\r\n\x11\x13");
  // Nothing is queued now, so the one-byte read returns 0 after 25 + 200 = 225 ms instead of an
  // error.
  read = (*port)->Read(std::span<uint8_t>(in, 1));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, 0u);
}

TEST_F(TermiosPortTest, PortIsNotSharedAndAHangUpIsReported) {
  auto port = TermiosSerialPort::OpenPath(pty_.slave_path());
  ASSERT_TRUE(port.ok());
  // The first port still holds the exclusive lock, so a second open of the same path is refused.
  EXPECT_EQ(TermiosSerialPort::OpenPath(pty_.slave_path()).status().kind(), StatusKind::kUnavailable);
  ASSERT_TRUE((*port)->Configure(SerialLineSettings{9600}).ok());
  // Closing the master hangs up the line; because no byte arrived first, Read reports
  // kUnavailable.
  pty_.CloseMaster();
  uint8_t byte;
  auto read = (*port)->Read(std::span<uint8_t>(&byte, 1));
  EXPECT_FALSE(read.ok());
  EXPECT_EQ(read.status().kind(), StatusKind::kUnavailable);
}

}  // namespace
}  // namespace veltrano::trugo
