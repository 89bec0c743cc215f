// Every screen whose template hides its OK button (and the sow card, whose
// template has none), opened on the sample herd and closed as a user closes
// it: a click on the title bar's "ok". What that screen's OK stores is read
// back from the files.
#include <QCheckBox>
#include <functional>
#include <set>
#include <vector>

#include "handheld/datastore/handheld_settings.h"
#include "handheld/datastore/sow_record.h"
#include "handheld/feeding/pens/dm5020_pen_table.h"
#include "handheld/feeding/ui/dm5020_pen_dialog.h"
#include "handheld/registers/gilts/gilt_card_dialog.h"
#include "handheld/registers/gilts/gilt_file.h"
#include "handheld/registers/gilts/gilt_work_list_dialog.h"
#include "handheld/registers/worklist/sow_work_list_dialog.h"
#include "handheld/registers/worklist/work_list_rule.h"
#include "handheld/registers/worklist/work_list_rule_dialog.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/feeding_ids.h"
#include "handheld/resources/dialogs/work_list_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/interval_settings_dialog.h"
#include "handheld/shell/language_codec.h"
#include "handheld/shell/language_dialog.h"
#include "handheld/shell/main_menu_dialog.h"
#include "handheld/sowcard/card_opening.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "testing/support/screenshot.h"

namespace veltrano::trugo {
namespace {

namespace layout = settings_layout;

class HiddenOkScreensTest : public UserPathFixture {
 protected:
  void TearDown() override {
    CardSowIndex = -1;
    CardOpenMode = 0;
    CardGiltIndex = -1;
    PenScreenPen = 0;
    PenScreenMode = 0;
    UserPathFixture::TearDown();
  }

  std::string Settings() { return FileBytes(kSettingsFileName); }
  // The questions asked since the current screen of the table opened.
  std::vector<ui::ScriptedUiHost::Question> Asked() const {
    return {host_.questions().begin() + static_cast<std::ptrdiff_t>(asked_before_), host_.questions().end()};
  }

  std::size_t asked_before_ = 0;

  // The rules as the settings file holds them at 52 (counts) and 62.
  WorkListRuleSet StoredRules() {
    const std::string bytes = Settings();
    WorkListRuleSet::Counts counts{};
    for (std::size_t k = 0; k < counts.size(); ++k) {
      counts[k] = static_cast<int16_t>(Int16At(bytes, layout::kWorkListRuleCounts + 2 * k));
    }
    WorkListRuleSet::RuleBytes rules{};
    for (std::size_t k = 0; k < rules.size(); ++k) rules[k] = static_cast<uint8_t>(bytes.at(layout::kWorkListRules + k));
    return WorkListRuleSet::FromBytes(counts, rules);
  }

