/*
 * Tests StationPage over station files written through the card fixture, each a header followed by
 * three zeroed records. Page() shows sow 0 and builds the record files, the feeding rows and the
 * page over the open set. Stored reads the first record back so a test can check the bytes and
 * change bits that an accepted edit wrote.
 */
#include "handheld/sowcard/station_page.h"

#include <gtest/gtest.h>

#include "handheld/sowcard/testing/card_test_fixture.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;
using S = StationSystem;

// A station file whose header counts 0, followed by three records of `size` zero bytes.
std::pair<std::string, Bytes> SowFile(std::string name, int size) {
  Bytes b = HeaderBytes(0, 0, 1);
  PutZeros(b, static_cast<size_t>(3 * size));
  return {std::move(name), b};
}

class StationPageTest : public CardTest {
 protected:
  // The page holds references, so the records and rows it uses are kept in the fixture's members.
  // The rows load only after the sow is shown.
  StationPage& Page() {
    ShowSow(0);
    files_ = std::make_unique<DataFileRecords>(*set_);
    rows_ = std::make_unique<FeedingRows>(*model_, *files_);
    EXPECT_TRUE(rows_->Load().ok());
    page_ = std::make_unique<StationPage>(*model_, *rows_, *files_);
    return *page_;
  }
  // The first record: the `size` bytes after the 12-byte header.
  Bytes Stored(const std::string& name, int size) const {
    const Bytes b = ReadFile(Data() / name);
    return Bytes(b.begin() + 12, b.begin() + 12 + size);
  }

  std::unique_ptr<DataFileRecords> files_;
  std::unique_ptr<FeedingRows> rows_;
  std::unique_ptr<StationPage> page_;
};

TEST_F(StationPageTest, NedapAndVelosFeedCellsStoreTenthsWithTheirChangeBits) {
  Open({}, {}, {SowFile("Nedap.dat", 41)});
  StationPage& page = Page();
  // For each edit: the typed text, the byte offset it lands at, the stored tenths, and its change
  // bit within the record's first 32 bits.
  struct Case {
    int row, column;
    const char* typed;
    int offset;
    int stored;
    int bit;
  } cases[] = {
      {1, 2, "2,5", 17, 25, 12},  {1, 3, "2.57", 25, 25, 13}, {2, 4, "1", 35, 10, 17},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page.EndEdit(kStationKindNedap, c.row, c.column, c.typed, false).answer, kEditAccepted);
    const Bytes r = Stored("Nedap.dat", 41);
    EXPECT_EQ(Le16At(r, static_cast<size_t>(c.offset)), c.stored) << c.typed;
    EXPECT_NE(Le32At(r, 0) & (1 << c.bit), 0) << c.typed;
  }
  EXPECT_EQ(page.EndEdit(kStationKindNedap, 1, 2, "4000", false).answer, kEditRefused);  // past 16 bits
  EXPECT_EQ(page.EndEdit(kStationKindNedap, 3, 2, "1", false).answer, kEditRefused);     // "I går" is shown only

  // Locked: only "I dag" stays editable, and the lock rebuilds the page.
  EditOutcome lock = page.EndEdit(kStationKindNedap, 1, 1, "", true);
  // The lock change sets change bit 11 and asks for the page to be built again.
  EXPECT_TRUE(lock.show_page);
  EXPECT_NE(Le32At(Stored("Nedap.dat", 41), 0) & (1 << 11), 0);
  Result<PageLayout> built = page.Build(kStationKindNedap, true);
  ASSERT_TRUE(built.ok());
  // Once locked, page row 1 is read-only while row 2 stays editable, and the stored 25 shows as
  // 2.5.
  EXPECT_TRUE(built->At(1, 2)->read_only);
  EXPECT_FALSE(built->At(2, 2)->read_only);
  EXPECT_EQ(built->At(1, 2)->text, "2.5");
  EXPECT_EQ(built->At(1, 4)->text, "");  // 0 shows nothing
  EXPECT_EQ(built->focus_row, 1);
}

