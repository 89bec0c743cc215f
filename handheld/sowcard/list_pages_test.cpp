#include "handheld/sowcard/list_pages.h"

#include <gtest/gtest.h>

#include "handheld/registers/courses/treatment_courses.h"
#include "handheld/sowcard/card_opening.h"
#include "handheld/sowcard/testing/card_test_fixture.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;

struct Rule {
  std::string name;
  int repeat;
  int from, to;
  int weekday = 0;
};

class ListPagesTest : public CardTest {
 protected:
  // Rules of list `list` in the settings.
  void SetRules(int list, const std::vector<Rule>& rules) {
    settings_[static_cast<size_t>(52 + 2 * list)] = static_cast<uint8_t>(rules.size());
    for (size_t i = 0; i < rules.size(); ++i) {
      const size_t at = static_cast<size_t>(62 + 640 * list + 32 * static_cast<int>(i));
      std::copy(rules[i].name.begin(), rules[i].name.end(), settings_.begin() + static_cast<ptrdiff_t>(at));
      settings_[at + 21] = 1;  // any litter
      settings_[at + 22] = 1;  // sign off
      settings_[at + 23] = static_cast<uint8_t>(rules[i].repeat);
      settings_[at + 24] = static_cast<uint8_t>(rules[i].from);
      settings_[at + 26] = static_cast<uint8_t>(rules[i].to);
      settings_[at + 29] = static_cast<uint8_t>(rules[i].weekday);
    }
  }
  PageLayout Work() {
    return BuildWorkPage(*model_, WorkListRuleSet::FromSettings(model_->settings()), true);
  }
  std::string Short(int day) const { return std::string(FormatDayNumber(day).view()).substr(0, 4); }
  // The due rows: (text of the date cell, red).
  std::vector<std::pair<std::string, bool>> DueRows(const PageLayout& page) const {
    std::vector<std::pair<std::string, bool>> rows;
    for (const CycleCell& c : page.cells) {
      if (c.column == 1 && c.row > 0 && c.item < 0 && !c.text.empty()) rows.push_back({c.text, c.background == kCycleRed});
    }
    return rows;
  }
  std::vector<Bytes> Nursing(int farrowed) const {
    return {EventBytes(1, 2, farrowed - 115), EventBytes(1, 3, farrowed, KindFields({{12, 10}}))};
  }
};

TEST_F(ListPagesTest, AOncePerCycleRuleIsDueAtItsWindowsEndUntilAnItemOfItIsThere) {
  SetRules(3, {{"Vacc", 1, 10, 14}});
  const int farrowed = Today() - 12;
  Open(Nursing(farrowed), {});
  ShowSow(0);
  using Rows = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(DueRows(Work()), (Rows{{Short(farrowed + 14), false}}));

  Open(Nursing(Today() - 20), {});
  ShowSow(0);
  PageLayout late = Work();
  EXPECT_EQ(DueRows(late), (Rows{{Short(Today() - 20 + 14), true}}));
  EXPECT_EQ(late.focus_row, 2);  // the new-entry row: nothing else is due today or later

  std::vector<Bytes> done = Nursing(Today() - 20);
  Bytes item = EventBytes(1, 8, Today() - 15, KindFields({{12, 1}}));
  item[11] = 3;
  done.push_back(item);
  Open(done, {});
  ShowSow(0);
  EXPECT_TRUE(DueRows(Work()).empty());
}

TEST_F(ListPagesTest, DueWorkFollowsTheStatusTheCardDerivedNotAnOlderStoredOne) {
  SetRules(3, {{"Vacc", 1, 10, 14}});
  const int farrowed = Today() - 12;
  Open(Nursing(farrowed), {});
  // Her events are loaded but her record was never derived (a new sow
  // shown first on the work page): stored status 0.
  set_->sow_table().at(0).set_status(0);
  model_->set_sow_index(0);
  ASSERT_TRUE(model_->LoadEvents(true).ok());
  ASSERT_EQ(model_->sow().status(), 0);
  ASSERT_EQ(model_->status(), kStatusFarrowed);
  const PageLayout page = Work();
  EXPECT_EQ(DueRows(page), (std::vector<std::pair<std::string, bool>>{{Short(farrowed + 14), false}}));
  // And the row for work without a rule, today's, before it.
  ASSERT_EQ(page.rows, 3);
  ASSERT_NE(page.At(1, 1), nullptr);
  EXPECT_EQ(page.At(1, 1)->text, "");
  EXPECT_FALSE(page.At(1, 1)->read_only);
}

