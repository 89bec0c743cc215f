#include "handheld/sowcard/card_opening.h"

#include <gtest/gtest.h>

namespace veltrano::trugo {
namespace {

TEST(CardOpeningTest, TheOpeningTable) {
  struct Case {
    int index, mode;
    int sow, page, mode_after;
    bool lock, register_now, await;
  };
  const Case cases[] = {
      {4, -3, 4, kPageOverview, 100, true, false, false},        // error log, station activity
      {4, -5, 4, kPageMedicine, 100, true, false, false},
      {4, 0, 4, kPageOverview, 0, false, false, false},          // mode left as it was
      {4, 1, 4, kPageOverview, 1, true, true, false},            // a new sow's master data at once
      {4, 7, 4, kPageMedicine, 7, true, true, false},            // register medicine at once
      {4, 100, 4, kPageStation, 100, true, false, false},        // only locks the sow
      {4, -40, 4, kPageStation, 100, true, false, false},        // a page beyond the card's is its last
      {-1, 0, -1, kPageOverview, 0, false, false, true},         // main menu
      {-1, 100, -1, kPageOverview, 0, false, false, true},       // a stale mode is reset
      {-1, -555, -1, kPageMedicine, 0, false, false, true},
      {-999, 5, 0, kPageNone, 100, true, false, false},          // recompute run
  };
  for (const Case& c : cases) {
    const CardOpening o = OpenCard(c.index, c.mode);
    SCOPED_TRACE(testing::Message() << c.index << "/" << c.mode);
    EXPECT_EQ(o.sow_index, c.sow);
    EXPECT_EQ(o.page, c.page);
    EXPECT_EQ(o.mode_after, c.mode_after);
    EXPECT_EQ(o.lock_sow, c.lock);
    EXPECT_EQ(o.register_at_once, c.register_now);
    EXPECT_EQ(o.await_tag, c.await);
  }
  EXPECT_TRUE(OpenCard(-999, 0).recompute_all);
}

TEST(CardOpeningTest, PageMenuNamesTheStationPageByTheStationFiles) {
  EXPECT_EQ(PageNameRow(kPageOverview, 0), 0);
  EXPECT_EQ(PageNameRow(kPageMating, 0), 2);
  EXPECT_EQ(PageNameRow(kPageWork, 0), 8);
  EXPECT_EQ(PageNameRow(kPageStation, 0x01), 10);  // "Besøg"
  EXPECT_EQ(PageNameRow(kPageStation, 0x02), 11);  // "Foder"
  EXPECT_EQ(PageNameRow(kPageStation, 0x20), 11);
  EXPECT_FALSE(OffersStationPage(0));
  EXPECT_TRUE(OffersStationPage(1));
}

}  // namespace
}  // namespace veltrano::trugo
