// The reader set-up and test screens on a sample herd: the device list, the
// values applied and written, the I/O links they set up, and the test screen
// with a Tarq7IO device on a pseudo-terminal.
#include <QComboBox>
#include <QTest>
#include <fstream>

#include <gtest/gtest.h>

#include "handheld/devices/io_device_links.h"
#include "handheld/devices/serial_port_termios.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/handheld_app.h"
#include "handheld/shell/reader_setup_dialog.h"
#include "handheld/shell/reader_test_dialog.h"
#include "handheld/shell/testing/sample_herd_fixture.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_dir.h"
#include "testing/tagreader/pty_reader_peer.h"

namespace veltrano::trugo {
namespace {

using SetupScreen = ReaderSetupDialog;
using TestScreen = ReaderTestDialog;

// On top of the sample herd, the registry maps the port "BTC1:" to the pseudo-terminal's slave and
// adds one named Bluetooth device. This happens before the app starts up, and the device then
// shows as the sixth entry of the device list.
class ReaderScreensTest : public SampleHerdFixture {
 protected:
  void SetUp() override {
    SampleHerdFixture::SetUp();
    registry::Registry registry(DeviceRoot{temp_.path()}.RegistryFile());
    ASSERT_TRUE(registry.SetValue(kSerialPortMapKey, "BTC1:", registry::RegistryValue::String(pty_.slave_path())).ok());
    ASSERT_TRUE(registry
                    .SetValue(std::string(kBroadcomDevicesKey) + "\\00:11:22:AA:BB:CC", "Name",
                              registry::RegistryValue::Binary({'A', 'l', 'l', 'f', 'l', 'e', 'x', 'B', 'T', 0}))
                    .ok());
    app_ = std::make_unique<HandheldApp>(HandheldOptions{temp_.path()});
    ASSERT_TRUE(app_->StartUp());
  }
  // The app goes first, then the language set by a test is restored; saved_language_ was captured
  // when the fixture was built.
  void TearDown() override {
    app_.reset();
    LanguageIndex = saved_language_;
  }

  // Reads raw bytes of the settings file on disk, so tests can compare what was written with what
  // is in memory.
  std::vector<uint8_t> StoredBytes(int offset, int count) {
    std::ifstream in(app_->files().DataFilePath(kSettingsFileName), std::ios::binary);
    in.seekg(offset);
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    in.read(reinterpret_cast<char*>(bytes.data()), count);
    return bytes;
  }

  // Setting the combo index is all a choice needs, because DoDataExchange reads the index when the
  // dialog next takes its values.
  void Choose(SetupScreen& dialog, int id, int index) { dialog.Combo(id)->setCurrentIndex(index); }

