// The date-check and sow-entry screens on a sample herd: what they show,
// what an edit stores, what OK writes, and a write that fails.
#include <QLineEdit>
#include <QTest>
#include <fstream>

#include <gtest/gtest.h>

#include "handheld/datastore/write_fault_file_system.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/handheld_app.h"
#include "handheld/shell/interval_settings_dialog.h"
#include "handheld/shell/testing/sample_herd_fixture.h"
#include "handheld/shell/sow_entry_option_dialog.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

// Runs a HandheldApp over the sample herd on a file system whose writes to the settings file fail
// while fault_ is true.
class SettingsScreensTest : public SampleHerdFixture {
 protected:
  void SetUp() override {
    SampleHerdFixture::SetUp();
    // StartUp must succeed before any screen opens; the ASSERT stops the test otherwise.
    app_ = std::make_unique<HandheldApp>(HandheldOptions{temp_.path()}, faulty_);
    ASSERT_TRUE(app_->StartUp());
  }
  void TearDown() override { LanguageIndex = saved_language_; }

  // Reads count raw bytes at offset in the settings file on disk, so a test sees what was written
  // rather than what is held in memory.
  std::vector<uint8_t> StoredBytes(int offset, int count) {
    std::ifstream in(app_->files().DataFilePath(kSettingsFileName), std::ios::binary);
    in.seekg(offset);
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    in.read(reinterpret_cast<char*>(bytes.data()), count);
    return bytes;
  }

  // The user types `text` into the cell and presses Enter.
  static void Type(IntervalSettingsDialog& dialog, int row, int column, const char* text) {
    grid::CGridCtrl& grid = dialog.window_grid();
    grid.SetFocusCell(row, column);
    grid.setFocus();
    // F2 opens the cell editor, which takes at most three characters.
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* editor = dynamic_cast<QLineEdit*>(grid.OpenEditorWidget());
    ASSERT_NE(editor, nullptr) << row << "," << column;
    EXPECT_EQ(editor->maxLength(), 3);
    // Selecting all first makes the typed text replace the old value instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
  }

  // fault_ is declared before faulty_, which is built with its address.
  bool fault_ = false;
  testing::WriteFaultFileSystem faulty_{std::string(kSettingsFileName), &fault_};
  std::unique_ptr<HandheldApp> app_;
  int saved_language_ = LanguageIndex;
};

TEST_F(SettingsScreensTest, DateCheckGridShowsTheWindowsInTheLanguage) {
  LanguageIndex = 1;
  IntervalSettingsDialog dialog(app_->files());
  dialog.Create();
  grid::CGridCtrl& grid = dialog.window_grid();
  // Seven rows are a header and the six pairs; three columns are text, from and to.
  ASSERT_EQ(grid.GetRowCount(), 7);
  ASSERT_EQ(grid.GetColumnCount(), 3);
  EXPECT_EQ(grid.GetFixedRowCount(), 1);
  EXPECT_EQ(grid.GetFixedColumnCount(), 1);
  EXPECT_EQ(grid.GetColumnWidth(0), 135);
  EXPECT_EQ(grid.GetRowHeight(0), 18);
  EXPECT_EQ(grid.GetRowHeight(6), 17);
  EXPECT_EQ(grid.GetCellText(0, 0), "Date check");
  EXPECT_EQ(grid.GetCellText(0, 1), "From");
  EXPECT_EQ(grid.GetCellText(0, 2), "To");
  // Row 3 holds pair 2, whose default window is 107 to 123.
  EXPECT_EQ(grid.GetCellText(3, 0), "Served -> Farrowed");
  EXPECT_EQ(grid.GetCellText(3, 1), "107");
  EXPECT_EQ(grid.GetCellText(3, 2), "123");
  EXPECT_EQ(dialog.GetDlgItemText(1101), "Fill");
  EXPECT_EQ(dialog.GetDlgItemText(1003), "Boar 3");
}

