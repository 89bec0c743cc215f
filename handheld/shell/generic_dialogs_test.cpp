// The input box, the pick list, the sow range and the error log on a sample
// herd, driven as a user would with the scripted host answering; each screen
// is also saved as a picture in the test output folder.
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "handheld/datastore/data_file_header.h"
#include "handheld/datastore/data_file_set.h"
#include "handheld/resources/dialogs/generic_dialog_ids.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/error_log_dialog.h"
#include "handheld/shell/generic_dialog_rules.h"
#include "handheld/shell/handheld_app.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/input_box_dialog.h"
#include "handheld/shell/language_codec.h"
#include "handheld/shell/pick_list_dialog.h"
#include "handheld/shell/sow_range_dialog.h"
#include "platform/ui/modal_test_support.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/soft_input_panel.h"
#include "platform/ui/test_application.h"
#include "testing/sampleherd/sample_herd.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

namespace fs = std::filesystem;
namespace ids = generic_ids;

// Gives each test a fresh temporary device root with the sample herd written into it. The app
// starts only when a test calls Start, so a test can first place its own data files.
class GenericDialogsTest : public ::testing::Test {
 protected:
  // The Qt application is made once for the whole suite, before any widget is built.
  static void SetUpTestSuite() { ui::TestApplication(); }

  void SetUp() override {
    // The panel state is reset so that an IsUp check sees only what the current test's screens
    // did.
    ui::SoftInputPanel::Reset();
    sampleherd::SampleHerdOptions options;
    options.root = temp_.path();
    auto summary = sampleherd::WriteSampleHerd(options);
    // The ASSERT stops the test if the herd could not be written; summary_ then supplies the data
    // folder and the sow numbers.
    ASSERT_TRUE(summary.ok());
    summary_ = *summary;
  }

  void TearDown() override {
    // Clears any sow-card runner a test installed and restores the language saved when the fixture
    // was built, so neither carries into the next test.
    SetSowCardRunner(nullptr);
    UseLanguage(saved_language_);
  }

  void Start() {
    // StartUp must succeed, since every screen below works on app_->files().
    app_ = std::make_unique<HandheldApp>(HandheldOptions{temp_.path()});
    ASSERT_TRUE(app_->StartUp());
  }

  void WriteDataFile(const std::string& name, const std::string& bytes) {
    // Writes into the sample herd's data folder; called before Start, the file is opened with the
    // rest of the set.
    std::ofstream out(summary_.data_folder / name, std::ios::binary);
    out << bytes;
  }

  // Runs `act` on the next modal screen that opens (from inside its modal
  // loop), then closes that screen if `act` did not.
  template <typename Screen>
  void OnNextModal(std::function<void(Screen&)> act) {
    // modal_screens_ is passed by address, so tests can count how many modal screens opened.
    ui::testing::OnNextModal<Screen>(std::move(act), &modal_screens_);
  }


  // Sends the command as a button click would: the id in the low word of wParam and a zero
  // notification code.
  static void Press(ui::Dialog& dialog, int id) { dialog.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(id, 0), 0); }
  static void DoubleTap(ui::Dialog& dialog, int row) {
    // The row is made current before the double-click notification is sent, which is how the tests
    // choose a row.
    dialog.List(ids::kList)->setCurrentRow(row);
    dialog.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kList, ui::LBN_DBLCLK), 0);
  }

  testsupport::TempDir temp_;
  ui::ScriptedUiHost host_;
  sampleherd::SampleHerdSummary summary_;
  std::unique_ptr<HandheldApp> app_;
  int modal_screens_ = 0;
  // Read when the fixture is constructed, before any test calls UseLanguage, so TearDown can
  // restore it.
  int saved_language_ = ::veltrano::trugo::LanguageIndex;
};

