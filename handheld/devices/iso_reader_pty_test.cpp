// The whole path over a pseudo-terminal: a scripted reader on the master
// side, IsoReader's thread on the slave as its serial port, and the reader
// messages arriving at a window of the user-interface layer.
#include <sys/stat.h>

#include <QTest>
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "handheld/devices/iso_reader.h"
#include "handheld/devices/reader_ui_messenger.h"
#include "handheld/devices/serial_port_termios.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/test_application.h"
#include "platform/ui/test_dialogs.h"
#include "testing/support/temp_dir.h"
#include "testing/tagreader/own_protocol_script.h"
#include "testing/tagreader/pty_reader_peer.h"

namespace veltrano::trugo {
namespace {

using ui::WM_READER_STATE;
using ui::WM_READER_TAG;

// Each test gets a fresh temporary directory with its own registry file. Members are built in
// declaration order, so registry_ exists before ports_ is given it, and pty_ exists before any
// test reads its slave path.
class IsoReaderPtyTest : public ::testing::Test {
 protected:
  // Called once for the whole suite, before any fixture's dialog window is created.
  static void SetUpTestSuite() { ui::TestApplication(); }

  // A reader of `kind` (a fixed entry) on COM8:, mapped to the pty.
  std::unique_ptr<IsoReader> MakeReader(int16_t kind, int16_t tag_format) {
    EXPECT_TRUE(pty_.ok());
    // Maps the name COM8: to the pty slave's path through ports_' registry; this is written before
    // Start, so the thread's first open of COM8: reaches the slave.
    EXPECT_TRUE(registry_.SetValue(kSerialPortMapKey, "COM8:", registry::RegistryValue::String(pty_.slave_path())).ok());
    selection_.devices.AddFixedEntries();
    // The address is the kind's single digit, e.g. kind 0 gives "0". That matches one of the fixed
    // entries added above, so it selects a reader kind rather than a Bluetooth device.
    selection_.bluetooth_address = std::string(1, static_cast<char>('0' + kind));
    ReaderServices services;
    services.ports = &ports_;
    services.messenger = &messenger_;
    services.selection = &selection_;
    // The identification is not what these tests time: a loaded machine must
    // not make the scripted reader look silent.
    services.id_wait_bound_ms = 120000;
    auto reader = std::make_unique<IsoReader>(services);
    // The settings are set before Start, so the thread sees port COM8:, turn-off 5 and the tag
    // format from its first step.
    reader->SetSettings("COM8:", 5, tag_format);
    reader->Start();
    return reader;
  }

  size_t Count(std::uint32_t message) const {
    return static_cast<size_t>(std::count(dialog_.private_messages.begin(), dialog_.private_messages.end(), message));
  }
  bool WaitForCount(std::uint32_t message, size_t count) {
    // qWaitFor keeps processing events while it waits, which lets the posted reader messages reach
    // the dialog; it gives up after 10 seconds.
    return QTest::qWaitFor([&] { return Count(message) >= count; }, 10000);
  }