TEST_F(SettingsScreensTest, EditsKeepWindowsInOrderAndOkWritesThem) {
  IntervalSettingsDialog dialog(app_->files());
  dialog.Create();
  Type(dialog, 3, 1, "200");
  EXPECT_EQ(dialog.editor().from(2), 200);
  EXPECT_EQ(dialog.editor().to(2), 200);
  // The editor holds the new value; the cell keeps its old text until the screen is opened again.
  EXPECT_EQ(dialog.window_grid().GetCellText(3, 2), "123");  // shown as it was until reopened
  Type(dialog, 1, 2, "-5");
  EXPECT_EQ(dialog.editor().to(0), 0);
  // Enter and Escape went to the grid: the screen is still open.
  EXPECT_FALSE(dialog.ended());
  // Offset 12 holds pair 0 as two little-endian 16-bit values: from 0, to 240.
  EXPECT_EQ(StoredBytes(12, 4), (std::vector<uint8_t>{0, 0, 240, 0}));  // nothing before OK

  dialog.CheckDlgButton(1001, 1);
  dialog.CheckDlgButton(1003, 1);
  dialog.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_TRUE(dialog.ended());
  // After OK, pairs 0 to 2 read 0..0, 1..90 and 200..200, and byte 51 holds boar flags 6, bits 1
  // and 2.
  EXPECT_EQ(StoredBytes(12, 12), (std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 90, 0, 200, 0, 200, 0}));
  EXPECT_EQ(StoredBytes(51, 1), (std::vector<uint8_t>{6}));
  EXPECT_EQ(app_->files().settings().TransitionWindows[4], 200);
  EXPECT_EQ(app_->files().settings().BoarTextDefaults, 6);
  EXPECT_EQ(host_.unexpected(), 0);

  // Opened again, the screen shows what was stored.
  IntervalSettingsDialog again(app_->files());
  again.Create();
  EXPECT_EQ(again.window_grid().GetCellText(3, 2), "200");
  EXPECT_EQ(again.IsDlgButtonChecked(1001), 1);
  EXPECT_EQ(again.IsDlgButtonChecked(1000), 0);
}

TEST_F(SettingsScreensTest, SowEntryOptionIsWrittenAndAFailedWriteIsReported) {
  LanguageIndex = 1;
  SowEntryOptionDialog dialog(app_->files());
  dialog.Create();
  EXPECT_EQ(dialog.GetDlgItemText(1000), "Set Farm on sow entered");
  // The check box follows the stored setting: 1 is checked, any other value unchecked.
  EXPECT_EQ(dialog.IsDlgButtonChecked(1000), app_->files().settings().SetFarmOnSowEntry == 1 ? 1 : 0);
  dialog.CheckDlgButton(1000, 1);
  dialog.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_TRUE(dialog.ended());
  // Byte 50 of the settings file holds the sow-entry option.
  EXPECT_EQ(StoredBytes(50, 1), (std::vector<uint8_t>{1}));

  fault_ = true;
  // The message box is answered ahead of time, so the warning does not wait for input.
  host_.AnswerMessageBox(ui::IDOK);
  SowEntryOptionDialog failing(app_->files());
  failing.Create();
  EXPECT_EQ(failing.IsDlgButtonChecked(1000), 1);
  failing.CheckDlgButton(1000, 0);
  failing.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  fault_ = false;
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_TRUE(host_.questions()[0].text.contains("storage card full"));
  // The file keeps the earlier 1, while the setting in memory takes the new 0.
  EXPECT_EQ(StoredBytes(50, 1), (std::vector<uint8_t>{1}));
  EXPECT_EQ(app_->files().settings().SetFarmOnSowEntry, 0);  // in force for this run
}

TEST_F(SettingsScreensTest, Screenshots) {
  // Both languages, each saved under its own LanguageCode file name.
  for (int language : {0, 1}) {
    LanguageIndex = language;
    const std::string code(LanguageCode(language));
    IntervalSettingsDialog dates(app_->files());
    dates.Create();
    testsupport::SaveScreenshot(dates, "interval_settings_" + code + ".png");
    SowEntryOptionDialog entry(app_->files());
    entry.Create();
    testsupport::SaveScreenshot(entry, "sow_entry_option_" + code + ".png");
  }
}

}  // namespace
}  // namespace veltrano::trugo
