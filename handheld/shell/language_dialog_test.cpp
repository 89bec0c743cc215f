// The language screen on a sample herd: the flag grid, ticking a language,
// storing it with OK and leaving the settings file alone otherwise.
#include "handheld/shell/language_dialog.h"

#include <QTest>
#include <fstream>

#include <gtest/gtest.h>

#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridTypes.h"
#include "handheld/resources/texts/language.h"
#include "handheld/datastore/handheld_settings.h"
#include "handheld/shell/handheld_app.h"
#include "handheld/shell/testing/sample_herd_fixture.h"
#include "testing/support/screenshot.h"

namespace veltrano::trugo {
namespace {

// Each test starts the app over the fixture's temporary folder; TearDown restores the global
// language index that the test changed.
class LanguageDialogTest : public SampleHerdFixture {
 protected:
  void SetUp() override {
    SampleHerdFixture::SetUp();
    app_ = std::make_unique<HandheldApp>(HandheldOptions{temp_.path()});
    ASSERT_TRUE(app_->StartUp());
  }
  void TearDown() override { LanguageIndex = saved_language_; }

  // Reads the settings byte at the language offset straight from the file. It shows what is
  // stored, not what is in force; a file too short to hold it gives EOF.
  int StoredLanguageByte() {
    std::ifstream in(app_->files().DataFilePath(kSettingsFileName), std::ios::binary);
    in.seekg(settings_layout::kLanguageIndex);
    return in.get();
  }

  // A cell that is not a check cell counts as unticked.
  static bool Ticked(LanguageDialog& dialog, int row, int column) {
    auto* box = dynamic_cast<grid::CGridCellCheck*>(dialog.language_grid().GetCell(row, column));
    return box != nullptr && box->GetCheck() != 0;
  }

  static std::vector<std::pair<int, int>> TickedBoxes(LanguageDialog& dialog) {
    std::vector<std::pair<int, int>> ticked;
    for (int row = 0; row < kLanguageGridRows; ++row) {
      // Only odd columns hold boxes, so the flag cells are skipped.
      for (int col = 1; col < kLanguageGridColumns; col += 2) {
        if (Ticked(dialog, row, col)) ticked.emplace_back(row, col);
      }
    }
    return ticked;
  }

  // The user's tap on a check box: the box toggles and tells the screen.
  static void Tap(LanguageDialog& dialog, int row, int column) {
    auto* box = dynamic_cast<grid::CGridCellCheck*>(dialog.language_grid().GetCell(row, column));
    ASSERT_NE(box, nullptr) << row << "," << column;
    // Passing true is what makes the toggle reach the screen; the dialog's own SetCheck passes
    // false.
    box->SetCheck(box->GetCheck() != 0 ? 0 : 1, true);
  }

