// The program's start-up and end on a sample herd: the tag reader the
// settings file asks for runs on its port (a pseudo-terminal named through
// the registry's port table) while the main menu is up and is gone when it
// closes; the grids take the code page of the herd's language.
#include "handheld/shell/handheld_app.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <span>

#include "handheld/datastore/handheld_settings.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/devices/serial_port_termios.h"
#include "handheld/feeding/link/feed_net_link.h"
#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridText.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/language_dialog.h"
#include "handheld/shell/main_menu_dialog.h"
#include "platform/registry/registry.h"
#include "handheld/shell/testing/sample_herd_fixture.h"
#include "testing/tagreader/own_protocol_script.h"
#include "testing/tagreader/pty_reader_peer.h"

namespace veltrano::trugo {
namespace {

namespace fs = std::filesystem;
namespace layout = settings_layout;

class HandheldAppTest : public SampleHerdFixture {
 protected:
  void TearDown() override { ::veltrano::trugo::LanguageIndex = saved_language_; }

  // Overwrites bytes of the herd's settings file in place.
  void PatchSettings(int offset, std::span<const uint8_t> bytes) {
    const fs::path file = DeviceRoot{temp_.path()}.MyDocuments() / std::string(kSettingsFileName);
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(stream.is_open()) << file;
    stream.seekp(offset);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(stream.good());
  }

  // The reader block: tag format, port "COM8:", autostart 1, turn-off 5 s,
  // no I/O device; and the selected device (a fixed entry names a kind).
  void ConfigureReader(int16_t tag_format, char fixed_entry) {
    std::vector<uint8_t> block(layout::kReaderSettingsSize, 0);
    const auto put16 = [&](int at, int16_t v) {
      block[static_cast<size_t>(at)] = static_cast<uint8_t>(v & 0xFF);
      block[static_cast<size_t>(at) + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    };
    const auto put_text = [&](int at, std::string_view text) {
      std::copy(text.begin(), text.end(), block.begin() + at);
    };
    put16(layout::kReaderTagFormat, tag_format);
    put_text(layout::kReaderPort, "COM8:");
    put16(layout::kReaderAutostart, 1);
    put16(layout::kReaderTurnOff, 5);
    put16(layout::kReaderIoDevice, 0);
    put_text(layout::kReaderIoPort, "BTC1:");
    PatchSettings(layout::kReaderSettings, block);
    std::vector<uint8_t> address(layout::kBluetoothAddressSize, 0);
    address[0] = static_cast<uint8_t>(fixed_entry);
    PatchSettings(layout::kBluetoothAddress, address);
  }

  void MapComPortTo(const std::string& path) {
    registry::Registry reg(DeviceRoot{temp_.path()}.RegistryFile());
    ASSERT_TRUE(reg.SetValue(kSerialPortMapKey, "COM8:", registry::RegistryValue::String(path)).ok());
  }

  int saved_language_ = ::veltrano::trugo::LanguageIndex;
};

TEST_F(HandheldAppTest, ConfiguredReaderRunsOnItsMappedPortUntilTheMenuCloses) {
  tagreader::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  tagreader::OwnProtocolScript script('6');
  tagreader::ScriptedReaderPeer peer(pty, [&](unsigned char b) { return script.Answer(b); });
  ConfigureReader(kTagFormatIso, '0' + kReaderOwnProtocol);
  MapComPortTo(pty.slave_path());

  HandheldApp app(HandheldOptions{temp_.path()});
  bool reading = false;
  bool feeding_worker = false;
  ASSERT_TRUE(app.InitInstance([&](MainMenuDialog& menu) {
    feeding_worker = feednet::ProcessFeedNetLink().worker_running();
    ASSERT_NE(theIsoReader, nullptr);
    // A screen attaches the reader: the thread opens COM8: (the pty) and
    // polls the reader, which answers with its battery.
    theIsoReader->Attach(menu.hwnd());
    reading = QTest::qWaitFor([] { return theIsoReader->state() == kReaderReading; }, 10000);
    EXPECT_EQ(theIsoReader->kind(), kReaderOwnProtocol);
    EXPECT_EQ(theIsoReader->battery(), 6);
    menu.PostMessage(ui::WM_CLOSE);
  }));
  EXPECT_TRUE(reading);
  EXPECT_TRUE(feeding_worker);
  EXPECT_NE(peer.Received().find('b'), std::string::npos);
  // The reader thread has been joined with the menu's end.
  EXPECT_EQ(theIsoReader, nullptr);
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(HandheldAppTest, TagFormatDecidesWhetherThereIsAReader) {
  struct Case {
    int16_t tag_format;
    char fixed_entry;  // the reader kind; taken up when a screen attaches
    bool reader;
  };
  const Case cases[] = {{kTagFormatNone, '0', false},
                        {kTagFormatHdx, '0' + kReaderAllflex, true},
                        {kTagFormat15Digits, '0' + kReaderMultiReader, true}};
  // A port that does not exist: the reader is made, its link stays closed.
  MapComPortTo((temp_ / "no-such-tty").string());
  for (const Case& c : cases) {
    ConfigureReader(c.tag_format, c.fixed_entry);
    HandheldApp app(HandheldOptions{temp_.path()});
    ASSERT_TRUE(app.StartUp());
    ASSERT_EQ(theIsoReader != nullptr, c.reader) << c.tag_format;
  }
  // The last app is gone: so is its reader.
  EXPECT_EQ(theIsoReader, nullptr);
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(HandheldAppTest, GridsTakeTheCodePageOfTheHerdsLanguage) {
  constexpr int kRussian = 13;
  const uint8_t language[] = {static_cast<uint8_t>(kRussian)};
  PatchSettings(layout::kLanguageIndex, language);
  HandheldApp app(HandheldOptions{temp_.path()});
  ASSERT_TRUE(app.StartUp());
  EXPECT_EQ(::veltrano::trugo::LanguageIndex, kRussian);
  EXPECT_EQ(::veltrano::trugo::grid::ToDisplayText("\xC4"), QString::fromUtf8("Д"));

  // The language choice (general menu, entry 1): the user ticks English and
  // taps OK. The grids follow with Western ANSI, the captions change and the
  // settings file keeps the choice.
  MainMenuDialog menu(app.files());
  menu.Create();
  QTimer chooser;
  QObject::connect(&chooser, &QTimer::timeout, [] {
    auto* screen = dynamic_cast<LanguageDialog*>(QApplication::activeModalWidget());
    if (screen == nullptr) return;
    auto* box = dynamic_cast<grid::CGridCellCheck*>(screen->language_grid().GetCell(0, 3));
    if (box != nullptr) box->SetCheck(1, true);
    screen->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  });
  chooser.start(50);
  host_.AnswerMenu(general_menu::kLanguage);
  menu.ShowGeneralMenu();
  EXPECT_EQ(::veltrano::trugo::LanguageIndex, 1);
  EXPECT_EQ(::veltrano::trugo::grid::ToDisplayText("\xC4"), QString::fromUtf8("Ä"));
  EXPECT_EQ(menu.GetDlgItemText(1052), "General");
  EXPECT_EQ(menu.GetDlgItemText(1054), "Sows");
  std::ifstream settings(DeviceRoot{temp_.path()}.MyDocuments() / std::string(kSettingsFileName), std::ios::binary);
  settings.seekg(layout::kLanguageIndex);
  EXPECT_EQ(settings.get(), 1);
}

}  // namespace
}  // namespace veltrano::trugo
