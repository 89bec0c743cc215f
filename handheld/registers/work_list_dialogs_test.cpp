// The work-list screens on a sample herd with rules laid into its settings
// file: what they show, what their menus do, and a picture of each in the
// test output folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/day_number.h"
#include "handheld/registers/sow_work_list_dialog.h"
#include "handheld/registers/work_list_rule_dialog.h"
#include "handheld/resources/dialogs/work_list_ids.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_model.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/test_application.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"
#include "testing/sampleherd/sample_herd.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

namespace ids = work_list_ids;

class SilentPrompts : public DataStorePrompts {
 public:
  int MessageBox(std::string_view, std::string_view, PromptButtons) override { return kIdCancel; }
  int TableMessageBox(std::span<const int>, int, PromptButtons) override { return kIdCancel; }
};

class WorkListDialogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ui::TestApplication(); }

  WorkListDialogsTest() {
    sampleherd::SampleHerdOptions options;
    options.root = temp_.path();
    options.today = static_cast<int16_t>(TodayDayNumber());
    EXPECT_TRUE(sampleherd::WriteSampleHerd(options).ok());
    files_ = std::make_unique<DataFileSet>(DeviceRoot{temp_.path()}, PosixFileSystem(), prompts_);
    EXPECT_TRUE(files_->OpenDataFiles());
    LanguageIndex = 0;
    // Two rules for mated sows: a scan 20 to 35 days on, tracked once per
    // cycle, and a daily check.
    WorkListRuleSet rules;
    rules.AddRule(2);
    rules.AddRule(2);
    WorkListRule& scan = rules.rule(2, 0);
    scan.SetWorkName("Scanning");
    scan.SetLitterFilter(kLitterAll);
    scan.SetWorkAction(kActionSignOff);
    scan.SetModes(kRepeatOncePerCycle, kReaderModeNone);
    scan.SetDaysFrom(20);
    scan.SetDaysTo(80);
    scan.SetWeekdays(0x7F);
    WorkListRule& check = rules.rule(2, 1);
    check = scan;
    check.SetWorkName("Foderkontrol");
    check.SetModes(kRepeatDaily, kReaderModeNone);
    check.SetDaysFrom(0);
    check.SetDaysTo(120);
    EXPECT_TRUE(files_->settings_file().WriteWorkListRules(rules.EncodedCounts(), rules.EncodedRules()).ok());
  }
  ~WorkListDialogsTest() override { LanguageIndex = saved_language_; }

  void Save(QWidget& screen, const std::string& name) {
    const auto file = testsupport::TestOutputDir() / name;
    EXPECT_TRUE(screen.grab().save(QString::fromStdString(file.string()))) << file;
  }

  static void Command(ui::Dialog& dialog, int id) { dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(id, 0), 0); }

  testsupport::TempDir temp_;
  SilentPrompts prompts_;
  std::unique_ptr<DataFileSet> files_;
  ui::ScriptedUiHost host_;
  int saved_language_ = LanguageIndex;
};

TEST_F(WorkListDialogsTest, OpensOnAnEmptyFindListAndListsARuleFromTheMenu) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDoneLine), QStringLiteral("Udført 0 af 0 dyr"));
  EXPECT_EQ(dialog.list_grid().GetRowCount(), 1);
  EXPECT_EQ(dialog.command_bar()->button(0).text, QStringLiteral("Find"));

  // The list menu: Find, Søer, the three mark lists, Rest FE, Foderplan,
  // Foder just., Medicin, then the two rules.
  host_.AnswerMenu(40009);
  Command(dialog, SowWorkListDialog::kListMenu);
  EXPECT_EQ(dialog.list().current().kind, WorkListKind::kRule);
  EXPECT_EQ(dialog.command_bar()->button(0).text, QStringLiteral("Scanning *"));
  const int rows = static_cast<int>(dialog.list().rows().size());
  ASSERT_GT(rows, 0);
  EXPECT_EQ(dialog.list_grid().GetRowCount(), rows + 1);
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDoneLine), QStringLiteral("Udført 0 af %1 dyr").arg(rows));
  EXPECT_EQ(dialog.list_grid().GetCellText(0, kColSowNumber), "Sonr.");
  Save(dialog, "sow_work_list_DK.png");

  // The week shift rebuilds the list; a rule list closes without asking.
  host_.AnswerMenu(41003);
  Command(dialog, SowWorkListDialog::kShiftMenu);
  EXPECT_EQ(dialog.list().week_shift(), 1);
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_TRUE(dialog.ended());
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(WorkListDialogsTest, ClosingAListOfGatheredSowsAsksFirst) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(dialog.list().Menu()[2]);  // "Skal udsættes"
  if (dialog.list().rows().empty()) dialog.list().AddRow(0, -1, 0, "");
  host_.AnswerMessageBox(ui::IDCANCEL);
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_FALSE(dialog.ended());
  host_.AnswerMessageBox(ui::IDOK);
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_TRUE(dialog.ended());
}

TEST_F(WorkListDialogsTest, FunctionsMenuRemovesTheDoneRows) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(dialog.list().Menu()[10]);  // the daily check: most mated sows
  const int rows = static_cast<int>(dialog.list().rows().size());
  ASSERT_GE(rows, 2);
  ASSERT_TRUE(dialog.list().TickRow(0, true).ok());
  host_.AnswerMenu(work_list_commands::kRemoveDone);
  Command(dialog, SowWorkListDialog::kFunctionsMenu);
  EXPECT_EQ(static_cast<int>(dialog.list().rows().size()), rows - 1);
  EXPECT_EQ(dialog.list_grid().GetRowCount(), rows);
}

TEST_F(WorkListDialogsTest, RuleEditorShowsTheRuleAndSavesOnOk) {
  WorkListRuleDialog dialog(*files_);
  dialog.Create();
  EXPECT_EQ(dialog.GetDlgItemText(ids::kName), QStringLiteral("Scanning"));
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDaysFrom), QStringLiteral("20"));
  EXPECT_EQ(dialog.Combo(ids::kListChooser)->currentText(), QStringLiteral("Løbning"));
  EXPECT_EQ(dialog.Combo(ids::kRepeat)->currentText(), QStringLiteral(" Ja"));
  Save(dialog, "work_list_rule_DK.png");

  // Enter in the From field commits it; To follows.
  dialog.GotoDlgCtrl(ids::kDaysFrom);
  dialog.SetDlgItemText(ids::kDaysFrom, QStringLiteral("90"));
  ui::Message enter{};
  enter.message = ui::WM_KEYDOWN;
  enter.wParam = ui::VK_RETURN;
  EXPECT_TRUE(dialog.RoutePreTranslate(enter));
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDaysTo), QStringLiteral("90"));
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_TRUE(dialog.ended());
  EXPECT_EQ(WorkListRuleSet::FromSettings(files_->settings()).rule(2, 0).DaysFrom(), 90);
}

TEST_F(WorkListDialogsTest, RuleEditorRefusesAWindowWithGaps) {
  WorkListRuleDialog dialog(*files_);
  dialog.SelectRule(2, 1);
  dialog.Create();
  for (int id : ids::kWeekdayBoxes) dialog.CheckDlgButton(id, 0);
  host_.AnswerMessageBox(ui::IDOK);
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_FALSE(dialog.ended());
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].text, QStringLiteral("Der skal mindst være en ugedag"));
}

}  // namespace
}  // namespace veltrano::trugo
