// Attach, standby, detach and the link's failures, with the own protocol.
#include <gtest/gtest.h>

#include "handheld/devices/iso_reader_test_rig.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {
namespace {

using testing::kOwner;
using testing::ReaderRig;
using ui::WM_READER_STATE;
using Messages = std::vector<std::uint32_t>;

// A reader that answers every poll with battery 7.
void Answering(ReaderRig& rig) {
  // Only a write of exactly the single poll byte gets an answer.
  rig.line->SetResponder([](const std::vector<uint8_t>& written, FakeSerialLine& line) {
    if (written == std::vector<uint8_t>{'b'}) line.Feed("7");
  });
}

TEST(IsoReaderLinkTest, AttachWhileReadingOnlyChangesTheOwner) {
  ReaderRig rig(kReaderOwnProtocol);
  Answering(rig);
  rig.Open();
  ASSERT_EQ(rig.reader->state(), kReaderReading);
  rig.messenger.Take();
  // Because the standby flag is clear, Attach only replaces the owner: the port is not reopened
  // and no message is posted.
  rig.reader->Attach(99);
  rig.Steps(3);
  EXPECT_EQ(rig.reader->owner(), 99u);
  EXPECT_EQ(rig.line->opened, 1);
  EXPECT_TRUE(rig.messenger.Take().empty());
}

TEST(IsoReaderLinkTest, DetachWithTurnOffTimeKeepsTheLinkForAReattach) {
  // The third argument is the turn-off time in seconds.
  ReaderRig rig(kReaderOwnProtocol, kTagFormatIso, 5);
  Answering(rig);
  rig.Open();
  rig.messenger.Take();
  rig.reader->Detach(false);
  rig.Steps(1);
  EXPECT_EQ(rig.reader->state(), kReaderStandby);
  rig.clock.Advance(4000);
  rig.Steps(1);
  EXPECT_TRUE(rig.reader->port_open());
  rig.line->TakeWritten();

  rig.reader->Attach(kOwner);  // within the turn-off time: the same link resumes
  // The standby left by Detach sets the flag, so Attach at once writes alarm off and then the poll
  // byte on the caller's thread.
  EXPECT_EQ(rig.line->TakeWrittenText(), "E0b");
  rig.Steps(1);
  EXPECT_EQ(rig.reader->state(), kReaderReading);
  EXPECT_EQ(rig.line->opened, 1);
  // Attach set auto_close_ms_ back to 0, so the timer that was running no longer closes anything.
  rig.clock.Advance(10000);
  rig.Steps(2);
  EXPECT_TRUE(rig.reader->port_open());  // the automatic close was cancelled
}

TEST(IsoReaderLinkTest, TurnOffTimeClosesQuietlyAndTheNextAttachOpensAgain) {
  ReaderRig rig(kReaderOwnProtocol, kTagFormatIso, 5);
  Answering(rig);
  rig.Open();
  rig.messenger.Take();
  rig.reader->Detach(false);
  const uint64_t detached = rig.clock.TickMs();
  rig.Steps(1);
  rig.clock.Advance(5000);
  rig.Steps(1);
  EXPECT_TRUE(rig.reader->port_open());  // 5000 ms is not past 5000 ms
  rig.clock.Advance(1);
  // One more millisecond passes the limit, and RunStep returns false because the port is now
  // closed.
  EXPECT_FALSE(rig.reader->RunStep());
  EXPECT_EQ(rig.clock.TickMs() - detached, 5001u);
  EXPECT_EQ(rig.reader->state(), kReaderClosed);
  EXPECT_TRUE(rig.messenger.Take().empty());  // detached with now = 0: no report

  // The closed state sends Attach down the full open path, which opens the port a second time.
  rig.Open();
  EXPECT_EQ(rig.line->opened, 2);
  EXPECT_EQ(rig.reader->state(), kReaderReading);
}

TEST(IsoReaderLinkTest, DetachNowReportsTheClose) {
  ReaderRig rig(kReaderOwnProtocol);
  Answering(rig);
  rig.Open();
  rig.messenger.Take();
  rig.reader->Detach(true);
  // The close happens at the next step, and report_on_close_ from Detach(true) posts exactly one
  // state message.
  EXPECT_FALSE(rig.reader->RunStep());
  EXPECT_EQ(rig.reader->state(), kReaderClosed);
  EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_STATE});
}

