/*
 * Tests SetUpReaders through an environment installed before each test. The environment holds a
 * file-backed registry in a temporary directory, a fake port opener, the test's own selection and
 * I/O links that record their calls. TearDown ends the readers and installs an empty environment,
 * so the next test starts without a reader.
 */
#include "handheld/devices/reader_setup.h"

#include <gtest/gtest.h>

#include "handheld/devices/serial_port_fake.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

// Records each SetUp call with its device and port, in order.
class RecordingIoLinks : public IoDeviceLinks {
 public:
  void SetUp(int16_t io_device, const std::string& io_port) override { calls.emplace_back(io_device, io_port); }
  std::vector<std::pair<int16_t, std::string>> calls;
};

class ReaderSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReaderEnvironment environment;
    environment.registry = &registry_;
    environment.services.ports = &ports_;
    environment.services.selection = &selection_;
    environment.io_links = &io_links_;
    InstallReaderEnvironment(environment);
  }
  void TearDown() override {
    EndReaders();
    InstallReaderEnvironment({});
  }

  testsupport::TempDir dir_;
  registry::Registry registry_{dir_ / "registry.reg"};
  FakePortOpener ports_;
  ReaderSelection selection_;
  RecordingIoLinks io_links_;
};

ReaderSettings Settings(int16_t format, std::string port = "COM8:", int16_t turn_off = 5) {
  ReaderSettings s;
  s.tag_format = format;
  s.port = std::move(port);
  s.turn_off_seconds = turn_off;
  s.io_device = 2;
  s.io_port = "BTC3:";
  return s;
}

TEST_F(ReaderSetupTest, NoTagFormatMeansNoReader) {
  SetUpReaders(Settings(kTagFormatNone), "");
  EXPECT_EQ(theIsoReader, nullptr);
  // With nothing paired, only the five fixed entries are listed.
  EXPECT_EQ(selection_.devices.count(), 5);
  EXPECT_EQ(io_links_.calls, (std::vector<std::pair<int16_t, std::string>>{{2, "BTC3:"}}));
}

TEST_F(ReaderSetupTest, ReaderIsCreatedKeptAndDropped) {
  // "2" is a fixed entry, so the address is kept.
  SetUpReaders(Settings(kTagFormatIso), "2");
  IsoReader* first = theIsoReader;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->tag_format(), kTagFormatIso);
  EXPECT_EQ(selection_.bluetooth_address, "2");

  SetUpReaders(Settings(kTagFormat12Digits, "COM5:", 0), "2");
  EXPECT_EQ(theIsoReader, first);  // reconfigured, not replaced
  EXPECT_EQ(first->tag_format(), kTagFormat12Digits);

  SetUpReaders(Settings(kTagFormatNone), "2");
  EXPECT_EQ(theIsoReader, nullptr);  // at once
}

TEST_F(ReaderSetupTest, AddressThatIsNoLongerPairedIsDropped) {
  // The address is not yet paired, so it is cleared. After pairing, the list has six entries and
  // the address is kept.
  SetUpReaders(Settings(kTagFormatIso), "00:11:22:33:44:55");
  EXPECT_EQ(selection_.bluetooth_address, "");
  ASSERT_TRUE(registry_
                  .SetValue(std::string(kBroadcomDevicesKey) + "\\00:11:22:33:44:55", "Name",
                            registry::RegistryValue::Binary({'R', 'd', 'r'}))
                  .ok());
  SetUpReaders(Settings(kTagFormatIso), "00:11:22:33:44:55");
  EXPECT_EQ(selection_.bluetooth_address, "00:11:22:33:44:55");
  EXPECT_EQ(selection_.devices.count(), 6);
}

TEST_F(ReaderSetupTest, RunningReaderThreadEndsWhenDropped) {
  auto line = std::make_shared<FakeSerialLine>();
  ports_.Add("COM8:", line);
  // "1" is the AllflexBT fixed entry.
  SetUpReaders(Settings(kTagFormatIso), "1");  // an Allflex: it only listens
  ASSERT_NE(theIsoReader, nullptr);
  theIsoReader->Attach(1);
  // Polls for up to 6000 × 10 ms, 60 seconds, for the worker thread to reach the reading state.
  for (int i = 0; i < 6000 && theIsoReader->state() != kReaderReading; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(theIsoReader->state(), kReaderReading);
  EXPECT_EQ(line->open_ports, 1);
  SetUpReaders(Settings(kTagFormatNone), "1");
  EXPECT_EQ(theIsoReader, nullptr);
  // Dropping the reader must end its thread, and the thread closes the port it opened.
  EXPECT_EQ(line->open_ports, 0);  // the thread closed its port on the way out
}

}  // namespace
}  // namespace veltrano::trugo
