// The handheld on a sample herd, started as the program starts it, and the
// user's hands: keys go to whatever has the focus, "ok" is a click on the
// title bar's button, and the data files are read back byte by byte.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "handheld/datastore/day_number.h"
#include "handheld/datastore/event_record.h"
#include "handheld/feeding/testing/pen_files.h"
#include "handheld/registers/gilts/gilt_card_dialog.h"
#include "handheld/registers/gilts/gilt_file.h"
#include "handheld/registers/gilts/gilt_work_list_dialog.h"
#include "handheld/registers/worklist/sow_work_list_commands.h"
#include "handheld/registers/worklist/sow_work_list_dialog.h"
#include "handheld/registers/worklist/work_list_rule.h"
#include "handheld/registers/worklist/work_list_screens.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/handheld_app.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/language_codec.h"
#include "handheld/sowcard/sow_card_model.h"
#include "platform/ui/command_bar.h"
#include "platform/ui/dialog.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/test_application.h"
#include "platform/ui/title_bar.h"
#include "testing/sampleherd/sample_herd.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {

class UserPathFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ui::TestApplication(); }

  void SetUp() override {
    sampleherd::SampleHerdOptions options;
    options.root = temp_.path();
    options.today = static_cast<int16_t>(TodayDayNumber());
    ChooseHerd(options);
    ASSERT_TRUE(sampleherd::WriteSampleHerd(options).ok());
    app_ = std::make_unique<HandheldApp>(HandheldOptions{temp_.path()});
    ASSERT_TRUE(app_->StartUp());
  }
  // The hand-over values a test's screens set go back to "none", and the
  // language to the one the test started in.
  void TearDown() override {
    CardSowIndex = -1;
    CardGiltIndex = -1;
    CardOpenMode = 0;
    UseLanguage(saved_language_);
  }

  // A test's own herd: called with the options before the herd is written.
  virtual void ChooseHerd(sampleherd::SampleHerdOptions& options) { (void)options; }
  // The other makers' pen files beside the herd's, and the program started
  // again on them, as it starts on such a herd.
  void AddMakerPenFiles() {
    pen_files::WriteMakerPenFiles(files().DataFilePath("Soer.dat").parent_path());
    app_ = std::make_unique<HandheldApp>(HandheldOptions{temp_.path()});
    ASSERT_TRUE(app_->StartUp());
  }

  DataFileSet& files() { return app_->files(); }

  // One rule for every litter on the list of mated sows (list 2), signed
  // off when done, on every weekday: the rules the desktop sends.
  void WriteMatedSowRule(const char* name, int repeat_mode, int days_from, int days_to) {
    WorkListRuleSet rules;
    rules.AddRule(2);
    WorkListRule& rule = rules.rule(2, 0);
    rule.SetWorkName(name);
    rule.SetLitterFilter(kLitterAll);
    rule.SetWorkAction(kActionSignOff);
    rule.SetModes(static_cast<uint8_t>(repeat_mode), kReaderModeNone);
    rule.SetDaysFrom(static_cast<uint16_t>(days_from));
    rule.SetDaysTo(static_cast<uint16_t>(days_to));
    rule.SetWeekdays(0x7F);
    ASSERT_TRUE(files().settings_file().WriteWorkListRules(rules.EncodedCounts(), rules.EncodedRules()).ok());
  }

  // A sow with a farrowing in her history; -1 when the herd has none.
  int SowWithAFarrowing() {
    SowCardModel model(files());
    for (int i = 0; i < files().sow_table().size(); ++i) {
      model.set_sow_index(i);
      EXPECT_TRUE(model.LoadEvents(true).ok());
      for (const EventRecord& e : model.lists().main.rows) {
        if (e.EditedKind() == kEventFarrowing) return i;
      }
    }
    return -1;
  }

  // Shows `screen` as the active window, as it is when the user works on it.
  static void Show(ui::Dialog& screen) {
    screen.Create();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
  }

  // A screen made on the herd's files and shown.
  template <class Screen>
  std::unique_ptr<Screen> ShowNew() {
    auto screen = std::make_unique<Screen>(files());
    Show(*screen);
    return screen;
  }
  // The sow work list, on the list of the first work rule (with rows) when
  // `rule_list`, else on the list it opens with.
  std::unique_ptr<SowWorkListDialog> ShowSowWorkList(bool rule_list) {
    auto screen = ShowNew<SowWorkListDialog>();
    if (rule_list) {
      for (const WorkListEntry& entry : screen->list().Menu()) {
        if (entry.kind == WorkListKind::kRule) screen->ChooseList(entry);
      }
      EXPECT_FALSE(screen->list().rows().empty());
    }
    return screen;
  }
  // The gilt work list, with the gilts of the first gilt's pen gathered
  // when `gathered`.
  std::unique_ptr<GiltWorkListDialog> ShowGiltWorkList(bool gathered) {
    auto screen = ShowNew<GiltWorkListDialog>();
    if (gathered) {
      EXPECT_TRUE(screen->model().AddPen(GiltFile(files()).Read(0)->pen()).ok());
      screen->Fill();
    }
    return screen;
  }
  // The gilt work list on its medicine list, chosen with the command bar's
  // list and shift buttons as the user does, on a shift that lists courses.
  std::unique_ptr<GiltWorkListDialog> GiltMedicineList() {
    auto list = ShowNew<GiltWorkListDialog>();
    const std::vector<GiltList> lists = list->model().lists();
    const auto medicine = std::find(lists.begin(), lists.end(), GiltList::kMedicine);
    EXPECT_NE(medicine, lists.end());
    host_.AnswerMenu(static_cast<int>(medicine - lists.begin()) + 1);
    TapBarButton(*list, 0);
    for (int shift_item = 2; list->model().rows().empty() && shift_item <= 3; ++shift_item) {
      host_.AnswerMenu(shift_item == 2 ? 1 : 3);  // -1, then +1
      TapBarButton(*list, 1);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(list->model().medicine());
    EXPECT_FALSE(list->model().rows().empty());
    return list;
  }
  std::unique_ptr<GiltCardDialog> ShowGiltCard(int gilt) {
    CardGiltIndex = gilt;
    CardOpenMode = 0;
    return ShowNew<GiltCardDialog>();
  }
  // The screen's command bar (a child of its client area), or null.
  static ui::CommandBar* CommandBarOf(const ui::Dialog& screen) {
    for (QObject* child : screen.client_area()->children()) {
      if (auto* bar = dynamic_cast<ui::CommandBar*>(child)) return bar;
    }
    return nullptr;
  }
  // The user taps button `index` of the screen's command bar.
  static void TapBarButton(ui::Dialog& screen, int index) {
    ui::CommandBar* bar = CommandBarOf(screen);
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->ButtonRect(index).translated(-bar->pos()).center());
  }

  // A key pressed on the keyboard: it goes to the focused control, and what
  // it posts (the character a directly dispatched key types) arrives.
  static void Press(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
    QCoreApplication::processEvents();
  }
  // Typed character by character into whatever has the focus: the first
  // digit typed on a grid cell opens its editor, the rest go into it.
  static void Type(const std::string& text) {
    for (char c : text) {
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      QTest::keyClick(focus, c);
      QCoreApplication::processEvents();
    }
  }
  // The user presses the title bar's "ok".
  static void PressOk(ui::Dialog& screen) {
    QPushButton& ok = screen.title_bar().ok_button();
    ASSERT_TRUE(ok.isVisible()) << screen.GetWindowText().toStdString();
    QTest::mouseClick(&ok, Qt::LeftButton);
    QCoreApplication::processEvents();
  }

  // The bytes of a data file as they are on disk.
  std::string FileBytes(std::string_view name) {
    std::ifstream in(files().DataFilePath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static int Int16At(const std::string& bytes, std::size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(bytes.at(at)) | (static_cast<uint8_t>(bytes.at(at + 1)) << 8));
  }
  static int32_t Int32At(const std::string& bytes, std::size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(bytes.at(at + static_cast<std::size_t>(k)));
    return static_cast<int32_t>(v);
  }

  testsupport::TempDir temp_;
  ui::ScriptedUiHost host_;
  std::unique_ptr<HandheldApp> app_;
  int saved_language_ = LanguageIndex;
};

// With the work lists' screens installed, as the program does at start.
class WorkListPathFixture : public UserPathFixture {
 protected:
  void SetUp() override {
    UserPathFixture::SetUp();
    InstallWorkListScreens();
  }
  void TearDown() override {
    SetSowTreatmentRegistrar(nullptr);
    UserPathFixture::TearDown();
  }
};

}  // namespace veltrano::trugo