TEST(IsoReaderLinkTest, DetachWithoutTurnOffTimeClosesWithoutMessage) {
  // With no turn-off time, Detach(false) closes at once and, with now false, does not report it.
  ReaderRig rig(kReaderOwnProtocol, kTagFormatIso, 0);
  Answering(rig);
  rig.Open();
  rig.messenger.Take();
  rig.reader->Detach(false);
  rig.Steps(1);
  EXPECT_EQ(rig.reader->state(), kReaderClosed);
  EXPECT_TRUE(rig.messenger.Take().empty());
}

TEST(IsoReaderLinkTest, StandbyBeforeTheLinkIsUpHoldsItInStandbyUntilAttach) {
  ReaderRig rig(kReaderOwnProtocol);
  Answering(rig);
  rig.reader->Attach(kOwner);
  rig.reader->Standby();  // state 1: only the flag is set
  rig.Steps(5);
  EXPECT_EQ(rig.reader->state(), kReaderStandby);
  EXPECT_EQ(rig.line->TakeWrittenText(), "");  // no polling in standby
  rig.reader->Attach(kOwner);
  rig.Steps(1);
  EXPECT_EQ(rig.reader->state(), kReaderReading);
}

TEST(IsoReaderLinkTest, StandbyRequestThenAttachKeepsReading) {
  ReaderRig rig(kReaderOwnProtocol);
  Answering(rig);
  rig.Open();
  rig.reader->Standby();
  // Attach voids the standby request before the thread can take it up.
  rig.reader->Attach(kOwner);  // before the thread took the request up
  rig.Steps(2);
  EXPECT_EQ(rig.reader->state(), kReaderReading);
}

TEST(IsoReaderLinkTest, StandbySignalsOffByTheLastAlarmMode) {
  struct Case {
    char alarm;
    std::string written;
  };
  // SetAlarmLight writes the letter and its mode; standby then adds the indicator off only for the
  // off mode, and for the own protocol clearing the display writes nothing.
  const Case cases[] = {{'0', "E0I0"}, {'1', "E1"}, {'e', "Ee"}};
  for (const Case& c : cases) {
    ReaderRig rig(kReaderOwnProtocol);
    Answering(rig);
    rig.Open();
    rig.line->TakeWritten();
    rig.reader->SetAlarmLight(c.alarm);
    rig.reader->Standby();
    rig.Steps(1);
    EXPECT_EQ(rig.reader->state(), kReaderStandby);
    EXPECT_EQ(rig.line->TakeWrittenText(), c.written) << c.alarm;
  }
}

TEST(IsoReaderLinkTest, PortFailuresLeaveTheirStateWithoutMessage) {
  struct Case {
    const char* name;
    std::string port;
    bool refuse_settings;
    bool refuse_timeouts;
    int16_t state;
  };
  const Case cases[] = {
      {"unknown port", "COM3:", false, false, kReaderPortFailed},
      {"line settings", "COM8:", true, false, kReaderSettingsRefused},
      {"time-outs", "COM8:", false, true, kReaderTimeoutsRefused},
  };
  for (const Case& c : cases) {
    ReaderRig rig(kReaderOwnProtocol);
    rig.reader->SetSettings(c.port, 5, kTagFormatIso);
    rig.line->refuse_line_settings = c.refuse_settings;
    rig.line->refuse_timeouts = c.refuse_timeouts;
    rig.Open();
    // The state comes straight from the port's failure, and no port is left open.
    EXPECT_EQ(rig.reader->state(), c.state) << c.name;
    EXPECT_FALSE(rig.reader->port_open()) << c.name;
    EXPECT_EQ(rig.line->open_ports, 0) << c.name;
    EXPECT_TRUE(rig.messenger.Take().empty()) << c.name;
    EXPECT_FALSE(rig.reader->RunStep()) << c.name;
    // A later Attach tries again.
    rig.line->refuse_line_settings = rig.line->refuse_timeouts = false;
    rig.reader->SetSettings("COM8:", 5, kTagFormatIso);
    Answering(rig);
    // A failure state counts as closed, so the next Attach runs the full open again.
    rig.Open();
    EXPECT_EQ(rig.reader->state(), kReaderReading) << c.name;
  }
}