TEST_F(GenericDialogsTest, InputBoxReturnsBothValuesAndTheOption) {
  Start();
  // Column 0 is DK, so the 8-bit label below is decoded in that language's code page.
  UseLanguage(0);
  std::string first = "x", second = "y";
  uint8_t option = 7;
  InputBoxDialog box(app_->files());
  // Pick mode is 0 here; option 7 is nonzero, and the check below shows the box starting checked.
  box.Prepare("V\xE6gt", &first, "Antal", &second, 0, "Ret alle", &option);
  box.Create();
  EXPECT_EQ(box.GetDlgItemText(ids::kFirstLabel), "Vægt");  // the 8-bit label in the language's code page
  EXPECT_TRUE(box.IsControlVisible(ids::kSecondEdit));
  EXPECT_TRUE(box.IsControlVisible(ids::kCheck));
  EXPECT_EQ(box.GetDlgItemText(ids::kCheck), "Ret alle");
  // The fields start as the caller left its buffers.
  EXPECT_EQ(box.GetDlgItemText(ids::kFirstEdit), "x");
  EXPECT_EQ(box.GetDlgItemText(ids::kSecondEdit), "y");
  EXPECT_EQ(box.IsDlgButtonChecked(ids::kCheck), 1);

  box.SetDlgItemText(ids::kFirstEdit, "125,5");
  // The name is typed as Unicode; the check below shows the buffer receiving the code-page bytes
  // "S\xF8ren".
  box.SetDlgItemText(ids::kSecondEdit, "Søren");
  box.CheckDlgButton(ids::kCheck, 1);
  testsupport::SaveScreenshot(box, "input_box_DK.png");
  Press(box, ui::IDOK);
  EXPECT_EQ(box.dialog_result(), ui::IDOK);
  EXPECT_EQ(first, "125,5");
  EXPECT_EQ(second, "S\xF8ren");  // Windows-1252 bytes
  // The option comes back as 1 for a checked box, not as the original 7.
  EXPECT_EQ(option, 1);
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(GenericDialogsTest, InputBoxWithoutSecondLabelWritesOnlyTheFirstAndEscapeWritesNothing) {
  Start();
  std::string first = "keep", second = "keep";
  {
    InputBoxDialog box(app_->files());
    // With no second label, the second field, its label and the option stay hidden, and the second
    // buffer keeps "keep" even though text is put into the hidden field.
    box.Prepare("Nr", &first, nullptr, &second);
    box.Create();
    EXPECT_FALSE(box.IsControlVisible(ids::kSecondLabel));
    EXPECT_FALSE(box.IsControlVisible(ids::kSecondEdit));
    EXPECT_FALSE(box.IsControlVisible(ids::kCheck));
    box.SetDlgItemText(ids::kFirstEdit, "4711");
    box.SetDlgItemText(ids::kSecondEdit, "99");
    Press(box, ui::IDOK);
    EXPECT_EQ(first, "4711");
    EXPECT_EQ(second, "keep");
  }
  {
    InputBoxDialog box(app_->files());
    // Reset again so that the wait below sees only this box raising the panel.
    ui::SoftInputPanel::Reset();
    box.Prepare("Nr", &first);
    box.Create();
    QApplication::setActiveWindow(&box);
    box.Edit(ids::kFirstEdit)->setFocus();
    // qWaitFor runs the event loop until the panel is up, for at most 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([] { return ui::SoftInputPanel::IsUp(); }, 5000));  // raised for the first field
    box.SetDlgItemText(ids::kFirstEdit, "12");
    // Escape ends the box as IDCANCEL, and the buffer keeps "4711" although the field shows "12".
    QTest::keyClick(box.Edit(ids::kFirstEdit), Qt::Key_Escape);
    EXPECT_TRUE(box.ended());
    EXPECT_EQ(box.dialog_result(), ui::IDCANCEL);
    EXPECT_EQ(first, "4711");
  }
}

TEST_F(GenericDialogsTest, HoldOnTheFirstFieldPicksACodeOrAJournalNumber) {
  Start();
  std::string code;
  InputBoxDialog box(app_->files());
  // kInputPickCode makes a hold on the first field open the code pick list.
  box.Prepare("Kode", &code, nullptr, nullptr, kInputPickCode);
  box.Create();
  box.SetDlgItemText(ids::kFirstEdit, "12");
  OnNextModal<PickListDialog>([](PickListDialog& pick) {
    // The typed code's line is chosen, the user takes another.
    EXPECT_EQ(pick.List(ids::kList)->currentRow(), 1);
    DoubleTap(pick, 2);
  });
  // A hold notification as the edit control would send it, carrying kHoldActivateCode.
  ui::NotifyHeader hold{box.Edit(ids::kFirstEdit), static_cast<std::uintptr_t>(ids::kFirstEdit), kHoldActivateCode};
  box.SendMessage(ui::WM_NOTIFY, ids::kFirstEdit, reinterpret_cast<ui::LPARAM>(&hold));
  EXPECT_EQ(modal_screens_, 1);
  EXPECT_EQ(box.GetDlgItemText(ids::kFirstEdit), "31");
  Press(box, ui::IDOK);
  EXPECT_EQ(code, "31");

  // Pick mode 0: a hold opens nothing.
  InputBoxDialog plain(app_->files());
  plain.Prepare("Kode", &code);
  plain.Create();
  // In pick mode 0 this opens no screen, so the count stays at 1.
  plain.PickForFirstField();
  EXPECT_EQ(modal_screens_, 1);

  // Journal mode: the number chosen goes into the field as digits.
  std::string journal;
  InputBoxDialog numbers(app_->files());
  numbers.Prepare("Journal", &journal, nullptr, nullptr, kInputPickJournal);
  numbers.Create();
  int32_t listed = 0;
  OnNextModal<PickListDialog>([&listed](PickListDialog& pick) {
    ASSERT_FALSE(pick.lines().empty());
    // The leading number of the last listed line is what the double-tap on that row must put into
    // the field.
    listed = JournalNumberOfLine(pick.lines().back());
    DoubleTap(pick, static_cast<int>(pick.lines().size()) - 1);
  });
  numbers.PickForFirstField();
  ASSERT_GT(listed, 0);
  EXPECT_EQ(numbers.GetDlgItemText(ids::kFirstEdit), QString::number(listed));
}

TEST_F(GenericDialogsTest, PickListSelectsTheCurrentLineAndReturnsOnlyOnOk) {
  Start();
  {
    std::string code = "12";
    PickListDialog pick(app_->files());
    // The buffer "12" selects its line at Create; Cancel leaves the buffer unchanged even though
    // another row is current.
    pick.PickCode(&code);
    pick.Create();
    EXPECT_EQ(pick.lines(), (std::vector<std::string>{"11, Halt", "12, Benproblemer", "31, Omloebning", "99, Doed"}));
    EXPECT_EQ(pick.List(ids::kList)->currentRow(), 1);
    testsupport::SaveScreenshot(pick, "pick_list_codes.png");
    pick.List(ids::kList)->setCurrentRow(3);
    Press(pick, ui::IDCANCEL);
    EXPECT_EQ(code, "12");
  }
  {
    // A number without a line: nothing is selected and OK acts as Cancel.
    int32_t number = 987654;
    PickListDialog pick(app_->files());
    // 987654 is on no line of the sample journal list, so no row is selected.
    pick.PickJournal(&number);
    pick.Create();
    EXPECT_FALSE(pick.lines().empty());
    EXPECT_TRUE(pick.List(ids::kList)->selectedItems().isEmpty());
    Press(pick, ui::IDOK);
    // With nothing selected, OK ends the dialog as IDCANCEL and leaves the number unwritten.
    EXPECT_EQ(pick.dialog_result(), ui::IDCANCEL);
    EXPECT_EQ(number, 987654);
  }
}

TEST_F(GenericDialogsTest, PickListOffersTheNamesStoredInTheDm6000File) {
  // A header followed by a 1280-byte block of zeros whose first three 16-byte records hold names.
  const DataFileHeader header{0, 0, 1};
  const auto head = EncodeDataFileHeader(header);
  std::string bytes(head.begin(), head.end());
  std::string names(1280, '\0');
  names.replace(0, 6, "Stald1");
  names.replace(16, 16, "Farestald nord 2");
  names.replace(32, 4, "Gylt");
  WriteDataFile("DM6000.dat", bytes + names);
  Start();
  ASSERT_TRUE(app_->files().is_open(DataFileId::kDm6000));

  int16_t index = 2;
  PickListDialog pick(app_->files());
  // Offset 16 skips the first name. Index 2 selects row 1 ("Gylt"), and the double-tap on row 0
  // writes 1 back.
  pick.PickStoredName(16, 2, &index);  // from the second name on
  pick.Create();
  EXPECT_EQ(pick.lines(), (std::vector<std::string>{"Farestald nord 2", "Gylt"}));
  EXPECT_EQ(pick.List(ids::kList)->currentRow(), 1);
  DoubleTap(pick, 0);
  EXPECT_EQ(pick.dialog_result(), ui::IDOK);
  EXPECT_EQ(index, 1);

  // Names asked for past the pen records' start are not read from them.
  int16_t far = 0;
  PickListDialog beyond(app_->files());
  // 1264 plus one 16-byte name reaches 1280, the end of the block written above; one line is
  // listed although five were asked for.
  beyond.PickStoredName(1264, 5, &far);
  beyond.Create();
  EXPECT_EQ(beyond.lines().size(), 1u);
}

TEST_F(GenericDialogsTest, SowRangeRefusesValuesOutsideItsRanges) {
  // Column 1 is GB, so the labels and refusal texts are English.
  UseLanguage(1);
  SowRangeDialog range;
  range.Create();
  // The panel is up straight after Create, without the focus step the input box needed.
  EXPECT_TRUE(ui::SoftInputPanel::IsUp());
  EXPECT_EQ(range.GetDlgItemText(ids::kFirstLabel), "Sow");
  EXPECT_EQ(range.GetDlgItemText(ids::kSecondLabel), "No");
  EXPECT_EQ(range.GetDlgItemText(ids::kCheck), "Edit");
  EXPECT_EQ(range.GetDlgItemText(ids::kSecondEdit), "1");
  EXPECT_EQ(range.IsDlgButtonChecked(ids::kCheck), 1);

  struct Case {
    const char* number;
    const char* count;
    const char* message;  // empty: accepted
  };
  // Each case breaks one bound: number 1..999000, count 1..999, or an empty count, which gives the
  // plain integer text.
  const Case cases[] = {
      {"0", "1", "Please enter an integer between 1 and 999000."},
      {"999001", "1", "Please enter an integer between 1 and 999000."},
      {"4711", "0", "Please enter an integer between 1 and 999."},
      {"4711", "", "Please enter an integer."},
  };
  for (const Case& c : cases) {
    // Queued before the press, so the refusal's message box is answered with OK and the dialog
    // stays open.
    host_.AnswerMessageBox(ui::IDOK);
    range.SetDlgItemText(ids::kFirstEdit, c.number);
    range.SetDlgItemText(ids::kSecondEdit, c.count);
    Press(range, ui::IDOK);
    EXPECT_FALSE(range.ended()) << c.number << " " << c.count;
    ASSERT_FALSE(host_.questions().empty());
    EXPECT_EQ(host_.questions().back().text, c.message);
  }
  // 999000 is kSowRangeNumberMax itself, so the upper bound is accepted.
  range.SetDlgItemText(ids::kFirstEdit, "999000");
  range.SetDlgItemText(ids::kSecondEdit, "25");
  range.CheckDlgButton(ids::kCheck, 0);
  testsupport::SaveScreenshot(range, "sow_range_GB.png");
  Press(range, ui::IDOK);
  EXPECT_EQ(range.dialog_result(), ui::IDOK);
  // The accepted values are read from the dialog's public fields; edit is 0 because the box was
  // unchecked.
  EXPECT_EQ(range.sowNumber, 999000);
  EXPECT_EQ(range.count, 25);
  EXPECT_EQ(range.edit, 0);
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(GenericDialogsTest, ErrorLogListsItsLinesAndOpensTheSowOfALine) {
  const std::string& sow = summary_.sow_numbers[3];
  const std::string& last = summary_.sow_numbers[7];
  // Three lines: a sow line with leading blanks and "\r\n", a line with no sow number, and a last
  // sow line without a line feed.
  WriteDataFile("errors.txt", "  " + sow + ", farrowing before mating\r\nHaen.dat: 2 records skipped\n" + last +
                                  ",weaning without farrowing");
  Start();
  std::vector<std::pair<int, int>> opened;  // CardSowIndex, CardOpenMode as the card found them
  // The runner records CardSowIndex and CardOpenMode as they stand when the card runs, and returns
  // IDOK.
  SetSowCardRunner([&opened](QWidget*) {
    opened.emplace_back(CardSowIndex, CardOpenMode);
    return ui::IDOK;
  });
  // Zeroed so that the mode checked below is the one the log set.
  CardOpenMode = 0;

  ErrorLogDialog log(app_->files());
  log.Create();
  ASSERT_EQ(log.List(ids::kList)->count(), 3);  // the last line has no line feed and is shown too
  EXPECT_EQ(log.List(ids::kList)->item(1)->text(), "Haen.dat: 2 records skipped");
  testsupport::SaveScreenshot(log, "error_log.png");

  SowTable& sows = app_->files().sow_table();
  DoubleTap(log, 0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(sows.at(opened[0].first).number(), sow);
  EXPECT_EQ(opened[0].second, -3);  // the overview page

  CardOpenMode = 0;
  // A line without a sow number returns false, runs no card and leaves CardOpenMode at 0.
  EXPECT_FALSE(log.OpenSowOfLine(1));  // no sow number: nothing opens
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(CardOpenMode, 0);

  DoubleTap(log, 2);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(sows.at(opened[1].first).number(), last);
  // Opening a sow leaves the log open; only OK ends it.
  EXPECT_FALSE(log.ended());
  Press(log, ui::IDOK);
  EXPECT_EQ(log.dialog_result(), ui::IDOK);

  // Without a sow card in the program a found sow opens nothing.
  SetSowCardRunner(nullptr);
  ErrorLogDialog bare(app_->files());
  bare.Create();
  // With no runner installed the sow is still found, so this returns true while no card runs.
  EXPECT_TRUE(bare.OpenSowOfLine(0));
  EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
}  // namespace veltrano::trugo
