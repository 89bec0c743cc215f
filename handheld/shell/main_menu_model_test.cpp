/*
 * Tests the main-menu model without any window: which barn slots the feeding files produce and in
 * what order, their captions and bitmaps, the table's limit of places, which gilt cells show,
 * which keys open which icon, the captions in both languages and the general menu's commands. Most
 * tests pin the global LanguageIndex through LanguageGuard, because captions and menu texts are
 * read in the current language.
 */
#include "handheld/shell/main_menu_model.h"

#include <gtest/gtest.h>

#include "handheld/resources/texts/language.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {
namespace {

// Sets the global LanguageIndex for one scope and puts the saved value back in the destructor, so
// a test's language also gets restored when an ASSERT returns early.
class LanguageGuard {
 public:
  explicit LanguageGuard(int index) : saved_(::veltrano::trugo::LanguageIndex) { ::veltrano::trugo::LanguageIndex = index; }
  ~LanguageGuard() { ::veltrano::trugo::LanguageIndex = saved_; }

 private:
  int saved_;
};

// Renders each slot as "kind:name" and falls back to the caption when the name is empty. The
// pen-system slots have no name (see the check of slot(1).name), so they come out as, e.g.,
// "-1:Funki".
std::vector<std::string> Names(const BarnSlotTable& table) {
  std::vector<std::string> names;
  for (const BarnSlot& slot : table.all()) {
    names.push_back(std::to_string(slot.kind) + ":" + (slot.name.empty() ? slot.caption : slot.name));
  }
  return names;
}

// One row of the table-driven test: a label for failures, the file flags, and the slot strings
// expected in order.
struct BarnCase {
  const char* what;
  MenuFileState state;
  std::vector<std::string> expected;
};

// Both controller names are set before the lambda raises its flags, so every case starts from the
// same base state; captureless lambdas convert to this function pointer.
MenuFileState With(void (*set)(MenuFileState&)) {
  MenuFileState state;
  state.controller_name1 = "Stald 1";
  state.controller_name2 = "Stald 2";
  set(state);
  return state;
}

// The cases fix the order and the dependencies. The second pen set alone gives nothing. Stations
// bring an "Apollo" climate slot, but gilt stations alone do not. The five pen systems give
// negative kinds -1 to -5 and no climate slot.
TEST(MainMenuModelTest, BarnSlotsFollowTheFilesInTableOrder) {
  const LanguageGuard gb(1);
  const BarnCase cases[] = {
      {"no feeding files", With([](MenuFileState&) {}), {}},
      {"DM5020 pens", With([](MenuFileState& s) { s.sti_data = true; }), {"5020:DM5020", "1:Apollo"}},
      {"second pen set without the first", With([](MenuFileState& s) { s.sti_data2 = true; }), {}},
      {"two pen sets",
       With([](MenuFileState& s) { s.sti_data = s.sti_data2 = true; }),
       {"5020:DM5020", "5020:DM5020_2", "1:Apollo"}},
      {"pens and stations",
       With([](MenuFileState& s) { s.sti_data = s.trans = true; }),
       {"5020:DM5020", "4000:Trans", "1:Apollo"}},
      {"stations only", With([](MenuFileState& s) { s.trans = true; }), {"4000:Trans", "1:Apollo"}},
      {"gilt stations only", With([](MenuFileState& s) { s.p_trans = true; }), {"4000:PolteTrans"}},
      {"pen systems",
       With([](MenuFileState& s) { s.funki_pen = s.big_du_sti = s.schauer_p = s.pellon_p = s.dm6000 = true; }),
       {"-1:Funki", "-2:BigDutch", "-3:Schauer", "-4:PellonPaja", "-5:DM6000"}},
  };
  // A fresh table for each case keeps slots from an earlier case out; `what` names the failing
  // case.
  for (const BarnCase& c : cases) {
    BarnSlotTable table;
    FillBarnSlots(c.state, table);
    EXPECT_EQ(Names(table), c.expected) << c.what;
  }
}

// Four flags give five slots, because a climate slot is added. The first pen slot takes
// controller_name1 as its caption; stations and gilt stations show "Sows" and "Gilts" in English
// (language 1).
TEST(MainMenuModelTest, SlotsCarryKindBitmapAndCaption) {
  const LanguageGuard gb(1);
  MenuFileState state;
  state.sti_data = state.trans = state.p_trans = state.funki_pen = true;
  state.controller_name1 = "Farestald";
  BarnSlotTable table;
  FillBarnSlots(state, table);
  ASSERT_EQ(table.count(), 5);
  EXPECT_EQ(table.slot(0).caption, "Farestald");
  EXPECT_EQ(table.slot(0).bitmap, kBitmapDm5020);
  EXPECT_EQ(table.slot(1).caption, "Funki");
  EXPECT_EQ(table.slot(1).bitmap, kBitmapPens);
  EXPECT_TRUE(table.slot(1).name.empty());
  EXPECT_EQ(table.slot(2).caption, "Sows");
  EXPECT_EQ(table.slot(2).bitmap, kBitmapStations);
  EXPECT_EQ(table.slot(3).caption, "Gilts");
  EXPECT_EQ(table.slot(4).caption, "Apollo-Multi");
  EXPECT_EQ(table.slot(4).bitmap, kBitmapClimate);
}

// Nine flags would give more than seven slots. The table keeps the first seven in fill order, so
// stations, gilt stations and climate drop out. Adding to the full table then fails and leaves the
// count at kPlaces, which these lines show to be 7.
TEST(MainMenuModelTest, MoreBarnKindsThanPlacesShowTheFirstSeven) {
  MenuFileState all;
  all.sti_data = all.sti_data2 = all.funki_pen = all.big_du_sti = all.schauer_p = all.pellon_p = all.dm6000 =
      all.trans = all.p_trans = true;
  BarnSlotTable table;
  FillBarnSlots(all, table);
  EXPECT_EQ(Names(table), (std::vector<std::string>{"5020:DM5020", "5020:DM5020_2", "-1:Funki", "-2:BigDutch",
                                                    "-3:Schauer", "-4:PellonPaja", "-5:DM6000"}));
  EXPECT_FALSE(table.Add("extra", 1, kBitmapClimate, "x"));
  EXPECT_EQ(table.count(), BarnSlotTable::kPlaces);
}

// Without gilt files no cell shows, even with 5 orders. With them, the gilts cell always shows.
// Test batches show for hold_test_mode 0 and not for -1. Orders show for 1 order and not for 0.
TEST(MainMenuModelTest, GiltTestAndOrderCellsNeedTheGiltFiles) {
  struct Case {
    bool gilts;
    int32_t test_mode;
    int32_t orders;
    MenuCells cells;
  };
  const Case cases[] = {
      {false, 0, 5, {false, false, false}},
      {true, -1, 0, {true, false, false}},
      {true, 0, 0, {true, true, false}},
      {true, -1, 1, {true, false, true}},
  };
  for (const Case& c : cases) {
    MenuFileState state;
    state.gilt_files = c.gilts;
    state.hold_test_mode = c.test_mode;
    state.order_count = c.orders;
    const MenuCells cells = VisibleCells(state);
    EXPECT_EQ(cells.gilts, c.cells.gilts);
    EXPECT_EQ(cells.test_batches, c.cells.test_batches);
    EXPECT_EQ(cells.orders, c.cells.orders);
  }
}

// Digits and '.' arrive as WM_CHAR, and F8 as WM_KEYDOWN gives the same icon as '.'. A key-down
// with the digit code 0x31, F9, a letter and '#' all give 0.
TEST(MainMenuModelTest, KeysStandForIcons) {
  using ui::WM_CHAR;
  using ui::WM_KEYDOWN;
  const std::pair<std::pair<std::uint32_t, ui::WPARAM>, int> cases[] = {
      {{WM_CHAR, '0'}, 1051}, {{WM_CHAR, '1'}, 1053}, {{WM_CHAR, '2'}, 1055}, {{WM_CHAR, '3'}, 1058},
      {{WM_CHAR, '4'}, 1060}, {{WM_CHAR, '5'}, 1062}, {{WM_CHAR, '6'}, 1072}, {{WM_CHAR, '7'}, 1074},
      {{WM_CHAR, '8'}, 1084}, {{WM_CHAR, '9'}, 1086}, {{WM_CHAR, '.'}, 1116}, {{WM_KEYDOWN, ui::VK_F8}, 1116},
      {{WM_CHAR, 'a'}, 0},    {{WM_KEYDOWN, 0x31}, 0}, {{WM_KEYDOWN, ui::VK_F9}, 0}, {{WM_CHAR, '#'}, 0},
  };
  // The WPARAM is streamed so that a failure names the key that mapped wrongly.
  for (const auto& [message, icon] : cases) {
    EXPECT_EQ(IconForKey(message.first, message.second), icon) << message.second;
  }
}

// Language 0 gives the Danish row captions and language 1 the English ones, in kCaptionRows order.
// "Work list" occurs twice because two rows carry it.
TEST(MainMenuModelTest, CaptionsInDanishAndEnglish) {
  const std::vector<std::string> danish = {"Generelt", "Søer", "Arbejdsliste", "Ungdyr",
                                           "Polte", "Arbejdsliste", "Afprøvning", "Bestillinger"};
  const std::vector<std::string> english = {"General", "Sows", "Work list", "Progeny",
                                            "Gilts", "Work list", "Testing", "Orders"};
  for (const auto& [language, expected] : {std::make_pair(0, danish), std::make_pair(1, english)}) {
    const LanguageGuard guard(language);
    std::vector<std::string> captions;
    for (const CaptionRow& row : kCaptionRows) captions.push_back(MenuText(row.row));
    EXPECT_EQ(captions, expected) << "language " << language;
  }
}

// With false as the first argument there is no command 3, and "Backup" is a plain item. With true,
// command 3 appears and "Backup" becomes a submenu of "File" and "VeltSync". Command 37 appears
// only in the case with both arguments true, second in order.
TEST(MainMenuModelTest, GeneralMenuFollowsTheSynchronisationMode) {
  const LanguageGuard gb(1);
  const ui::Menu local = BuildGeneralMenu(false, true);
  EXPECT_EQ(local.CommandIds(), (std::vector<int>{1, 2, 4, 5, 6, 7}));
  ASSERT_EQ(local.items().size(), 6u);
  EXPECT_EQ(local.items()[1].text, "Backup");

  const ui::Menu network = BuildGeneralMenu(true, false);
  EXPECT_EQ(network.CommandIds(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(network.items()[1].text, "Backup");
  ASSERT_TRUE(network.items()[1].submenu);
  EXPECT_EQ(network.items()[1].submenu->items()[0].text, "File");
  EXPECT_EQ(network.items()[1].submenu->items()[1].text, "VeltSync");

  const ui::Menu with_log = BuildGeneralMenu(true, true);
  EXPECT_EQ(with_log.CommandIds(), (std::vector<int>{1, 37, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(with_log.items()[0].text, "Choose language");
  EXPECT_EQ(with_log.items().back().text, "About...");
}

}  // namespace
}  // namespace veltrano::trugo