  // The int16 at `offset` of DM5020 pen record `index` in "StiData.dat".
  int PenValue(int index, int offset) {
    const std::string bytes = FileBytes("StiData.dat");
    const int length = Int32At(bytes, 4) < 1 ? 50 : Int32At(bytes, 4);
    return Int16At(bytes, static_cast<std::size_t>(12 + index * length + offset));
  }
};

// What one screen of the table does: it is opened and worked on as a user
// would, then "ok" is pressed (`presses` times: a screen with levels steps
// back one level per press), and the check reads what it stored.
struct HiddenOkScreen {
  int template_number;
  const char* name;
  std::function<std::unique_ptr<ui::Dialog>()> open_and_work;
  int presses;
  std::function<void(ui::Dialog&)> check;
};

TEST_F(HiddenOkScreensTest, OkInTheTitleBarDoesWhatEachScreensHiddenOkDoes) {
  const std::string settings_before = Settings();
  const int language_before = settings_before.at(layout::kLanguageIndex);
  const int language_chosen = language_before == 2 ? 3 : 2;
  int pen_typed = 0;
  const std::vector<HiddenOkScreen> screens = {
      {kLanguageTemplate, "language",
       [&] {
         // The language ticked is in force at once; "ok" stores it.
         UseLanguage(language_chosen);
         auto screen = std::make_unique<LanguageDialog>(files());
         Show(*screen);
         return screen;
       },
       1,
       [&](ui::Dialog&) {
         EXPECT_EQ(Settings().at(layout::kLanguageIndex), language_chosen);
         UseLanguage(language_before);
       }},
      {kIntervalSettingsTemplate, "date check and boar texts",
       [&] {
         auto screen = std::make_unique<IntervalSettingsDialog>(files());
         Show(*screen);
         // The first boar box clicked, and "entered → mating" from 5 typed.
         QWidget* box = screen->GetDlgItem(IntervalSettingsDialog::kBoarChecks[0]);
         QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));  // on its square
         grid::CGridCtrl& grid = screen->window_grid();
         grid.setFocus();
         grid.SetFocusCell(1, 1);
         Type("5");
         Press(Qt::Key_Return);
         EXPECT_EQ(screen->editor().from(0), 5);
         return screen;
       },
       1,
       [&](ui::Dialog&) {
         const std::string stored = Settings();
         EXPECT_EQ(Int16At(stored, layout::kTransitionWindows), 5);
         for (int k = 1; k < 12; ++k) {
           EXPECT_EQ(Int16At(stored, layout::kTransitionWindows + 2 * k),
                     Int16At(settings_before, layout::kTransitionWindows + 2 * k))
               << k;
         }
         EXPECT_EQ((stored.at(layout::kBoarTextDefaults) ^ settings_before.at(layout::kBoarTextDefaults)) & 0x07, 0x01);
       }},
      {kWorkListRuleTemplate, "work-list rule editor",
       [&] {
         WriteMatedSowRule("Scanning", kRepeatOncePerCycle, 20, 80);
         auto screen = std::make_unique<WorkListRuleDialog>(files());
         Show(*screen);
         QLineEdit* from = screen->Edit(work_list_ids::kDaysFrom);
         from->setFocus();
         from->selectAll();
         Type("25");
         Press(Qt::Key_Return);
         return screen;
       },
       1,
       [&](ui::Dialog&) {
         const WorkListRuleSet stored = StoredRules();
         ASSERT_EQ(stored.count(2), 1);
         EXPECT_EQ(stored.rule(2, 0).DaysFrom(), 25);
         EXPECT_EQ(stored.rule(2, 0).DaysTo(), 80);
       }},
      {kWorkListTemplate, "sow work list",
       [&] {
         auto screen = std::make_unique<SowWorkListDialog>(files());
         Show(*screen);
         return screen;
       },
       1, [&](ui::Dialog&) { EXPECT_TRUE(Asked().empty()); }},
      {kWorkListTemplate, "gilt work list",
       [&] {
         // A list of gathered gilts: closing asks first, OK goes on.
         auto screen = std::make_unique<GiltWorkListDialog>(files());
         Show(*screen);
         EXPECT_TRUE(screen->model().AddPen(GiltFile(files()).Read(0)->pen()).ok());
         screen->Fill();
         host_.AnswerMessageBox(ui::IDOK);
         return screen;
       },
       1,
       [&](ui::Dialog&) {
         ASSERT_EQ(Asked().size(), 1u);
         EXPECT_EQ(Asked()[0].text.toStdString(), TableTextUtf8(3, 30));  // "Dette vil fjerne alle dyrene"
       }},
      {kGiltCardTemplate, "gilt card", [&] { return ShowGiltCard(5); },
       1, [&](ui::Dialog&) { EXPECT_EQ(host_.unexpected(), 0); }},
      {kSowCardTemplate, "sow card (no OK in its template)",
       [&] {
         CardSowIndex = 3;
         CardOpenMode = -kPageOverview;
         auto screen = std::make_unique<SowCardDialog>(files());
         Show(*screen);
         return screen;
       },
       1, [&](ui::Dialog&) { EXPECT_EQ(host_.unexpected(), 0); }},
      {kPenScreenTemplate, "DM5020 pens",
       [&] {
         auto screen = std::make_unique<DM5020PenDialog>(files());
         screen->SetNames("DM5020", "Stald 1");
         Show(*screen);
         // Enter on the first pen opens its detail; "Afv" (row 6) typed.
         grid::CGridCtrl& list = screen->list_grid();
         list.setFocus();
         list.SetFocusCell(2, 3);
         Press(Qt::Key_Return);
         EXPECT_TRUE(screen->IsControlVisible(feeding_ids::kPenDetail));
         pen_typed = PenValue(0, 24) == -9 ? -8 : -9;
         grid::CGridCtrl& detail = screen->detail_grid();
         detail.setFocus();
         detail.SetFocusCell(6, 1);
         Type(std::to_string(pen_typed));
         Press(Qt::Key_Return);
         EXPECT_NE(PenValue(0, 24), pen_typed);  // kept until the detail closes
         return screen;
       },
       2,  // the detail's "ok" stores the pen and goes back to the list; the list's closes
       [&](ui::Dialog&) { EXPECT_EQ(PenValue(0, 24), pen_typed); }},
      {kMainMenuTemplate, "main menu",
       [&] {
         auto screen = std::make_unique<MainMenuDialog>(files());
         Show(*screen);
         return screen;
       },
       1, [&](ui::Dialog&) {}},
  };

  std::set<int> tabled;
  for (const HiddenOkScreen& s : screens) {
    SCOPED_TRACE(s.name);
    tabled.insert(s.template_number);
    asked_before_ = host_.questions().size();
    std::unique_ptr<ui::Dialog> screen = s.open_and_work();
    ASSERT_TRUE(screen->title_bar().ok_shown());
    EXPECT_FALSE(screen->IsControlVisible(ui::IDOK));
    testsupport::SaveScreenshot(*screen, "title_bar_" + std::to_string(s.template_number) + ".png");
    for (int press = 1; press < s.presses; ++press) {
      PressOk(*screen);
      EXPECT_FALSE(screen->ended());
    }
    PressOk(*screen);
    EXPECT_TRUE(screen->ended());
    EXPECT_EQ(screen->dialog_result(), ui::IDOK);
    s.check(*screen);
  }

  // Every template that hides its OK button is in the table.
  for (int number : DialogTemplateNumbers()) {
    for (const ui::ControlTemplate& ct : DialogTemplateById(number).controls) {
      if (ct.id == ui::IDOK && (ct.style & ui::kHidden) != 0) {
        EXPECT_EQ(tabled.count(number), 1u) << number;
      }
    }
  }
}

}  // namespace
}  // namespace veltrano::trugo