  testsupport::TempDir dir_;
  registry::Registry registry_{dir_ / "registry.reg"};
  TermiosPortOpener ports_{registry_};
  UiReaderMessenger messenger_;
  ReaderSelection selection_;
  tagreader::PtyPair pty_;
  ui::testing::RecordingDialog dialog_;
};

TEST_F(IsoReaderPtyTest, OwnProtocolTagReachesTheAttachedWindow) {
  tagreader::OwnProtocolScript script('5');
  tagreader::ScriptedReaderPeer peer(pty_, [&](unsigned char b) { return script.Answer(b); });
  auto reader = MakeReader(kReaderOwnProtocol, kTagFormatIso);
  reader->Attach(dialog_.hwnd());
  ASSERT_TRUE(WaitForCount(WM_READER_STATE, 1));
  EXPECT_EQ(reader->state(), kReaderReading);
  EXPECT_EQ(reader->battery(), 5);

  // The question goes to the scripted peer over the live link, and the answer comes back without
  // its line end.
  EXPECT_EQ(reader->GetReaderId(), "ISO RDR 2.1");

  peer.Send(script.ArmTag('I', "00075BCD15"));
  ASSERT_TRUE(WaitForCount(WM_READER_TAG, 1));
  // The hex digits 00075BCD15 give 123456789, and high and low split it at 100000: 123456789 /
  // 100000 = 1234, and the remainder is 56789.
  EXPECT_EQ(reader->tag_number(), 123456789);
  EXPECT_EQ(reader->tag_high(), 1234);
  EXPECT_EQ(reader->tag_low(), 56789);
  // After a record the reader writes "b1", as in the byte-level tests; the 60-second bound allows
  // for a loaded machine.
  ASSERT_TRUE(peer.WaitFor([](const std::string& got) { return got.find("b1") != std::string::npos; },
                           std::chrono::seconds(60)));

  // The screen answers with a light; the reader sees the two bytes.
  reader->SetLight('e');
  EXPECT_TRUE(peer.WaitFor([](const std::string& got) { return got.find("Se") != std::string::npos; },
                           std::chrono::seconds(60)));
}

TEST_F(IsoReaderPtyTest, LostLinkIsReportedAndAttachConnectsAgain) {
  tagreader::OwnProtocolScript script('5');
  tagreader::ScriptedReaderPeer peer(pty_, [&](unsigned char b) { return script.Answer(b); });
  auto reader = MakeReader(kReaderOwnProtocol, kTagFormatIso);
  reader->Attach(dialog_.hwnd());
  ASSERT_TRUE(WaitForCount(WM_READER_STATE, 1));
  // A silent script stops answering polls, so the next poll loses the link and a second state
  // message arrives.
  script.SetSilent(true);
  ASSERT_TRUE(WaitForCount(WM_READER_STATE, 2));
  EXPECT_EQ(reader->state(), kReaderClosed);

  script.SetSilent(false);
  script.SetBattery('7');
  // Attaching again reopens the closed link; the third state message is the reconnect, carrying
  // the battery the script now reports.
  reader->Attach(dialog_.hwnd());
  ASSERT_TRUE(WaitForCount(WM_READER_STATE, 3));
  EXPECT_EQ(reader->state(), kReaderReading);
  EXPECT_EQ(reader->battery(), 7);
}

TEST_F(IsoReaderPtyTest, AllflexLineGivesNumberAndTextTag) {
  tagreader::ScriptedReaderPeer peer(pty_, nullptr);
  auto reader = MakeReader(kReaderAllflex, kTagFormatHdx);
  reader->Attach(dialog_.hwnd());
  ASSERT_TRUE(WaitForCount(WM_READER_STATE, 1));
  // The line's trailing digits 000123456789 give the number 123456789, and the tag text is the
  // line without its CR LF.
  peer.Send("L 208 000123456789\r\n");
  ASSERT_TRUE(WaitForCount(WM_READER_TAG, 1));
  EXPECT_EQ(reader->tag_number(), 123456789);
  EXPECT_EQ(reader->tag_text(), "L 208 000123456789");
}

TEST_F(IsoReaderPtyTest, HangUpClosesTheLink) {
  auto reader = MakeReader(kReaderDestron, kTagFormatIso);
  reader->Attach(dialog_.hwnd());
  ASSERT_TRUE(WaitForCount(WM_READER_STATE, 1));
  // Closing the master side hangs up the slave, so the reader's next read fails and the link
  // closes with a second state message.
  pty_.CloseMaster();
  ASSERT_TRUE(WaitForCount(WM_READER_STATE, 2));
  EXPECT_EQ(reader->state(), kReaderClosed);
}

TEST_F(IsoReaderPtyTest, FailedBluetoothBindingIsShownOnTheOwner) {
  const auto utility = dir_ / "BTConnect.exe";
  // The script exits 7 only when it is given exactly these two arguments, and 1 otherwise. The
  // expected message below is therefore reached only when the binder passes the device and service
  // arguments in this form.
  std::ofstream(utility) << "#!/bin/sh\n[ \"$1\" = dev=00:11:22:AA:BB:CC ] && [ \"$2\" = svctype=SPP ] && exit 7\nexit 1\n";
  ::chmod(utility.c_str(), 0755);
  ProcessBluetoothBinder binder(utility);
  ui::ScriptedUiHost host;
  ui::ScopedUiHost scoped(&host);
  selection_.devices.AddFixedEntries();
  // The device name holds "Allflex", which selects the Allflex kind checked at the end.
  selection_.devices.Add("00:11:22:AA:BB:CC", "AllflexBT3");
  selection_.bluetooth_address = "00:11:22:AA:BB:CC";
  ReaderServices services;
  services.ports = &ports_;
  services.binder = &binder;
  services.messenger = &messenger_;
  services.selection = &selection_;
  IsoReader reader(services);
  reader.Start();
  reader.Attach(dialog_.hwnd());
  // The question is checked straight after Attach with no wait, so the failed binding and its
  // message happen inside Attach. The caption shows the arguments passed to the utility.
  ASSERT_EQ(host.questions().size(), 1u);
  EXPECT_EQ(host.questions()[0].text, "Timed out waiting for connection to complete");
  EXPECT_EQ(host.questions()[0].caption, "dev=00:11:22:AA:BB:CC svctype=SPP");
  // The link stays closed after the failed binding, but the kind has already been taken from the
  // device name.
  EXPECT_EQ(reader.state(), kReaderClosed);
  EXPECT_EQ(reader.kind(), kReaderAllflex);
}

}  // namespace
}  // namespace veltrano::trugo