TEST_F(StationPageTest, VelosFourthAndFifthFeedsAreEditableToo) {
  Open({}, {}, {SowFile("Velos.dat", 56)});
  StationPage& page = Page();
  // Velos (1, 5) is field 15 at byte 40, and (2, 6) is field 21 at byte 50.
  ASSERT_EQ(page.EndEdit(kStationKindVelos, 1, 5, "3", false).answer, kEditAccepted);
  ASSERT_EQ(page.EndEdit(kStationKindVelos, 2, 6, "4", false).answer, kEditAccepted);
  const Bytes r = Stored("Velos.dat", 56);
  EXPECT_EQ(Le16At(r, 40), 30);
  EXPECT_EQ(Le16At(r, 48 + 2), 40);
  // No change bit other than these two is set.
  EXPECT_EQ(static_cast<uint32_t>(Le32At(r, 0)), (1u << 15) | (1u << 21));
}

TEST_F(StationPageTest, BigDutchmanAndManneBckValuesOutsideTheirRangeAreRefused) {
  Open({}, {}, {SowFile("BigDutch.dat", 24), SowFile("ManneBck.dat", 46)});
  StationPage& page = Page();
  EXPECT_EQ(page.EndEdit(kStationKindBigDutchman, 0, 1, "256", false).answer, kEditRefused);
  EXPECT_EQ(page.EndEdit(kStationKindBigDutchman, 0, 1, "-1", false).answer, kEditRefused);
  EXPECT_EQ(page.EndEdit(kStationKindBigDutchman, 0, 1, "255", false).answer, kEditAccepted);
  EXPECT_EQ(Stored("BigDutch.dat", 24)[15], 255);
  // Big Dutchman is the first station present: its row shows, ManneBck's not.
  Result<PageLayout> bd = page.Build(kStationKindBigDutchman, false);
  ASSERT_TRUE(bd.ok());
  EXPECT_EQ(bd->At(0, 1)->text, "255");

  struct Case {
    int column;
    const char* typed;
    int answer;
  } cases[] = {{2, "-99", kEditAccepted}, {2, "99", kEditAccepted}, {2, "100", kEditRefused},
               {3, "0", kEditAccepted},   {4, "99", kEditAccepted}, {4, "-1", kEditRefused}};
  // All these edits are on page row 2, the second feed. -99 and then 99 overwrite the same signed
  // byte, so it ends at 99.
  for (const Case& c : cases) {
    EXPECT_EQ(page.EndEdit(kStationKindManneBck, 2, c.column, c.typed, false).answer, c.answer) << c.typed;
  }
  const Bytes m = Stored("ManneBck.dat", 46);
  EXPECT_EQ(static_cast<int8_t>(m[19]), 99);
  EXPECT_EQ(m[27], 99);
  // Column 3's "0" was accepted too and set bit 12; the refused values left no bits.
  EXPECT_EQ(static_cast<uint32_t>(Le32At(m, 0)), (1u << 11) | (1u << 12) | (1u << 13));
}

TEST_F(StationPageTest, VisitsAreListedForTheShownSow) {
  // The Besog header counts two, followed by two 8-byte visit cells of the first sow and then
  // zeros.
  Bytes besog = HeaderBytes(2, 0, 1);
  // Sow 1: a visit at 7:05 on 3/2 of 1.25 at station 4, and one more cell.
  Append(besog, Bytes{3, 2, 7, 5, 4, 0, 125, 0});
  Append(besog, Bytes{4, 2, 12, 30, 5, 0, 0, 1});
  PutZeros(besog, 2 * 2 * 8);
  Bytes trans = HeaderBytes(0, 0, 1);
  PutZeros(trans, 3 * 24);
  Open({}, {}, {{"Trans.dat", trans}, {"Besog.dat", besog}});
  Result<PageLayout> page = Page().Build(kStationKindVisits, true);
  ASSERT_TRUE(page.ok());
  // The heading row plus one row per visit.
  EXPECT_EQ(page->rows, 3);
  EXPECT_EQ(page->At(1, 1)->text, "3/2");
  EXPECT_EQ(page->At(1, 2)->text, "7:05");
  EXPECT_EQ(page->At(1, 3)->text, "1.25");
  EXPECT_EQ(page->At(1, 4)->text, "4");
  EXPECT_EQ(page->At(2, 3)->text, "2.56");
  EXPECT_EQ(page->focus_row, 1);
}

}  // namespace
}  // namespace veltrano::trugo