TEST_F(ListPagesTest, NotTrackedAndDailyRulesAreDueTodayAndFillingTheDateMakesTheItem) {
  SetRules(3, {{"Look", 0, 0, 30}, {"Feed", 2, 0, 0}, {"Late", 0, 40, 50}});
  Open(Nursing(Today() - 5), {});
  ShowSow(0);
  using Rows = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(DueRows(Work()), (Rows{{Short(Today()), false}, {Short(Today()), false}}));
  const PageLayout page = Work();
  EXPECT_EQ(page.At(1, 2)->text, "Look");
  EXPECT_EQ(page.focus_row, 1);

  EventEditing editing(*model_, prompts_);
  editing.set_rule_names([this](int list) { return RuleNames(WorkListRuleSet::FromSettings(model_->settings()), list); });
  const std::string today(FormatDayNumber(Today()).view());
  const EditOutcome made = editing.EndListEdit(kPageWork, -1, 1, today, "Feed", true);
  EXPECT_EQ(made.answer, kEditAccepted);
  EXPECT_TRUE(made.show_page);
  EXPECT_EQ(made.entry, 0);
  ASSERT_EQ(model_->lists().work.count(), 1);
  const EventRecord& item = model_->lists().work.rows[0];
  EXPECT_EQ(item.rule(), 2);
  EXPECT_EQ(item.extra(), 1);
  EXPECT_EQ(item.rule_list(), 3);
  const PageLayout after = Work();
  EXPECT_EQ(after.At(1, 2)->text, "Feed");
  EXPECT_EQ(after.At(1, 2)->kind, CycleCellKind::kText);  // made from a rule: grey, fixed
  EXPECT_EQ(DueRows(after).size(), 1u);
  // Shown again after the date, the page goes on at the item's person: its
  // rule cell is fixed. After the last editable cell the focus stays there.
  PageLayout focused = Work();
  focused.FocusEntry(made.entry, 1);
  EXPECT_EQ(std::pair(focused.focus_row, focused.focus_column), std::pair(1, 3));
  focused.FocusEntry(made.entry, 3);
  EXPECT_EQ(std::pair(focused.focus_row, focused.focus_column), std::pair(1, 3));
  // A date before the status day is refused.
  EXPECT_EQ(editing.EndListEdit(kPageWork, 0, 1, std::string(FormatDayNumber(Today() - 9).view()), "", true).answer,
            kEditRefused);
}

TEST_F(ListPagesTest, DeletingTheLastHandheldEntryTakesBackWhatItCaused) {
  const int mated = Today() - 120;
  const std::string journal = "500,A,xPen,0;3\n";
  Open({EventBytes(1, 2, mated), EventBytes(1, 6, mated + 1)},
       {EventBytes(1, 3, Today() - 2, KindFields({{12, 10}, {18, 2}})), EventBytes(1, 6, Today() - 1),
        EventBytes(1, 8, Today() - 1)},
       {{"Behand.dat", HeaderBytes(0, 0, 1)}, {"journal.txt", Bytes(journal.begin(), journal.end())}});
  ShowSow(0);
  std::vector<FeedingState> fed;
  EventEditing::FeedingApplier feeding = [&](bool, int kind, int16_t day, int piglets) {
    fed.push_back({kind, day, piglets});
    return Status::Ok();
  };
  // Desktop rows and rows that are not the last of their list stay.
  EXPECT_FALSE(CanDelete(*model_, {kEventMating, 0}));
  EXPECT_FALSE(CanDelete(*model_, {kEventSupplementary, 0}));

  ASSERT_TRUE(DeleteEntry(*model_, {kEventFarrowing, 1}, feeding).ok());
  EXPECT_EQ(model_->lists().main.count(), 1);
  ASSERT_EQ(fed.size(), 1u);
  EXPECT_EQ(fed[0].kind, kEventMating);
  EXPECT_EQ(fed[0].day, mated);
  ASSERT_TRUE(DeleteEntry(*model_, {kEventSupplementary, 1}, feeding).ok());
  EXPECT_EQ(model_->lists().supplementary.count(), 1);
  ASSERT_TRUE(DeleteEntry(*model_, {kEventWorkItem, 0}, feeding).ok());
  EXPECT_TRUE(model_->lists().work.empty());

  // A medicine that started a course: its next step goes with it.
  EventEditing editing(*model_, prompts_);
  ASSERT_TRUE(editing.RegisterAtOnce(kEventMedicine).ok());
  ASSERT_TRUE(editing.DiscardEditor().ok());
  ASSERT_EQ(editing.EndListEdit(kPageMedicine, 0, 2, "500", "", true).answer, kEditAccepted);
  EXPECT_EQ(set_->header(DataFileId::kBehand).added_count, 1);
  EXPECT_TRUE(model_->lists().medicine.rows[0].journal_number() == 500);
  // With the course the number stays as it is.
  EXPECT_EQ(editing.EndListEdit(kPageMedicine, 0, 2, "501", "", true).answer, kEditRefused);
  ASSERT_TRUE(DeleteEntry(*model_, {kEventMedicine, 0}, feeding).ok());
  EXPECT_EQ(set_->header(DataFileId::kBehand).added_count, 0);
  EXPECT_TRUE(model_->lists().medicine.empty());
  // The farrowing and the registration stay in the file flagged deleted; the
  // work item and the medicine were the file's last records and were dropped.
  const Bytes haen = Haen();
  EXPECT_EQ(Le32At(haen, 4), 2);
  EXPECT_NE(haen[12 + 2 * 44 + 2] & kEventDeleted, 0);
  EXPECT_NE(haen[12 + 3 * 44 + 2] & kEventDeleted, 0);
}

TEST_F(ListPagesTest, SupplementaryAndMedicinePagesShowTheirEntriesAndANewEntryRow) {
  Bytes med = EventBytes(1, 7, Today() - 3);
  med[11] = 5;  // withdrawal days
  med[12] = 44;
  med[16] = 25;
  Open({EventBytes(1, 6, Today() - 4)}, {med});
  ShowSow(0);
  PageLayout sup = BuildSupplementaryPage(*model_, true);
  EXPECT_TRUE(sup.At(1, 1)->read_only);  // a desktop entry's date
  EXPECT_EQ(sup.rows, 3);
  EXPECT_EQ(sup.focus_row, 2);
  PageLayout medicine = BuildMedicinePage(*model_, false);
  EXPECT_EQ(medicine.At(1, 2)->text, "44");
  EXPECT_EQ(medicine.At(1, 3)->text, "2.5");
  EXPECT_EQ(medicine.At(1, 8)->text, std::string(FormatDayNumber(Today() + 2).view()));
  EXPECT_FALSE(medicine.At(1, 1)->read_only);
  EXPECT_EQ(medicine.focus_row, -1);
}

}  // namespace
}  // namespace veltrano::trugo