  std::unique_ptr<HandheldApp> app_;
  int saved_language_ = LanguageIndex;
};

TEST_F(LanguageDialogTest, GridShowsEveryLanguageWithItsFlagAndCode) {
  // Index 1 is language 0*3+1, so its box at (0,3) must be the only one ticked.
  LanguageIndex = 1;
  LanguageDialog dialog(app_->files());
  dialog.Create();
  grid::CGridCtrl& grid = dialog.language_grid();
  ASSERT_EQ(grid.GetRowCount(), 6);
  ASSERT_EQ(grid.GetColumnCount(), 6);
  EXPECT_EQ(grid.GetFixedRowCount(), 0);
  EXPECT_EQ(grid.GetColumnWidth(1), 40);
  EXPECT_EQ(grid.GetColumnWidth(2), 36);
  EXPECT_EQ(grid.GetRowHeight(5), 36);
  EXPECT_EQ(grid.geometry(), QRect(4, 4, 234, 256));
  for (int language = 0; language < kLanguageCount; ++language) {
    const LanguageCell flag = *FlagCellOf(language);
    const LanguageCell box = *CheckCellOf(language);
    EXPECT_EQ(grid.GetCellImage(flag.row, flag.column), language);
    EXPECT_EQ(grid.GetCellText(box.row, box.column), std::string(LanguageCode(language)));
    EXPECT_NE(grid.GetCellState(box.row, box.column) & grid::state::kReadOnly, 0u);
  }
  // (5,1) is language 3*5 = 15's box.
  EXPECT_EQ(grid.GetCellText(5, 1), "US");
  // Columns 2 to 5 of the last row hold no language and take the locked colour.
  for (int col = 2; col < 6; ++col) EXPECT_EQ(grid.GetCellBackColour(5, col), grid::Rgb(191, 191, 191)) << col;
  EXPECT_EQ(TickedBoxes(dialog), (std::vector<std::pair<int, int>>{{0, 3}}));
  EXPECT_EQ(dialog.GetWindowText(), "Valg sprog");
}

TEST_F(LanguageDialogTest, TickingPutsTheLanguageInForceAndOkStoresIt) {
  const int stored = StoredLanguageByte();
  // The test later stores 2, so the byte on file must differ from 2 beforehand for the check to
  // mean anything.
  ASSERT_NE(stored, 2);
  LanguageIndex = 0;
  LanguageDialog dialog(app_->files());
  dialog.Create();
  // (4,3) is language 3*4+1 = 13.
  Tap(dialog, 4, 3);  // RU
  EXPECT_EQ(LanguageIndex, 13);
  EXPECT_EQ(TickedBoxes(dialog), (std::vector<std::pair<int, int>>{{4, 3}}));
  Tap(dialog, 4, 3);  // clearing the ticked box ticks it again
  EXPECT_EQ(LanguageIndex, 13);
  EXPECT_EQ(TickedBoxes(dialog), (std::vector<std::pair<int, int>>{{4, 3}}));
  // (0,5) is language 3*0+5/2 = 2.
  Tap(dialog, 0, 5);  // FI
  EXPECT_EQ(LanguageIndex, 2);
  EXPECT_EQ(StoredLanguageByte(), stored);  // nothing stored before OK
  // OK is sent as the command message, taking the same path as the button.
  dialog.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_TRUE(dialog.ended());
  EXPECT_EQ(StoredLanguageByte(), 2);
  EXPECT_EQ(app_->files().settings().LanguageIndex, 2);
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(LanguageDialogTest, EnterAndEscapeDoNotCloseAndClosingStoresNothing) {
  const int stored = StoredLanguageByte();
  LanguageIndex = 0;
  LanguageDialog dialog(app_->files());
  dialog.Create();
  Tap(dialog, 1, 5);  // DE
  dialog.language_grid().setFocus();
  // Escape and Return reach the grid; PreTranslateMessage keeps them from closing the screen.
  QTest::keyClick(&dialog.language_grid(), Qt::Key_Escape);
  QTest::keyClick(&dialog.language_grid(), Qt::Key_Return);
  EXPECT_FALSE(dialog.ended());
  // Closing ends the screen without OnOK, so no write takes place.
  dialog.SendMessage(ui::WM_CLOSE);
  EXPECT_TRUE(dialog.ended());
  // (1,5) is language 3*1+5/2 = 5.
  EXPECT_EQ(LanguageIndex, 5);  // in force for this run
  EXPECT_EQ(StoredLanguageByte(), stored);
}

TEST_F(LanguageDialogTest, TheEmptyColumnTicksNothing) {
  // 16 is past the last language, so no box is ticked when the screen opens.
  LanguageIndex = 16;
  LanguageDialog dialog(app_->files());
  dialog.Create();
  EXPECT_TRUE(TickedBoxes(dialog).empty());
  // (2,1) is language 3*2+0 = 6.
  Tap(dialog, 2, 1);  // HU
  EXPECT_EQ(LanguageIndex, 6);
  EXPECT_EQ(TickedBoxes(dialog), (std::vector<std::pair<int, int>>{{2, 1}}));
}

TEST_F(LanguageDialogTest, Screenshot) {
  LanguageIndex = 1;
  LanguageDialog dialog(app_->files());
  dialog.Create();
  testsupport::SaveScreenshot(dialog, "language_GB.png");
}

}  // namespace
}  // namespace veltrano::trugo
