// The sow card's list and station pages on a sample herd: what the page grid
// shows, registering a treatment at once from the opening mode, and pictures
// of the medicine page in the test output folder.
#include <QApplication>

#include <gtest/gtest.h>

#include "handheld/datastore/day_number.h"
#include "handheld/resources/texts/language.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/sample_herd_fixture.h"
#include "handheld/shell/ui_prompts.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

// Opens the sample herd's files through the real file system and installs them as the process's
// set, since the card reads that set. The card's sow and opening mode are globals, reset before
// each test.
class SowCardPagesTest : public SampleHerdFixture {
 protected:
  void SetUp() override {
    SampleHerdFixture::SetUp();
    files_ = std::make_unique<DataFileSet>(DeviceRoot{temp_.path()}, PosixFileSystem(), prompts_);
    ASSERT_TRUE(files_->OpenDataFiles());
    InstallProcessDataFileSet(files_.get());
    CardSowIndex = -1;
    CardOpenMode = 0;
  }
  // Uninstalls the set before files_ is destroyed, and restores the language that the picture test
  // changes. saved_language_ is read when the fixture is built.
  void TearDown() override {
    InstallProcessDataFileSet(nullptr);
    LanguageIndex = saved_language_;
  }

  // The sow (not removed) with the most medicine rows.
  int SowWithMedicine() {
    SowCardModel model(*files_);
    // most starts at -1, so a non-removed sow with no medicine rows still wins when no sow has
    // any. Ties keep the lower index, and 0 is returned if every sow is removed.
    int best = 0, most = -1;
    for (int i = 0; i < files_->sow_table().size(); ++i) {
      model.set_sow_index(i);
      EXPECT_TRUE(model.LoadEvents(true).ok());
      if (model.status() != kStatusRemoved && model.lists().medicine.count() > most) {
        most = model.lists().medicine.count();
        best = i;
      }
    }
    return best;
  }

  UiPrompts prompts_;
  std::unique_ptr<DataFileSet> files_;
  int saved_language_ = LanguageIndex;
};

TEST_F(SowCardPagesTest, TheMedicinePageListsTheTreatmentsAndARowForANewOne) {
  CardSowIndex = SowWithMedicine();
  // A negative mode opens the card on that page without registering an event.
  CardOpenMode = -kPageMedicine;
  SowCardDialog card(*files_);
  card.Create();
  const EventRowList& medicine = card.model().lists().medicine;
  ASSERT_GT(medicine.count(), 0);
  grid::CGridCtrl& grid = card.event_grid();
  // One header row sits above the treatments and one empty row below them for a new entry. Each
  // date cell's data is the row's index in the medicine list, and the new-entry row has -1.
  EXPECT_EQ(grid.GetRowCount(), medicine.count() + 2);
  EXPECT_EQ(grid.GetCellText(0, 1), TableText(6, 12));
  EXPECT_EQ(grid.GetCellText(0, 2), TableText(6, 32));
  for (int i = 0; i < medicine.count(); ++i) {
    const EventRecord& e = medicine.rows[static_cast<size_t>(i)];
    EXPECT_EQ(grid.GetCellText(i + 1, 1), FormatDayNumber(e.day(), files_->settings().HerdDayBase).view()) << i;
    EXPECT_EQ(grid.GetCellData(i + 1, 1), i);
    EXPECT_EQ(grid.GetCellText(i + 1, 6), e.medicine_person()) << i;
  }
  // The new-entry row: an empty date to fill in.
  EXPECT_EQ(grid.GetCellText(medicine.count() + 1, 1), "");
  EXPECT_EQ(grid.GetCellData(medicine.count() + 1, 1), -1);
  card.EndDialog(ui::IDOK);
}

TEST_F(SowCardPagesTest, OpeningForATreatmentRegistersItAtOnce) {
  const int index = SowWithMedicine();
  SowCardModel before(*files_);
  before.set_sow_index(index);
  ASSERT_TRUE(before.LoadEvents(true).ok());
  CardSowIndex = index;
  CardOpenMode = kEventMedicine;
  SowCardDialog card(*files_);
  card.Create();
  // Lets queued events run after Create before checking that exactly one row, dated today, was
  // added.
  QApplication::processEvents();
  const EventRowList& medicine = card.model().lists().medicine;
  ASSERT_EQ(medicine.count(), before.lists().medicine.count() + 1);
  EXPECT_EQ(medicine.rows.back().day(), TodayDayNumber());
  EXPECT_EQ(card.page(), kPageMedicine);
  // The new row is the last list row, so its grid row equals the list count because of the header
  // row.
  EXPECT_EQ(card.event_grid().GetCellText(medicine.count(), 1),
            FormatDayNumber(TodayDayNumber(), files_->settings().HerdDayBase).view());
  card.EndDialog(ui::IDOK);
}

TEST_F(SowCardPagesTest, TheStationPageListsTheVisitsAndTheWorkPageAnEntryRow) {
  CardSowIndex = SowWithMedicine();
  CardOpenMode = -kPageStation;
  SowCardDialog station(*files_);
  station.Create();
  EXPECT_EQ(station.event_grid().GetColumnCount(), 6);
  EXPECT_EQ(station.event_grid().GetCellText(0, 2), TableText(6, 106));
  station.EndDialog(ui::IDOK);

  CardOpenMode = -kPageWork;
  SowCardDialog work(*files_);
  work.Create();
  EXPECT_GE(work.event_grid().GetRowCount(), work.model().lists().work.count() + 2);
  EXPECT_EQ(work.event_grid().GetCellText(0, 2), TableText(6, 36));
  work.EndDialog(ui::IDOK);
}

TEST_F(SowCardPagesTest, PictureOfTheMedicinePage) {
  const int index = SowWithMedicine();
  // Saves one PNG per language, named with the language code, for the same sow each time.
  for (int language : {0, 1}) {
    LanguageIndex = language;
    CardSowIndex = index;
    CardOpenMode = -kPageMedicine;
    SowCardDialog card(*files_);
    card.Create();
    const std::string name = "sow_card_medicine_" + std::string(LanguageCode(language)) + ".png";
    EXPECT_TRUE(card.grab().save(QString::fromStdString((testsupport::TestOutputDir() / name).string())));
    card.EndDialog(ui::IDOK);
  }
}

}  // namespace
}  // namespace veltrano::trugo