  tagreader::PtyPair pty_;
  std::unique_ptr<HandheldApp> app_;
  int saved_language_ = LanguageIndex;
};

// The device list holds six entries, with the registry's device last, and starts at index 0. The
// type list holds the nine kTagFormatNames.
TEST_F(ReaderScreensTest, SetupShowsTheDevicesAndSettings) {
  LanguageIndex = 1;
  SetupScreen dialog(app_->files());
  dialog.Create();
  QComboBox* devices = dialog.Combo(SetupScreen::kDeviceList);
  ASSERT_EQ(devices->count(), 6);
  EXPECT_EQ(devices->itemText(0), "IsoReader (0)");
  EXPECT_EQ(devices->itemText(5), "AllflexBT (00:11:22:AA:BB:CC)");
  EXPECT_EQ(devices->currentIndex(), 0);
  EXPECT_EQ(dialog.Combo(SetupScreen::kTypeList)->count(), 9);
  EXPECT_EQ(dialog.Combo(SetupScreen::kTypeList)->itemText(6), "15 Digits");
  EXPECT_EQ(dialog.Combo(SetupScreen::kIoDeviceList)->itemText(2), "Tarq7IO");
  EXPECT_EQ(dialog.GetDlgItemText(SetupScreen::kReaderPort), "COM8:");
  EXPECT_EQ(dialog.GetDlgItemText(SetupScreen::kIoPort), "BTC1:");
  EXPECT_EQ(dialog.GetDlgItemText(SetupScreen::kTurnOff), "5");
  EXPECT_EQ(dialog.GetDlgItemText(SetupScreen::kAutostart), "Auto start");
  EXPECT_EQ(dialog.GetDlgItemText(SetupScreen::kTurnOffLabel), "Turn off");
  EXPECT_EQ(dialog.GetWindowText(), "Setup");
}

// After OK, the only change within the 28 bytes is bytes 14 and 15 becoming 12 and 0, the new
// turn-off time. The 20-byte address block holds the address text followed by zeros. Memory and
// the active reader selection agree with the file.
TEST_F(ReaderScreensTest, OkAppliesAndWritesBothBlocks) {
  const std::vector<uint8_t> before = StoredBytes(3262, 28);
  SetupScreen dialog(app_->files());
  dialog.Create();
  dialog.SetDlgItemText(SetupScreen::kTurnOff, "12");
  Choose(dialog, SetupScreen::kDeviceList, 5);
  dialog.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_TRUE(dialog.ended());
  std::vector<uint8_t> expected = before;
  expected[14] = 12;
  expected[15] = 0;
  EXPECT_EQ(StoredBytes(3262, 28), expected);
  std::vector<uint8_t> address(20, 0);
  const std::string text = "00:11:22:AA:BB:CC";
  std::copy(text.begin(), text.end(), address.begin());
  EXPECT_EQ(StoredBytes(3298, 20), address);
  EXPECT_EQ(app_->files().settings().reader.turn_off_seconds, 12);
  EXPECT_EQ(ActiveReaderSelection().bluetooth_address, text);
  EXPECT_EQ(host_.unexpected(), 0);
}

// -1 fails the 0..99 range check. The queued answer closes the message box, the dialog stays open
// and the file is untouched.
TEST_F(ReaderScreensTest, OutOfRangeTurnOffIsRefusedAndNothingWritten) {
  const std::vector<uint8_t> before = StoredBytes(3262, 28);
  host_.AnswerMessageBox(ui::IDOK);
  SetupScreen dialog(app_->files());
  dialog.Create();
  dialog.SetDlgItemText(SetupScreen::kTurnOff, "-1");
  dialog.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_FALSE(dialog.ended());
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_TRUE(host_.questions()[0].text.contains("between 0 and 99"));
  EXPECT_EQ(StoredBytes(3262, 28), before);
}

// Index 2 creates the theTarq7IO link on BTC1:. Index 1 replaces it with theTarq7PNet on the new
// port, and index 0 removes both. ApplySettings writes nothing, so the stored device bytes stay 0.
TEST_F(ReaderScreensTest, AppliedIoDeviceStartsAndEndsTheLinks) {
  SetupScreen dialog(app_->files());
  dialog.Create();
  ASSERT_EQ(theTarq7IO, nullptr);
  Choose(dialog, SetupScreen::kIoDeviceList, 2);
  dialog.ApplySettings();
  ASSERT_NE(theTarq7IO, nullptr);
  EXPECT_EQ(theTarq7PNet, nullptr);
  EXPECT_EQ(theTarq7IO->port_name(), "BTC1:");
  Choose(dialog, SetupScreen::kIoDeviceList, 1);
  dialog.SetDlgItemText(SetupScreen::kIoPort, "BTC2:");
  dialog.ApplySettings();
  EXPECT_EQ(theTarq7IO, nullptr);
  ASSERT_NE(theTarq7PNet, nullptr);
  EXPECT_EQ(theTarq7PNet->port_name(), "BTC2:");
  // Applied in memory only: the file keeps the old device.
  EXPECT_EQ(StoredBytes(3278, 2), (std::vector<uint8_t>{0, 0}));
  Choose(dialog, SetupScreen::kIoDeviceList, 0);
  dialog.ApplySettings();
  EXPECT_EQ(theTarq7PNet, nullptr);

  // Test without a reader type or an I/O device opens nothing.
  dialog.OnTest();
  EXPECT_EQ(host_.unexpected(), 0);
}

// The scripted peer plays the device on the pseudo-terminal. The set-up dialog lives in an inner
// scope, and the link it applied survives its destruction. After the banner "BTarq7IO v2.31", the
// status shows "2.31", which is what ShownPart gives for that text.
TEST_F(ReaderScreensTest, TestScreenWithTarq7IO) {
  tagreader::ScriptedReaderPeer device(pty_, nullptr);
  {
    SetupScreen setup(app_->files());
    setup.Create();
    Choose(setup, SetupScreen::kIoDeviceList, 2);
    setup.ApplySettings();
  }
  ASSERT_NE(theTarq7IO, nullptr);
  TestScreen dialog(app_->files());
  dialog.Create();
  EXPECT_EQ(dialog.GetDlgItemText(TestScreen::kIoGroup), "Tarq7IO");
  EXPECT_EQ(dialog.test_grid().GetCellText(0, 0), "Trans:");
  EXPECT_EQ(dialog.test_grid().GetCellText(2, 0), "Weight:");
  EXPECT_EQ(dialog.test_grid().GetRowHeight(1), 54);
  // "Start" shows while the link connects; a fast thread may be past it already.
  ASSERT_TRUE(QTest::qWaitFor([&] { return theTarq7IO->state() == kIoLinkAwaitingBanner; }, 10000));
  device.Send("BTarq7IO v2.31");
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetDlgItemText(TestScreen::kIoStatus) == "2.31"; }, 10000));

  // A reading ends up in grid row 3, and the counter is expected to reach 3.
  device.Send("@@@12.5 kg\r");
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.test_grid().GetCellText(3, 0) == "12.5 kg"; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetDlgItemText(TestScreen::kCounter) == "3"; }, 10000));
  // Each refresh polls the device.
  EXPECT_TRUE(device.WaitFor([](const std::string& got) { return got.find('\xF0') != std::string::npos; },
                             std::chrono::seconds(60)));

  // Checking the light box alone is not enough; the BN_CLICKED command makes the screen send its
  // light request.
  dialog.CheckDlgButton(TestScreen::kLightCheck, 1);
  dialog.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(TestScreen::kLightCheck, ui::BN_CLICKED), 0);
  EXPECT_TRUE(device.WaitFor([](const std::string& got) { return got.find("Y1") != std::string::npos; },
                             std::chrono::seconds(60)));

  // Reset brings the counter back to 0.
  dialog.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(TestScreen::kResetButton, ui::BN_CLICKED), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.GetDlgItemText(TestScreen::kCounter) == "0"; }, 10000));

  testsupport::SaveScreenshot(dialog, "reader_test_GB.png");

  // Closing the test screen closes the I/O link; the wait allows for the link's own thread.
  dialog.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_TRUE(dialog.ended());
  ASSERT_TRUE(QTest::qWaitFor([&] { return theTarq7IO->state() == kIoLinkClosed; }, 10000));
}

// One screenshot per language; TearDown restores the language afterwards.
TEST_F(ReaderScreensTest, Screenshots) {
  for (int language : {0, 1}) {
    LanguageIndex = language;
    SetupScreen dialog(app_->files());
    dialog.Create();
    testsupport::SaveScreenshot(dialog, "reader_setup_" + std::string(LanguageCode(language)) + ".png");
  }
}

}  // namespace
}  // namespace veltrano::trugo