TEST(IsoReaderLinkTest, HangUpLosesTheLinkOnceForEveryKind) {
  for (int16_t kind : {kReaderOwnProtocol, kReaderAllflex, kReaderMultiReader, kReaderDestron}) {
    ReaderRig rig(kind);
    Answering(rig);
    rig.Open();
    rig.messenger.Take();
    rig.line->hung_up = true;
    // The lost line closes the link on the first read, and the guard in LinkLost keeps later steps
    // from reporting again.
    rig.Steps(3);
    EXPECT_EQ(rig.reader->state(), kReaderClosed) << kind;
    EXPECT_FALSE(rig.reader->port_open()) << kind;
    EXPECT_EQ(rig.messenger.Take(), Messages{WM_READER_STATE}) << kind;
    EXPECT_FALSE(rig.reader->RunStep()) << kind;
  }
}

TEST(IsoReaderLinkTest, BluetoothBindingOfTheSelectedDevice) {
  // This rig selects a device address rather than a kind, and the device's name makes it a
  // MultiReader.
  ReaderRig rig("00:11:22:AA:BB:CC", kTagFormatIso, 5);
  rig.selection.devices.Add("00:11:22:AA:BB:CC", "MultiReader 7");
  // A nonzero exit code shows the utility's text on the owner and leaves the link closed.
  rig.binder.result = {BluetoothBindResult::kExited, 3};
  rig.reader->Attach(kOwner);
  ASSERT_EQ(rig.binder.addresses, std::vector<std::string>{"00:11:22:AA:BB:CC"});
  ASSERT_EQ(rig.messenger.errors.size(), 1u);
  EXPECT_EQ(std::get<0>(rig.messenger.errors[0]), kOwner);
  EXPECT_EQ(std::get<1>(rig.messenger.errors[0]), "Device not found");
  EXPECT_EQ(std::get<2>(rig.messenger.errors[0]), "dev=00:11:22:AA:BB:CC svctype=SPP");
  EXPECT_EQ(rig.reader->state(), kReaderClosed);
  EXPECT_FALSE(rig.reader->RunStep());
  EXPECT_EQ(rig.line->opened, 0);

  for (auto outcome : {BluetoothBindResult::kExited, BluetoothBindResult::kNotStarted}) {
    // An exit with code 0 and a binding that never started both go on to connect.
    rig.binder.result = {outcome, 0};
    rig.reader->Attach(kOwner);
    EXPECT_EQ(rig.reader->state(), kReaderConnecting);
    EXPECT_EQ(rig.reader->kind(), kReaderMultiReader);
    EXPECT_EQ(rig.reader->id_text(), "MultiReader 0.9:  ");
    // Closing the link each round makes the next Attach take the full path and bind again.
    rig.reader->Detach(true);
    rig.Steps(2);
  }
}

TEST(IsoReaderLinkTest, FixedEntriesAndUnpairedAddressesRunNoUtility) {
  // The empty address skips the device lookup and the binding entirely; the other addresses bind
  // nothing either, and every case still goes to connecting.
  for (const std::string address : {"0", "2", "4", ""}) {
    ReaderRig rig(address, kTagFormatIso, 5);
    rig.reader->Attach(kOwner);
    EXPECT_TRUE(rig.binder.addresses.empty()) << address;
    EXPECT_EQ(rig.reader->state(), kReaderConnecting) << address;
  }
}

TEST(IsoReaderLinkTest, MalformedAddressIsRefusedBeforeAnythingRuns) {
  const std::string address = "00:11;reboot";
  ReaderRig rig(address, kTagFormatIso, 5);
  // The device list must not be empty, or the address is never checked; the malformed address is
  // then refused before the binder runs.
  rig.selection.devices.Add(address, "IsoReader");
  rig.reader->Attach(kOwner);
  EXPECT_TRUE(rig.binder.addresses.empty());
  ASSERT_EQ(rig.messenger.errors.size(), 1u);
  EXPECT_EQ(std::get<1>(rig.messenger.errors[0]), "Invalid Bluetooth address");
  EXPECT_EQ(rig.reader->state(), kReaderClosed);
}

TEST(IsoReaderLinkTest, ExitRequestEndsTheThreadAndClosesThePort) {
  ReaderRig rig(kReaderOwnProtocol);
  Answering(rig);
  rig.Open();
  rig.reader->RequestExit();
  // The exit request closes the port and finishes the thread in one step.
  EXPECT_FALSE(rig.reader->RunStep());
  EXPECT_TRUE(rig.reader->finished());
  EXPECT_EQ(rig.line->open_ports, 0);
}

}  // namespace
}  // namespace veltrano::trugo
