// The work-list screens on a sample herd with rules laid into its settings
// file: what they show, what their menus do, and a picture of each in the
// test output folder. The tag reader is a scripted one (the reader rig):
// the reader button, read tags, the unknown-tag dialog, the MultiReader's
// display and keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QAbstractButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/day_number.h"
#include "handheld/devices/iso_reader_test_rig.h"
#include "handheld/devices/reader_multi_frame.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/grid/CellComboList.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/registers/worklist/screen_text.h"
#include "handheld/registers/worklist/sow_work_list_dialog.h"
#include "handheld/registers/courses/treatment_course_record.h"
#include "handheld/registers/worklist/work_list_rule_dialog.h"
#include "handheld/registers/worklist/work_list_screens.h"
#include "handheld/resources/dialogs/generic_dialog_ids.h"
#include "handheld/resources/dialogs/sow_card_ids.h"
#include "handheld/resources/dialogs/work_list_ids.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/input_box_dialog.h"
#include "handheld/shell/main_menu_model.h"
#include "handheld/shell/pick_list_dialog.h"
#include "handheld/shell/sow_range_dialog.h"
#include "handheld/sowcard/no_transponder_dialog.h"
#include "handheld/sowcard/sow_card_model.h"
#include "handheld/sowcard/sow_card_runner.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/test_application.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"
#include "testing/sampleherd/sample_herd.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

namespace ids = work_list_ids;
using testing::ReaderRig;
using Bytes = std::vector<uint8_t>;

// The texts the handheld wrote to a MultiReader's display, in order.
std::vector<std::string> DisplayTexts(const Bytes& written) {
  // Walks the frames in `written`, stopping at the first header that does not decode. For each
  // 'C'/'S' frame longer than 2 bytes it collects payload bytes 2 to n, so n = 5 yields 3
  // characters. Every frame is skipped as n payload bytes plus 2 more, and a frame with n == 0
  // takes up only its header.
  std::vector<std::string> texts;
  size_t at = 0;
  while (at + multi_frame::kHeaderSize <= written.size()) {
    std::array<uint8_t, multi_frame::kHeaderSize> head;
    std::copy_n(written.begin() + static_cast<std::ptrdiff_t>(at), head.size(), head.begin());
    const auto header = DecodeMultiHeader(head);
    if (!header) break;
    at += head.size();
    if (header->n == 0) continue;
    if (header->frame_class == 'C' && header->command == 'S' && header->n > 2) {
      texts.emplace_back(written.begin() + static_cast<std::ptrdiff_t>(at + 2),
                         written.begin() + static_cast<std::ptrdiff_t>(at + header->n));
    }
    at += header->n + 2u;
  }
  return texts;
}

// Answers every data-store prompt with cancel, so opening and writing files never waits on a
// dialog.
class SilentPrompts : public DataStorePrompts {
 public:
  int MessageBox(std::string_view, std::string_view, PromptButtons) override { return kIdCancel; }
  int TableMessageBox(std::span<const int>, int, PromptButtons) override { return kIdCancel; }
};

class WorkListDialogsTest : public ::testing::Test {
 protected:
  // One application object for the whole suite, created before any widget.
  static void SetUpTestSuite() { ui::TestApplication(); }

  // Each test gets its own sample herd, dated today, in a fresh temporary folder, with the data
  // files opened from there.
  WorkListDialogsTest() {
    sampleherd::SampleHerdOptions options;
    options.root = temp_.path();
    options.today = static_cast<int16_t>(TodayDayNumber());
    EXPECT_TRUE(sampleherd::WriteSampleHerd(options).ok());
    files_ = std::make_unique<DataFileSet>(DeviceRoot{temp_.path()}, PosixFileSystem(), prompts_);
    EXPECT_TRUE(files_->OpenDataFiles());
    // Language 0 gives the Danish screen texts the tests compare against, such as "Udført".
    LanguageIndex = 0;
    // Two rules for mated sows: a scan 20 to 35 days on, tracked once per
    // cycle, and a daily check.
    WorkListRuleSet rules;
    // Rule list 2 gets two rules; the dialogs read them back from the settings file, which is why
    // they are encoded and written below.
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
    // Copying the scan rule carries over its litter filter, action and weekdays, so the check rule
    // differs only in name, modes and day window.
    check = scan;
    check.SetWorkName("Foderkontrol");
    check.SetModes(kRepeatDaily, kReaderModeNone);
    check.SetDaysFrom(0);
    check.SetDaysTo(120);
    EXPECT_TRUE(files_->settings_file().WriteWorkListRules(rules.EncodedCounts(), rules.EncodedRules()).ok());
  }
  ~WorkListDialogsTest() override {
    // These globals would otherwise keep pointing at this test's reader, card runners and file set
    // after they are destroyed.
    theIsoReader = nullptr;
    SetSowCardRunner(nullptr);
    SetUnknownTagRunner(nullptr);
    InstallProcessDataFileSet(nullptr);
    LanguageIndex = saved_language_;
  }

  // An Allflex reader, linked, whose last tag is `number`.
  std::unique_ptr<ReaderRig> ReaderWithTag(int32_t number) {
    // The rig owns the reader that theIsoReader points at, so the caller must keep the returned
    // rig alive while a dialog can still reach the reader.
    auto rig = testing::AllflexRigWithTag(number);
    EXPECT_EQ(rig->reader->tag_number(), number);
    theIsoReader = rig->reader.get();
    return rig;
  }

  // A linked MultiReader (numeric tags).
  std::unique_ptr<ReaderRig> MultiReader() {
    auto rig = std::make_unique<ReaderRig>(kReaderMultiReader, kTagFormatIso);
    // The responder answers only the 'R'/'V' query made while the link opens; it is removed
    // afterwards, so later writes get no scripted replies.
    rig->line->SetResponder([](const Bytes& written, FakeSerialLine& line) {
      if (written == EncodeMultiFrame('R', 'V')) line.Feed(EncodeMultiFrame('R', 'V', Bytes{0x20, 0x03}));
    });
    rig->Open();
    rig->line->SetResponder(nullptr);
    EXPECT_EQ(rig->reader->state(), kReaderReading);
    theIsoReader = rig->reader.get();
    return rig;
  }

  // The MultiReader reads `number` (the read key, then the answer) and the
  // screen hears of it.
  static void MultiTag(ReaderRig& rig, ui::Dialog& screen, int32_t number) {
    // Moving the clock on makes the key frame count as a new press. Its value 1 is the read key,
    // and the answer frame then carries the tag, e.g. "xN31313\r" for 31313.
    rig.clock.Advance(500);
    rig.line->Feed(EncodeMultiFrame('C', 'U', Bytes{1}));
    rig.Steps(1);
    const std::string answer = "xN" + std::to_string(number) + "\r";
    rig.line->Feed(EncodeMultiFrame('C', 'A', Bytes(answer.begin(), answer.end())));
    rig.Steps(1);
    ASSERT_EQ(rig.reader->tag_number(), number);
    // Discarding what the handheld wrote so far means a later DisplayTexts sees only what the
    // screen writes in answer to this tag.
    rig.line->TakeWritten();
    screen.SendMessage(ui::WM_READER_TAG, 0, 0);
  }

  // A key of the MultiReader, heard by the screen.
  static void MultiKey(ReaderRig& rig, ui::Dialog& screen, uint8_t key) {
    // The key goes through the reader first; the screen learns of it only from WM_READER_KEY.
    rig.clock.Advance(500);  // past the key's debounce time
    rig.line->Feed(EncodeMultiFrame('C', 'U', Bytes{key}));
    rig.Steps(1);
    ASSERT_EQ(rig.reader->key(), key);
    screen.SendMessage(ui::WM_READER_KEY, 0, 0);
  }

  // Gives sow `index` the numeric tag `tag`, in the table and the file.
  void GiveTag(int index, int32_t tag) {
    // The file and the table copy are both updated, because dialogs look sows up in the table
    // while other checks read the file.
    SowRecord sow = files_->sow_table().at(index);
    sow.set_transponder(tag);
    ASSERT_TRUE(files_->WriteSow(sow).ok());
    files_->sow_table().at(index) = sow;
  }

  // Returns a reference into a static vector that is refilled on every call, so the result has to
  // be used before EntryOf is called again. Without a match it records a failure and returns the
  // first entry.
  static const WorkListEntry& EntryOf(SowWorkListDialog& dialog, WorkListKind kind, int rule_list = 0) {
    static std::vector<WorkListEntry> entries;
    entries = dialog.list().Menu();
    for (const WorkListEntry& e : entries) {
      if (e.kind == kind && e.rule_list == rule_list) return e;
    }
    ADD_FAILURE() << "no such list";
    return entries.front();
  }


  // The command id goes in the low word of wParam, with notification code 0.
  static void Command(ui::Dialog& dialog, int id) { dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(id, 0), 0); }

  // Sends the grid's activate notification as a tap on the cell would. Grid row 0 is the header,
  // so grid row 1 is list row 0.
  static void Activate(SowWorkListDialog& dialog, int row, int column) {
    grid::GridNotify n;
    n.idFrom = static_cast<std::uintptr_t>(ids::kListGrid);
    n.code = grid::GRIDN_ACTIVATE;
    n.iRow = row;
    n.iColumn = column;
    dialog.WindowProc(ui::WM_NOTIFY, static_cast<ui::WPARAM>(ids::kListGrid), reinterpret_cast<ui::LPARAM>(&n));
  }

  // Returns a copy, or a default entry after recording a failure when the list has no entry of
  // that kind.
  static WorkListEntry EntryOf(SowWorkList& list, WorkListKind kind) {
    for (const WorkListEntry& e : list.Menu()) {
      if (e.kind == kind) return e;
    }
    ADD_FAILURE() << "no such list";
    return {};
  }

  // Answers the modal dialogs that open next, one step each, in turn.
  void AnswerModals(std::vector<std::function<void(QWidget*)>> steps) {
    modal_steps_ = std::move(steps);
    // Earlier handlers are dropped so that only this script answers.
    watcher_.disconnect();
    // Polls every 10 ms for the active modal widget. Each dialog is marked "answered" once, so a
    // dialog still showing on the next tick is not answered twice, and the steps are used up in
    // order.
    QObject::connect(&watcher_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      // A dialog is answered once; the next may take the same address.
      if (modal == nullptr || modal->property("answered").toBool() || modal_steps_.empty()) return;
      modal->setProperty("answered", true);
      auto step = std::move(modal_steps_.front());
      modal_steps_.erase(modal_steps_.begin());
      step(modal);
    });
    watcher_.start(10);
  }
  // The input box: types `first` and `second` into its fields (real keys on
  // the focused field), ticks its option when asked and presses OK.
  static void FillInputBox(QWidget* modal, const QString& first, const QString& second, bool tick) {
    auto* box = dynamic_cast<InputBoxDialog*>(modal);
    ASSERT_NE(box, nullptr);
    for (const auto& [id, text] : {std::pair{generic_ids::kFirstEdit, first}, std::pair{generic_ids::kSecondEdit, second}}) {
      // An empty text leaves the field as the box preset it.
      if (text.isEmpty()) continue;
      box->Edit(id)->setFocus();
      box->Edit(id)->clear();
      QTest::keyClicks(box->Edit(id), text);
    }
    if (tick) {
      QAbstractButton* option = box->Item<QAbstractButton>(generic_ids::kCheck);
      option->setFocus();
      // Space on the focused check box ticks it, as a key press on the device would.
      QTest::keyClick(option, Qt::Key_Space);
      EXPECT_TRUE(option->isChecked());
    }
    QTest::mouseClick(box->Item<QAbstractButton>(ui::IDOK), Qt::LeftButton);
  }
  // Sows of the herd in `status` with piglets, at most `count`.
  std::vector<int> SowsWith(int16_t status, int count) const {
    std::vector<int> found;
    const SowTable& table = files_->sow_table();
    // Scans in table order, so the result holds the first `count` matching sows.
    for (int i = 0; i < table.size() && static_cast<int>(found.size()) < count; ++i) {
      if (table.at(i).status() == status && table.at(i).piglets_with_sow() > 0) found.push_back(i);
    }
    return found;
  }
  EventRecord EventAt(int64_t position) const {
    std::array<uint8_t, kEventRecordSize> bytes{};
    EXPECT_TRUE(files_->ReadRecord(DataFileId::kHaen, position, bytes).ok());
    return EventRecord::FromBytes(bytes);
  }
  int64_t EventCount() const {
    // Appended events sit at positions counting on from this total, so EventAt(EventCount() + k)
    // before an action reads the k-th event it appends.
    return files_->header(DataFileId::kHaen).base_count + files_->header(DataFileId::kHaen).added_count;
  }

  std::string FileBytes(const char* name) const {
    std::ifstream in(files_->DataFilePath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Declared first so it is destroyed last, after the file set that reads from the folder.
  testsupport::TempDir temp_;
  QTimer watcher_;
  std::vector<std::function<void(QWidget*)>> modal_steps_;
  // Declared before files_, so the prompts exist when the file set is given them and outlive it.
  SilentPrompts prompts_;
  std::unique_ptr<DataFileSet> files_;
  ui::ScriptedUiHost host_;
  // Initialised before the constructor body sets LanguageIndex to 0, so it captures the language
  // in force before the test.
  int saved_language_ = LanguageIndex;
};

TEST_F(WorkListDialogsTest, OpensOnAnEmptyFindListAndListsARuleFromTheMenu) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  // A new screen shows the empty Find list: only the header row and a done count of 0 of 0.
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
  // The grid has one row per list row plus the header.
  EXPECT_EQ(dialog.list_grid().GetRowCount(), rows + 1);
  // The herd's work items of this rule tick their rows.
  const auto done = std::count_if(dialog.list().rows().begin(), dialog.list().rows().end(),
                                  [](const WorkListRow& row) { return row.checked(); });
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDoneLine), QStringLiteral("Udført %1 af %2 dyr").arg(done).arg(rows));
  EXPECT_EQ(dialog.list_grid().GetCellText(0, kColSowNumber), "Sonr.");
  testsupport::SaveScreenshot(dialog, "sow_work_list_DK.png");

  // The week shift rebuilds the list; a rule list closes without asking.
  host_.AnswerMenu(41003);
  // The scripted answer to the shift menu moves the list by one week.
  Command(dialog, SowWorkListDialog::kShiftMenu);
  EXPECT_EQ(dialog.list().week_shift(), 1);
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_TRUE(dialog.ended());
  // No prompt appeared that the host had not been scripted to answer.
  EXPECT_EQ(host_.unexpected(), 0);
}

// The rule list of the Danish picture in German, a long-text language.
TEST_F(WorkListDialogsTest, PictureOfARuleListInGerman) {
  // Language 5 gives "Sau" as the sow-number heading.
  LanguageIndex = 5;
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  host_.AnswerMenu(40009);
  Command(dialog, SowWorkListDialog::kListMenu);
  ASSERT_EQ(dialog.list().current().kind, WorkListKind::kRule);
  EXPECT_EQ(dialog.list_grid().GetCellText(0, kColSowNumber), "Sau");
  testsupport::SaveScreenshot(dialog, "sow_work_list_DE.png");
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(WorkListDialogsTest, ClosingAListOfGatheredSowsAsksFirst) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(dialog.list().Menu()[2]);  // "Skal udsættes"
  // A row is added if the list came out empty, so there is something gathered to ask about.
  if (dialog.list().rows().empty()) dialog.list().AddRow(0, -1, 0, "");
  // Cancel on the question keeps the screen open; the second close, confirmed with OK, ends it.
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
  // Ticking row 0 makes it done, so removing the done rows leaves rows - 1 list rows and a grid of
  // rows (the header included).
  ASSERT_TRUE(dialog.list().TickRow(0, true).ok());
  host_.AnswerMenu(work_list_commands::kRemoveDone);
  Command(dialog, SowWorkListDialog::kFunctionsMenu);
  EXPECT_EQ(static_cast<int>(dialog.list().rows().size()), rows - 1);
  EXPECT_EQ(dialog.list_grid().GetRowCount(), rows);
}

TEST_F(WorkListDialogsTest, StationOverlayOpensFromTheFunctionsMenuAndAppliesOnOk) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(dialog.list().Menu()[10]);
  ASSERT_FALSE(dialog.list().rows().empty());
  host_.AnswerMenu(work_list_commands::kTransponder);
  // The transponder function opens the overlay grid over the list; its 8 grid rows are the overlay
  // rows plus a header.
  Command(dialog, SowWorkListDialog::kFunctionsMenu);
  ASSERT_TRUE(dialog.overlay().is_open());
  EXPECT_TRUE(dialog.IsControlVisible(ids::kOverlayGrid));
  EXPECT_EQ(dialog.overlay_grid().GetRowCount(), 8);
  EXPECT_EQ(dialog.overlay_grid().GetCellText(0, 0), "S\xE6t");  // 8-bit, as the grid keeps it
  ASSERT_TRUE(dialog.overlay().EnterValue(2, "4", files_->VelosColours()));  // "Fp"
  testsupport::SaveScreenshot(dialog, "sow_work_list_overlay_DK.png");
  // OK while the overlay is open applies it and closes it, but does not end the screen.
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_FALSE(dialog.ended());
  EXPECT_FALSE(dialog.overlay().is_open());
  EXPECT_FALSE(dialog.IsControlVisible(ids::kOverlayGrid));
  const SowRecord& sow = files_->sow_table().at(dialog.list().rows()[0].sow_index);
  uint8_t record[24] = {};
  // The Trans record is found by her file number minus 1, and the applied value 4 shows in byte 4
  // with bit 0x10 set in byte 0.
  ASSERT_TRUE(files_->ReadRecord(DataFileId::kTrans, sow.file_number() - 1, record).ok());
  EXPECT_EQ(record[4], 4);
  EXPECT_EQ(record[0] & 0x10, 0x10);
}

TEST_F(WorkListDialogsTest, AReadTagAddsHerTickedToTheSowsList) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(dialog.list().Menu()[1]);  // "Søer"
  const SowTable& table = files_->sow_table();
  int tagged = -1;
  for (int i = 0; i < table.size() && tagged < 0; ++i) {
    if (table.at(i).transponder() != 0) tagged = i;
  }
  ASSERT_GE(tagged, 0);
  dialog.OnTag(false, table.at(tagged).transponder(), "");
  // Tag 0 names no sow and adds nothing, so the list ends with one ticked row and a done count of
  // 1 of 1.
  dialog.OnTag(false, 0, "");  // no sow carries tag 0
  ASSERT_EQ(dialog.list().rows().size(), 1u);
  EXPECT_EQ(dialog.list().rows()[0].sow_index, tagged);
  EXPECT_TRUE(dialog.list().rows()[0].checked());
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDoneLine), QStringLiteral("Udført 1 af 1 dyr"));
}

TEST_F(WorkListDialogsTest, AReadTagTicksHerRowOnARuleList) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(EntryOf(dialog, WorkListKind::kRule, 2));  // "Scanning"
  const std::vector<WorkListRow>& listed = dialog.list().rows();
  const int rows = static_cast<int>(listed.size());
  ASSERT_GE(rows, 2);
  // A row the herd's work items left open.
  const auto open = std::find_if(listed.begin() + 1, listed.end(), [](const WorkListRow& row) { return !row.checked(); });
  ASSERT_NE(open, listed.end());
  const size_t r = static_cast<size_t>(open - listed.begin());
  const int done = dialog.list().done();
  const int sow = listed[r].sow_index;
  GiveTag(sow, 4242);
  auto rig = ReaderWithTag(4242);
  dialog.SendMessage(ui::WM_READER_TAG, 0, 0);
  EXPECT_TRUE(dialog.list().rows()[r].checked());
  // Ticking through the reader records a work item, so the row's event position is set.
  EXPECT_GE(dialog.list().rows()[r].event_position, 0);  // the work item
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDoneLine), QStringLiteral("Udført %1 af %2 dyr").arg(done + 1).arg(rows));
  // Focus moves to her row, whose sow-number cell holds her table index, and lands on the parity
  // column.
  const grid::CellId focus = dialog.list_grid().GetFocusCell();
  EXPECT_EQ(dialog.list_grid().GetCellData(focus.row, kColSowNumber), sow);
  EXPECT_EQ(focus.col, kColParity);
  EXPECT_EQ(host_.unexpected(), 0);
}

// An unknown tag on the "Søer" list through each answer of the unknown-tag
// dialog: nothing, the tag given to an existing sow (her row is added
// ticked), a new sow created with it (inserted before a listed sow, whose
// row keeps her).
TEST_F(WorkListDialogsTest, UnknownTagThroughEachAnswer) {
  // The unknown-tag dialog needs the process file set and the sow card to give a tag to a sow or
  // to create one.
  InstallProcessDataFileSet(files_.get());
  InstallSowCard();
  SowTable& table = files_->sow_table();
  const int listed = table.size() - 1;
  // The last sow gets tag 5151, so the first read in each case lists her.
  GiveTag(listed, 5151);
  std::string fresh;
  // Takes the smallest positive number that no sow has, for the new sow in the third case.
  for (int n = 1; fresh.empty(); ++n) {
    table.FindSowIndex(std::to_string(n));
    if (!table.SowFound()) fresh = std::to_string(n);
  }
  const std::string first(table.at(0).number());
  const std::string listed_number(table.at(listed).number());
  struct Case {
    const char* name;
    std::function<void(NoTransponderDialog&)> act;
    int32_t tag;
    const char* added;  // the sow whose row the tag added, or null
  };
  const auto give = [](const std::string& number) {
    return [number](NoTransponderDialog& d) {
      d.SetDlgItemText(sow_card_ids::kNtNumber, QString::fromStdString(number));
      d.CommitNumber();
      d.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(sow_card_ids::kNtApply, ui::BN_CLICKED), 0);
    };
  };
  // After the "existing sow" case, tag 987654 belongs to that sow, so the "new sow" case reads
  // 987655 to stay unknown.
  const Case cases[] = {
      {"escape", [](NoTransponderDialog& d) { d.SendMessage(ui::WM_COMMAND, ui::IDCANCEL, 0); }, 987654, nullptr},
      {"existing sow", give(first), 987654, first.c_str()},
      {"new sow", give(fresh), 987655, fresh.c_str()},
  };
  // theIsoReader points at the newest rig, so every rig is kept until the end of the test.
  std::vector<std::unique_ptr<ReaderRig>> rigs;  // theIsoReader points into them until the end
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool handled = false;
    watcher_.disconnect();
    // Answers the unknown-tag dialog once, while the reader message is still being handled.
    QObject::connect(&watcher_, &QTimer::timeout, [&handled, &c] {
      auto* d = dynamic_cast<NoTransponderDialog*>(QApplication::activeModalWidget());
      if (d == nullptr || handled) return;
      handled = true;
      c.act(*d);
    });
    SowWorkListDialog dialog(*files_);
    dialog.Create();
    dialog.ChooseList(EntryOf(dialog, WorkListKind::kSows));
    rigs.push_back(ReaderWithTag(5151));
    dialog.SendMessage(ui::WM_READER_TAG, 0, 0);
    ASSERT_EQ(dialog.list().rows().size(), 1u);
    // The table size before the read shows whether the answer created a sow.
    const int count = table.size();
    rigs.push_back(ReaderWithTag(c.tag));
    const ReaderRig* rig = rigs.back().get();
    watcher_.start(20);
    dialog.SendMessage(ui::WM_READER_TAG, 0, 0);
    watcher_.stop();
    EXPECT_TRUE(handled);
    // The modal dialog takes the reader; afterwards it must be attached to the screen again.
    EXPECT_EQ(rig->reader->owner(), dialog.hwnd());  // attached again afterwards
    const auto& rows = dialog.list().rows();
    // A new sow can shift table indices, so row 0 is checked by the sow's number in both the list
    // and the grid.
    EXPECT_EQ(table.at(rows[0].sow_index).number(), listed_number);
    EXPECT_EQ(dialog.list_grid().GetCellText(1, kColSowNumber), listed_number);
    if (c.added == nullptr) {
      EXPECT_EQ(rows.size(), 1u);
      EXPECT_EQ(table.size(), count);
      continue;
    }
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(table.at(rows[1].sow_index).number(), c.added);
    EXPECT_EQ(table.at(rows[1].sow_index).transponder(), c.tag);
    EXPECT_TRUE(rows[1].checked());
    // Only the new-sow answer grows the table, by one.
    EXPECT_EQ(table.size(), std::string(c.added) == fresh ? count + 1 : count);
    EXPECT_EQ(dialog.GetDlgItemText(ids::kDoneLine), QStringLiteral("Udført 2 af 2 dyr"));
  }
  // A tag that cannot name a sow asks nothing.
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  // A text tag that cannot name a sow adds no row and opens no dialog.
  dialog.OnTag(true, 0, "12--5");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(dialog.list().rows().empty());
}

// The reader button: its picture follows the link, a tap starts an idle
// reader, shows a linked one's identification (Cancel closes the link) and
// a failed port's state.
TEST_F(WorkListDialogsTest, ReaderButtonFollowsTheReaderState) {
  // The sample herd's settings start the reader by itself, so Create alone attaches it to the
  // screen.
  ASSERT_NE(files_->settings().reader.autostart, 0);  // the sample herd's reader starts by itself
  ReaderRig rig(kReaderAllflex, kTagFormatHdx);
  theIsoReader = rig.reader.get();
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  ASSERT_EQ(dialog.reader_button(), 4);
  EXPECT_EQ(dialog.command_bar()->button(4).command, SowWorkListDialog::kReaderButton);
  // The reader image follows the reader state; once reading, it shows 4 plus the battery level.
  EXPECT_EQ(dialog.reader_image(), 3);
  EXPECT_EQ(rig.reader->owner(), dialog.hwnd());
  rig.Steps(2);
  ASSERT_EQ(rig.reader->state(), kReaderReading);
  dialog.SendMessage(ui::WM_READER_STATE, 0, 0);
  EXPECT_EQ(dialog.reader_image(), 4 + rig.reader->battery());
  dialog.ChooseList(EntryOf(dialog, WorkListKind::kRule, 2));
  testsupport::SaveScreenshot(dialog, "sow_work_list_reader_DK.png");

  // Linked: the identification; Cancel closes the link at once.
  host_.AnswerMessageBox(ui::IDCANCEL);
  Command(dialog, SowWorkListDialog::kReaderButton);
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].caption, QStringLiteral("Bluetooth"));
  rig.Steps(2);
  EXPECT_EQ(rig.reader->state(), kReaderClosed);
  dialog.SendMessage(ui::WM_READER_STATE, 0, 0);
  EXPECT_EQ(dialog.reader_image(), 2);

  // Idle: a tap starts it for this screen. A port that refuses its settings
  // fails, and a tap then shows the state.
  rig.line->refuse_line_settings = true;
  Command(dialog, SowWorkListDialog::kReaderButton);
  EXPECT_EQ(dialog.reader_image(), 3);
  EXPECT_EQ(rig.reader->owner(), dialog.hwnd());
  rig.Steps(2);
  ASSERT_LT(rig.reader->state(), 0);
  dialog.SendMessage(ui::WM_READER_STATE, 0, 0);
  EXPECT_EQ(dialog.reader_image(), 2);
  host_.AnswerMessageBox(ui::IDOK);
  Command(dialog, SowWorkListDialog::kReaderButton);
  ASSERT_EQ(host_.questions().size(), 2u);
  EXPECT_EQ(host_.questions()[1].text, QStringLiteral("IsoReader\nState: %1, 0").arg(rig.reader->state()));

  // The reader's menu: "5" from another menu opens it, its entry taps the button.
  host_.AnswerMenuChar('5');
  host_.AnswerMenu(SowWorkListDialog::kReaderButton);
  host_.AnswerMessageBox(ui::IDOK);
  Command(dialog, SowWorkListDialog::kShiftMenu);
  ASSERT_EQ(host_.questions().size(), 5u);  // the shift menu, the reader's, the state
  EXPECT_THAT(host_.questions()[3].menu_ids, ::testing::ElementsAre(SowWorkListDialog::kReaderButton));
  EXPECT_EQ(host_.questions()[4].caption, QStringLiteral("Bluetooth"));
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(WorkListDialogsTest, FunctionKeysTypeTheirCharactersAndF12TriggersARead) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  QLineEdit field(&dialog);
  const std::pair<int, QString> keys[] = {
      {ui::VK_F8, "*"}, {ui::VK_F9, "#"}, {ui::VK_F13, "#"}, {ui::VK_F15, "-"}};
  QString typed;
  // Each function key goes through RoutePreTranslate, which consumes it. Its character is posted
  // to the focused field, so posted events are delivered before the next key.
  for (const auto& [vk, ch] : keys) {
    ui::Message msg{};
    msg.target = &field;
    msg.message = ui::WM_KEYDOWN;
    msg.wParam = static_cast<ui::WPARAM>(vk);
    EXPECT_TRUE(dialog.RoutePreTranslate(msg)) << vk;
    QApplication::sendPostedEvents();
    typed += ch;
  }
  EXPECT_EQ(field.text(), typed);

  ReaderRig rig(kReaderPsion, kTagFormat15Digits);
  // A reader attached to another owner with its port closed; F12 opens the port for a read.
  rig.reader->Attach(testing::kOwner);
  rig.Steps(1);
  ASSERT_FALSE(rig.reader->port_open());
  theIsoReader = rig.reader.get();
  ui::Message f12{};
  f12.message = ui::WM_KEYDOWN;
  f12.wParam = ui::VK_F12;
  EXPECT_TRUE(dialog.RoutePreTranslate(f12));
  rig.Steps(1);
  EXPECT_TRUE(rig.reader->port_open());
}

// A MultiReader on the feeding-adjustment list: the read sow's deviation
// ("Afv") is shown and the right key raises it by 5 up to 50; on a
// farrowed-sow rule that edits the litter her piglets stay within 1..29.
TEST_F(WorkListDialogsTest, MultiReaderKeysAdjustTheValuesOnItsDisplay) {
  auto rig = MultiReader();
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  EXPECT_EQ(rig->reader->owner(), dialog.hwnd());
  EXPECT_EQ(dialog.reader_image(), 4);

  dialog.ChooseList(EntryOf(dialog, WorkListKind::kFeedingAdjustment));
  const int sow = 5;
  GiveTag(sow, 31313);
  const int64_t station = files_->sow_table().at(sow).file_number() - 1;
  uint8_t trans[24] = {};
  ASSERT_TRUE(files_->ReadRecord(DataFileId::kTrans, station, trans).ok());
  // A deviation of 45 in byte 5 of her Trans record is what the display then shows.
  trans[5] = 45;
  ASSERT_TRUE(files_->WriteRecord(DataFileId::kTrans, station, trans).ok());
  MultiTag(*rig, dialog, 31313);
  ASSERT_EQ(dialog.list().rows().size(), 1u);
  EXPECT_TRUE(dialog.list().rows()[0].checked());
  EXPECT_THAT(DisplayTexts(rig->line->TakeWritten()), ::testing::Contains("0  0.00   45"));
  // Each right press adds 5 up to 50, so 45 becomes 50 and the second press leaves it at 50.
  for (int press = 0; press < 2; ++press) {
    MultiKey(*rig, dialog, kReaderRightKey);
    ASSERT_TRUE(files_->ReadRecord(DataFileId::kTrans, station, trans).ok());
    EXPECT_EQ(static_cast<int8_t>(trans[5]), 50) << press;
    EXPECT_THAT(DisplayTexts(rig->line->TakeWritten()), ::testing::Contains("50"));
  }

  // The litter rule: a farrowed sow with 29 piglets and her farrowing.
  WorkListRuleSet rules = WorkListRuleSet::FromSettings(files_->settings());
  // A MultiReader edit rule on list 3, covering 0 to 200 days, lists the farrowed sows.
  rules.AddRule(3);
  WorkListRule& litter = rules.rule(3, 0);
  litter.SetWorkName("Kuld");
  litter.SetLitterFilter(kLitterAll);
  litter.SetWorkAction(kActionEdit);
  litter.SetModes(kRepeatNotTracked, kReaderModeMultiReader);
  litter.SetDaysFrom(0);
  litter.SetDaysTo(200);
  litter.SetWeekdays(0x7F);
  ASSERT_TRUE(files_->settings_file().WriteWorkListRules(rules.EncodedCounts(), rules.EncodedRules()).ok());
  SowWorkListDialog litter_list(*files_);
  litter_list.Create();
  litter_list.ChooseList(EntryOf(litter_list, WorkListKind::kRule, 3));
  ASSERT_FALSE(litter_list.list().rows().empty());
  const int farrowed = litter_list.list().rows()[0].sow_index;
  SowRecord her = files_->sow_table().at(farrowed);
  her.set_piglets_with_sow(29);
  ASSERT_TRUE(files_->WriteSow(her).ok());
  files_->sow_table().at(farrowed) = her;
  EventRecord farrowing;
  farrowing.set_animal(her.file_number());
  farrowing.set_kind_flags(kEventFarrowing);
  farrowing.set_day(her.status_day());
  // The farrowing with 12 born alive is the event the key presses adjust, and it is pending once
  // her tag is read.
  farrowing.set_born_alive(12);
  const Result<int64_t> at = litter_list.list().events().Append(farrowing);
  ASSERT_TRUE(at.ok());
  GiveTag(farrowed, 32323);
  MultiTag(*rig, litter_list, 32323);
  ASSERT_TRUE(litter_list.reader().pending_event().has_value());
  EXPECT_THAT(DisplayTexts(rig->line->TakeWritten()), ::testing::Contains("12    29   0"));
  // At 29 piglets, right changes nothing; left goes to 28, right back to 29, and a further right
  // stays at 29.
  const std::pair<uint8_t, int> steps[] = {{kReaderRightKey, 29}, {kReaderLeftKey, 28}, {kReaderRightKey, 29},
                                           {kReaderRightKey, 29}};
  for (const auto& [key, piglets] : steps) {
    MultiKey(*rig, litter_list, key);
    EXPECT_EQ(files_->sow_table().at(farrowed).piglets_with_sow(), piglets);
  }
  // At the other end: one piglet is the fewest.
  her = files_->sow_table().at(farrowed);
  her.set_piglets_with_sow(2);
  ASSERT_TRUE(files_->WriteSow(her).ok());
  files_->sow_table().at(farrowed) = her;
  // From 2 piglets, left goes to 1 and then stays at 1.
  for (int press = 0; press < 2; ++press) {
    MultiKey(*rig, litter_list, kReaderLeftKey);
    EXPECT_EQ(files_->sow_table().at(farrowed).piglets_with_sow(), 1) << press;
  }
  uint8_t event[kEventRecordSize] = {};
  ASSERT_TRUE(files_->ReadRecord(DataFileId::kHaen, *at, event).ok());
  // Only presses that changed the count are recorded: -1 to 28, +1 to 29, -1 to 1, a net of -1.
  EXPECT_EQ(EventRecord::FromBytes(event).fostered(), -1);  // -1, +1, then -1 once
  EXPECT_EQ(litter_list.list().rows()[0].cells[kColPiglets].text, "1");
  EXPECT_EQ(host_.unexpected(), 0);
}

// The medicine list: a read sow's course due today is offered on the
// MultiReader and the right key registers it.
TEST_F(WorkListDialogsTest, MedicineCandidateFromATag) {
  auto rig = MultiReader();
  const int sow = 7;
  const SowRecord& her = files_->sow_table().at(sow);
  // A medicine event three days back opens the course, and the course record points at it by file
  // position.
  EventRecord opening;
  opening.set_animal(her.file_number());
  opening.set_kind_flags(kEventMedicine);
  opening.set_day(static_cast<int16_t>(TodayDayNumber() - 3));
  opening.set_journal_number(4711);
  opening.set_amount(25);
  const Result<int64_t> start = files_->AppendRecord(DataFileId::kHaen, opening.bytes());
  ASSERT_TRUE(start.ok());
  TreatmentCourseRecord course;
  course.set_animal(her.file_number());
  course.set_due_day(static_cast<int16_t>(TodayDayNumber()));
  course.set_journal_number(4711);
  course.set_step(2);
  course.set_start_event(static_cast<int32_t>(*start));
  ASSERT_TRUE(files_->AppendRecord(DataFileId::kBehand, course.bytes()).ok());
  GiveTag(sow, 41414);

  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(EntryOf(dialog, WorkListKind::kMedicine));
  MultiTag(*rig, dialog, 41414);
  int row = -1;
  for (size_t r = 0; r < dialog.list().rows().size(); ++r) {
    if (dialog.list().rows()[r].cells[kColJournal].text == "4711") row = static_cast<int>(r);
  }
  ASSERT_GE(row, 0);
  const WorkListReader& reader = dialog.reader();
  ASSERT_THAT(reader.candidates(), ::testing::Contains(row));
  // The left key steps through the candidates; the loop stops at her row, and at most one pass
  // through them is made.
  for (size_t shown = 0; shown < reader.candidates().size() && reader.current_candidate() != row; ++shown) {
    MultiKey(*rig, dialog, kReaderLeftKey);
  }
  ASSERT_EQ(reader.current_candidate(), row);
  EXPECT_THAT(DisplayTexts(rig->line->TakeWritten()), ::testing::Contains("4711"));
  const int done = dialog.list().done();
  MultiKey(*rig, dialog, kReaderRightKey);
  EXPECT_TRUE(dialog.list().rows()[static_cast<size_t>(row)].checked());
  EXPECT_EQ(dialog.list().done(), done + 1);
  // The amount is stored in tenths, so 25 shows as "2.5".
  EXPECT_EQ(dialog.list().rows()[static_cast<size_t>(row)].cells[kColAmount].text, "2.5");
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(WorkListDialogsTest, HoldingTheJournalCellShowsTheJournalEntryAndChangesNothing) {
  std::vector<int> cards;
  SetSowCardRunner([&cards](QWidget*) {
    cards.push_back(CardSowIndex);
    return ui::IDOK;
  });
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  // The day the first course of the sample herd falls due.
  const std::string courses = FileBytes("Behand.dat");
  ASSERT_GE(courses.size(), 12u + 20u);
  // Today is set to the little-endian 16-bit value at bytes 14 and 15, offset 2 of the first
  // 20-byte course record after the 12-byte header, so that course is listed.
  dialog.list().set_today(static_cast<uint8_t>(courses[14]) | static_cast<uint8_t>(courses[15]) << 8);
  dialog.ChooseList(EntryOf(dialog.list(), WorkListKind::kMedicine));
  ASSERT_FALSE(dialog.list().rows().empty());
  const std::string journal = dialog.list_grid().GetCellText(1, kColJournal);
  const std::string events = FileBytes("Haen.dat");

  std::string shown;
  // The pick list is read on its first event-loop turn: the line shown on opening is kept, then
  // the last line is chosen and OK pressed. That later choice must not be taken either.
  QTimer::singleShot(0, [&shown] {
    auto* pick = dynamic_cast<PickListDialog*>(QApplication::activeModalWidget());
    if (pick == nullptr) return;
    const int row = pick->List(generic_ids::kList)->currentRow();
    if (row >= 0) shown = pick->lines()[static_cast<size_t>(row)];
    // Another entry chosen: it is not taken.
    pick->List(generic_ids::kList)->setCurrentRow(static_cast<int>(pick->lines().size()) - 1);
    pick->WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  });
  Activate(dialog, 1, kColJournal);
  // The pick list opened on the row's own journal entry, whose line starts with the journal number
  // and a comma.
  EXPECT_EQ(shown.substr(0, journal.size() + 1), journal + ",");  // opened on the row's entry
  EXPECT_EQ(dialog.list_grid().GetCellText(1, kColJournal), journal);
  EXPECT_EQ(FileBytes("Behand.dat"), courses);
  EXPECT_EQ(FileBytes("Haen.dat"), events);
  EXPECT_TRUE(cards.empty());

  // Any other column of the medicine list opens her card on its medicine page.
  Activate(dialog, 1, kColSowNumber);
  // The card runs from the event loop, so posted events are processed before it is counted.
  QApplication::processEvents();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0], dialog.list().rows()[0].sow_index);
}

TEST_F(WorkListDialogsTest, ACancelledCardEndsTheSeriesOfNewSows) {
  std::vector<int> cards;
  SetSowCardRunner([&cards](QWidget*) {
    EXPECT_EQ(CardOpenMode, 1);  // her master data
    EXPECT_EQ(CardCancelOnDelete, 1);
    cards.push_back(CardSowIndex);
    // The second card returns cancel, which must end the series started with a count of 4.
    return cards.size() == 2 ? ui::IDCANCEL : ui::IDOK;
  });
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(EntryOf(dialog.list(), WorkListKind::kSows));
  const int sows = files_->sow_table().size();
  std::string first;
  QTimer::singleShot(0, [&first] {
    auto* range = dynamic_cast<SowRangeDialog*>(QApplication::activeModalWidget());
    if (range == nullptr) return;
    first = range->GetDlgItemText(generic_ids::kFirstEdit).toStdString();
    // The first number is preset by the range dialog; 4 asks for four sows in a row.
    range->SetDlgItemText(generic_ids::kSecondEdit, QStringLiteral("4"));  // "Ret" stays ticked
    range->WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  });
  dialog.RunFunction(work_list_commands::kCreate);
  ASSERT_FALSE(first.empty());

  // The second card was cancelled: two sows, each on her own row.
  EXPECT_EQ(cards.size(), 2u);
  EXPECT_EQ(CardCancelOnDelete, 0);
  SowTable& table = files_->sow_table();
  EXPECT_EQ(table.size(), sows + 2);
  ASSERT_EQ(dialog.list().rows().size(), 2u);
  const int start = std::stoi(first);
  // Of the four numbers from the preset one on, only the first two were created, each listed in
  // order.
  for (int k = 0; k < 4; ++k) {
    const int index = table.FindSowIndex(std::to_string(start + k));
    EXPECT_EQ(table.SowFound(), k < 2) << start + k;
    if (k < 2) {
      EXPECT_EQ(dialog.list().rows()[static_cast<size_t>(k)].sow_index, index);
    }
  }
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDoneLine), QStringLiteral("Udført 0 af 2 dyr"));
}

TEST_F(WorkListDialogsTest, ACardOpenedFromARowKeepsTheGatheredListUnlessItRanWithoutASow) {
  // The runner leaves CardOpenMode as the card would: 100 after running on a sow, 0 after running
  // without one.
  int mode_left = 100;  // as the card leaves it while it runs on a sow
  SetSowCardRunner([&mode_left](QWidget*) {
    CardOpenMode = mode_left;
    return ui::IDOK;
  });
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(EntryOf(dialog.list(), WorkListKind::kSows));
  const SowTable& table = files_->sow_table();
  int tagged = 0;
  while (tagged < table.size() && table.at(tagged).transponder() == 0) ++tagged;
  ASSERT_LT(tagged, table.size());
  dialog.OnTag(false, table.at(tagged).transponder(), "");
  ASSERT_EQ(dialog.list().rows().size(), 1u);

  Activate(dialog, 1, kColParity);
  QApplication::processEvents();
  EXPECT_EQ(dialog.list().rows().size(), 1u);
  EXPECT_EQ(CardSowIndex, tagged);

  mode_left = 0;  // a card that ran without a sow: the list is computed afresh
  Activate(dialog, 1, kColParity);
  QApplication::processEvents();
  // With the list computed afresh, the Sows list has no gathered rows.
  EXPECT_TRUE(dialog.list().rows().empty());
}

TEST_F(WorkListDialogsTest, TheGridGrowsInStepsOfTenAndACompletedListIsCutToItsRows) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(EntryOf(dialog.list(), WorkListKind::kSows));
  EXPECT_EQ(dialog.list_grid().GetRowCount(), 1);
  const SowTable& table = files_->sow_table();
  std::vector<int> tagged;
  for (int i = 0; i < table.size() && tagged.size() < 9; ++i) {
    if (table.at(i).transponder() != 0) tagged.push_back(i);
  }
  ASSERT_EQ(tagged.size(), 9u);

  // Header and rows: 1 + 10, then 1 + 20 once fewer than 3 rows are free.
  const int expected[9] = {11, 11, 11, 11, 11, 11, 11, 21, 21};
  for (size_t k = 0; k < tagged.size(); ++k) {
    dialog.OnTag(false, table.at(tagged[k]).transponder(), "");
    EXPECT_EQ(dialog.list_grid().GetRowCount(), expected[k]) << "after " << k + 1 << " rows";
  }
  // A spare row is blank, takes no typing and opens no card.
  const int spare = 10;
  EXPECT_EQ(dialog.list_grid().GetCellText(spare, kColSowNumber), "");
  // Spare rows are read-only in the person column.
  EXPECT_NE(dialog.list_grid().GetCellState(spare, kColPerson) & grid::state::kReadOnly, 0u);
  int cards = 0;
  SetSowCardRunner([&cards](QWidget*) {
    ++cards;
    return ui::IDOK;
  });
  Activate(dialog, spare, kColSowNumber);
  QApplication::processEvents();
  EXPECT_EQ(cards, 0);
  testsupport::SaveScreenshot(dialog, "sow_work_list_sows_DK.png");

  // Removing rows keeps the spare rows; computing a list cuts the grid to it.
  ASSERT_TRUE(dialog.list().TickRow(0, false).ok());
  host_.AnswerMenu(work_list_commands::kRemoveNotDone);
  Command(dialog, SowWorkListDialog::kFunctionsMenu);
  EXPECT_EQ(dialog.list().rows().size(), 8u);
  EXPECT_EQ(dialog.list_grid().GetRowCount(), 20);
  // Computing a list cuts the grid to its rows plus the header.
  dialog.ChooseList(dialog.list().Menu()[10]);
  EXPECT_EQ(dialog.list_grid().GetRowCount(), static_cast<int>(dialog.list().rows().size()) + 1);
}

TEST_F(WorkListDialogsTest, RuleEditorShowsTheRuleAndSavesOnOk) {
  WorkListRuleDialog dialog(*files_);
  dialog.Create();
  // The editor opens on the first rule of list 2 as the fixture wrote it.
  EXPECT_EQ(dialog.GetDlgItemText(ids::kName), QStringLiteral("Scanning"));
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDaysFrom), QStringLiteral("20"));
  EXPECT_EQ(dialog.Combo(ids::kListChooser)->currentText(), QStringLiteral("Løbning"));
  EXPECT_EQ(dialog.Combo(ids::kRepeat)->currentText(), QStringLiteral(" Ja"));
  testsupport::SaveScreenshot(dialog, "work_list_rule_DK.png");

  // Enter in the From field commits it; To follows.
  dialog.GotoDlgCtrl(ids::kDaysFrom);
  dialog.SetDlgItemText(ids::kDaysFrom, QStringLiteral("90"));
  ui::Message enter{};
  enter.message = ui::WM_KEYDOWN;
  enter.wParam = ui::VK_RETURN;
  // Enter commits From; To, at 80, follows From up to 90.
  EXPECT_TRUE(dialog.RoutePreTranslate(enter));
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDaysTo), QStringLiteral("90"));
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_TRUE(dialog.ended());
  // OK writes the rule back to the settings, where a fresh read finds From 90.
  EXPECT_EQ(WorkListRuleSet::FromSettings(files_->settings()).rule(2, 0).DaysFrom(), 90);
}

TEST_F(WorkListDialogsTest, RuleEditorRefusesAWindowWithGaps) {
  WorkListRuleDialog dialog(*files_);
  dialog.SelectRule(2, 1);
  dialog.Create();
  // With no weekday ticked, OK shows the message and keeps the editor open.
  for (int id : ids::kWeekdayBoxes) dialog.CheckDlgButton(id, 0);
  host_.AnswerMessageBox(ui::IDOK);
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_FALSE(dialog.ended());
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].text, QStringLiteral("Der skal mindst være en ugedag"));
}

// The course records of "Behand.dat" that name sow file number `sow`.
int CourseRecordsOf(const std::string& behand, int16_t sow) {
  int n = 0;
  // Course records are 20 bytes after a 12-byte header, each starting with the sow's file number
  // as a little-endian 16-bit value.
  for (size_t at = 12; at + 20 <= behand.size(); at += 20) {
    if (static_cast<int16_t>(static_cast<uint8_t>(behand[at]) | static_cast<uint8_t>(behand[at + 1]) << 8) == sow) ++n;
  }
  return n;
}

int32_t Le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // Little-endian: bytes 01 00 00 00 read as 1.
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(k)]);
  return static_cast<int32_t>(v);
}

TEST_F(WorkListDialogsTest, BulkMedicineRegistersEachSowsTreatmentCourse) {
  // The course registrar installed here is removed at the end, so later tests do not use it.
  InstallWorkListScreens();  // as the program starts: the course registration is installed
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  const std::string behand = FileBytes("Behand.dat");
  std::vector<int> sows;
  for (int i = 0; i < files_->sow_table().size() && sows.size() < 2; ++i) {
    // Sows with no course record yet, so the new records are the only ones that name them.
    if (CourseRecordsOf(behand, files_->sow_table().at(i).file_number()) == 0) sows.push_back(i);
  }
  ASSERT_EQ(sows.size(), 2u);
  for (int i : sows) dialog.list().AddRow(i, -1, 0, "");
  const int64_t events = EventCount();
  const int64_t courses = static_cast<int64_t>(behand.size() - 12) / 20;

  // "Udført ▸ Medicin": Penicillin (three steps) 2,5 for each listed sow.
  AnswerModals({[](QWidget* box) { FillInputBox(box, "1001", "2,5", false); }});
  host_.AnswerMenu(work_list_commands::kMedicine);
  Command(dialog, SowWorkListDialog::kFunctionsMenu);
  watcher_.stop();

  ASSERT_EQ(EventCount(), events + 2);
  const std::string after = FileBytes("Behand.dat");
  ASSERT_EQ(static_cast<int64_t>(after.size() - 12) / 20, courses + 2);
  for (int k = 0; k < 2; ++k) {
    const SowRecord& sow = files_->sow_table().at(sows[static_cast<size_t>(k)]);
    const EventRecord e = EventAt(events + k);
    EXPECT_EQ(e.kind_flags(), kEventMedicine);
    EXPECT_EQ(e.animal(), sow.file_number());
    EXPECT_EQ(e.journal_number(), 1001);
    EXPECT_EQ(e.amount(), 25);
    // Her course goes on: step 2 due in three days, made by that event.
    const size_t at = 12 + static_cast<size_t>(courses + k) * 20;
    const TreatmentCourseRecord course = TreatmentCourseRecord::FromBytes(
        std::span(reinterpret_cast<const uint8_t*>(after.data()) + at, 20));
    EXPECT_EQ(course.animal(), sow.file_number());
    EXPECT_EQ(course.journal_number(), 1001);
    EXPECT_EQ(course.step(), 2);
    EXPECT_EQ(course.due_day(), TodayDayNumber() + 3);
    // The course record holds, at offset 12, the file position of the event that made it.
    EXPECT_EQ(Le32(after, at + 12), events + k);
  }
  EXPECT_EQ(host_.unexpected(), 0);
  SetSowTreatmentRegistrar(nullptr);
}

TEST_F(WorkListDialogsTest, PerPigMedicineAsksEachFarrowedSowsPigsPresetWithHerPiglets) {
  InstallWorkListScreens();
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  const std::string behand = FileBytes("Behand.dat");
  std::vector<int> sows;
  const SowTable& table = files_->sow_table();
  for (int i = 0; i < table.size() && sows.size() < 2; ++i) {
    // Farrowed sows with piglets and no course yet; only these get a box per sow.
    if (table.at(i).status() == kStatusFarrowed && table.at(i).piglets_with_sow() > 0 &&
        CourseRecordsOf(behand, table.at(i).file_number()) == 0) {
      sows.push_back(i);
    }
  }
  ASSERT_EQ(sows.size(), 2u) << "the sample herd has farrowed sows with piglets";
  for (int i : sows) dialog.list().AddRow(i, -1, 0, "");
  const int64_t events = EventCount();

  // Iron per pig, "Grise" ticked: a box per sow, labelled with her number
  // and preset with her piglets; OK keeps them, the second is corrected to 3.
  std::vector<QString> labels, presets;
  // Each box's label and preset are saved before it is filled, so they can be checked against her
  // number and piglets.
  const auto pigs_box = [&](const QString& typed) {
    return [&, typed](QWidget* modal) {
      auto* box = dynamic_cast<InputBoxDialog*>(modal);
      ASSERT_NE(box, nullptr);
      labels.push_back(box->GetDlgItemText(generic_ids::kFirstLabel));
      presets.push_back(box->GetDlgItemText(generic_ids::kFirstEdit));
      FillInputBox(box, typed, QString(), false);
    };
  };
  // The first box ticks "Grise"; the first sow's box keeps its preset and the second's is changed
  // to 3.
  AnswerModals({[](QWidget* box) { FillInputBox(box, "1002", "1,5", true); }, pigs_box(QString()),
                pigs_box(QStringLiteral("3"))});
  host_.AnswerMenu(work_list_commands::kMedicine);
  Command(dialog, SowWorkListDialog::kFunctionsMenu);
  watcher_.stop();

  ASSERT_EQ(presets.size(), 2u);
  ASSERT_EQ(EventCount(), events + 2);
  const int expected_pigs[2] = {table.at(sows[0]).piglets_with_sow(), 3};
  for (int k = 0; k < 2; ++k) {
    const SowRecord& sow = table.at(sows[static_cast<size_t>(k)]);
    EXPECT_EQ(labels[static_cast<size_t>(k)], ScreenText(sow.number()));
    EXPECT_EQ(presets[static_cast<size_t>(k)], QString::number(sow.piglets_with_sow()));
    const EventRecord e = EventAt(events + k);
    EXPECT_EQ(e.pigs(), expected_pigs[k]);
    // 1,5 per pig in tenths: 3 pigs give 45.
    EXPECT_EQ(e.amount(), expected_pigs[k] * 15);
  }
  EXPECT_EQ(host_.unexpected(), 0);
  SetSowTreatmentRegistrar(nullptr);
}

TEST_F(WorkListDialogsTest, SkippedSowsAreToldInTheUsersLanguage) {
  struct Case {
    int language;
    QString text;
  } cases[] = {{0, QStringLiteral("Ulovlig hændelse\nVægt")}, {1, QStringLiteral("Illegal event\nWt")}};
  const std::vector<int> sows = SowsWith(kStatusFarrowed, 1);
  ASSERT_EQ(sows.size(), 1u);
  const SowRecord& sow = files_->sow_table().at(sows[0]);
  // A weight of 9999 times at least 4 piglets does not fit the weight field, so the weaning is
  // refused.
  ASSERT_GE(sow.piglets_with_sow(), 4);  // 9999 x her piglets does not fit the weight field
  for (const Case& c : cases) {
    LanguageIndex = c.language;
    // Questions from the previous language are cleared, so back() is this language's message.
    host_.clear();
    SowWorkListDialog dialog(*files_);
    dialog.Create();
    dialog.list().AddRow(sows[0], -1, 0, "");
    const int64_t events = EventCount();
    AnswerModals({[](QWidget* box) { FillInputBox(box, "9999", "T1", false); }});
    host_.AnswerMessageBox(ui::IDOK);
    host_.AnswerMenu(work_list_commands::kWeaning);
    Command(dialog, SowWorkListDialog::kFunctionsMenu);
    watcher_.stop();
    EXPECT_EQ(EventCount(), events);  // she got no event
    ASSERT_FALSE(host_.questions().empty());
    EXPECT_EQ(host_.questions().back().text, c.text);
    // The message names the skipped sow in its caption.
    EXPECT_EQ(host_.questions().back().caption, ScreenText(sow.number()));
    EXPECT_EQ(host_.unexpected(), 0);
  }
}

TEST_F(WorkListDialogsTest, AnUnknownNumberTypedIntoTheFindListIsRefusedWithAMessage) {
  SowWorkListDialog dialog(*files_);
  // Shown and made active, so the editor and typed keys reach the grid.
  dialog.show();
  dialog.Create();
  QApplication::setActiveWindow(&dialog);
  // "Ret" on the Find list: a new row, its number cell edited at once.
  Command(dialog, SowWorkListDialog::kEditButton);
  // "Ret" opens the new row's number cell for editing from the event loop, so the test waits for
  // the editor.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.list_grid().OpenEditorWidget() != nullptr; }, 5000));
  QTest::keyClicks(dialog.list_grid().OpenEditorWidget(), "999999X");
  host_.AnswerMessageBox(ui::IDOK);
  QTest::keyClick(dialog.list_grid().OpenEditorWidget(), Qt::Key_Return);
  ASSERT_EQ(host_.questions().size(), 1u);
  // The refusal message carries the typed number as its caption.
  EXPECT_EQ(host_.questions()[0].text, QStringLiteral("Soen findes ikke"));
  EXPECT_EQ(host_.questions()[0].caption, QStringLiteral("999999X"));
  // The number stays for correction; a known one is taken.
  ASSERT_NE(dialog.list_grid().OpenEditorWidget(), nullptr);
  const std::string known(files_->sow_table().at(0).number());
  auto* editor = dynamic_cast<QLineEdit*>(dialog.list_grid().OpenEditorWidget());
  ASSERT_NE(editor, nullptr);
  // The editor stays open with the refused number so it can be corrected.
  EXPECT_EQ(editor->text(), QStringLiteral("999999X"));
  editor->clear();
  QTest::keyClicks(editor, QString::fromStdString(known));
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_EQ(dialog.list().rows().size(), 1u);
  EXPECT_EQ(dialog.list().rows()[0].sow_index, 0);
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(WorkListDialogsTest, VelosTypeIsChosenFromTheListOfColours) {
  // A herd with Velos stations: "Transp." opens the Velos overlay.
  const int sows = files_->sow_table().size();
  {
    std::ofstream velos(files_->DataFilePath("Velos.dat"), std::ios::binary);
    // Counts 0, the herd's generation (as Trans.dat holds it).
    std::string header(12, '\0');
    // Bytes 8 to 11 of the header are copied from Trans.dat; the rest of the header and every
    // 56-byte record stay zero.
    std::copy_n(FileBytes("Trans.dat").begin() + 8, 4, header.begin() + 8);
    velos.write(header.data(), static_cast<std::streamsize>(header.size()));
    const std::string records(static_cast<size_t>(sows) * 56, '\0');
    velos.write(records.data(), static_cast<std::streamsize>(records.size()));
  }
  // The file set is reopened so it finds the new Velos.dat and offers the Velos overlay.
  files_.reset();
  files_ = std::make_unique<DataFileSet>(DeviceRoot{temp_.path()}, PosixFileSystem(), prompts_);
  ASSERT_TRUE(files_->OpenDataFiles());
  SowWorkListDialog dialog(*files_);
  dialog.show();
  dialog.Create();
  QApplication::setActiveWindow(&dialog);
  dialog.list().AddRow(0, -1, 0, "");
  host_.AnswerMenu(work_list_commands::kTransponder);
  Command(dialog, SowWorkListDialog::kFunctionsMenu);
  ASSERT_TRUE(dialog.overlay().is_open());
  ASSERT_EQ(dialog.overlay().kind(), kOverlayVelos);
  grid::CGridCtrl& overlay = dialog.overlay_grid();
  constexpr int kTypeRow = 6;
  // The type row's value cell in column 2 is a combo cell.
  ASSERT_NE(dynamic_cast<grid::CGridCellCombo*>(overlay.GetCell(kTypeRow, 2)), nullptr);

  // A tap on the value cell drops down its list: the second colour is picked.
  overlay.setFocus();
  grid::GridRect cell;
  ASSERT_TRUE(overlay.GetCellBounds(kTypeRow, 2, &cell));
  // The cell bounds exclude the grid edge, so the edge is added to hit the centre of the cell.
  const QPoint centre((cell.left + cell.right) / 2 + grid::kGridEdge, (cell.top + cell.bottom) / 2 + grid::kGridEdge);
  for (int tap = 0; tap < 2 && overlay.OpenEditorWidget() == nullptr; ++tap) {
    QTest::mouseClick(&overlay, Qt::LeftButton, {}, centre);  // the first tap may only focus the cell
    QTest::qWait(20);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return overlay.OpenEditorWidget() != nullptr; }, 5000));
  auto* list = dynamic_cast<grid::CellComboList*>(overlay.OpenEditorWidget());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->itemText(1), QString::fromStdString(files_->VelosColours()[1]));
  QTest::keyClick(list->view(), Qt::Key_Down);
  QTest::keyClick(list->view(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return overlay.OpenEditorWidget() == nullptr; }, 5000));
  // Overlay rows are numbered without the grid's header row, so grid row 6 is overlay row 5.
  EXPECT_TRUE(dialog.overlay().ticked(kTypeRow - 1));

  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);  // OK applies the overlay
  EXPECT_FALSE(dialog.overlay().is_open());
  const std::string stored = FileBytes("Velos.dat");
  const size_t at = 12 + static_cast<size_t>(files_->sow_table().at(0).file_number() - 1) * 56;
  // The second colour, index 1, sits at byte 13 of her Velos record, with bit 0x40 set in its
  // 32-bit change word.
  EXPECT_EQ(static_cast<uint8_t>(stored[at + 13]), 1);  // "Blue"
  EXPECT_EQ(Le32(stored, at) & 0x40, 0x40);
}

TEST_F(WorkListDialogsTest, TheSampleHerdsSowsKeepTheirStatusWhenTheirCardOpens) {
  // What the card does on opening: her events are read and her status
  // derived, and a record that differs is written back.
  const std::string before = FileBytes("Soer.dat");
  SowCardModel card(*files_);
  int with_events = 0;
  for (int i = 0; i < files_->sow_table().size(); ++i) {
    card.set_sow_index(i);
    // Loading a sow's events and deriving her cycle is what the card does on opening; a changed
    // status would rewrite her record.
    ASSERT_TRUE(card.LoadEvents(true).ok());
    ASSERT_TRUE(card.DeriveCycle(3, nullptr).ok());
    if (!card.lists().main.empty()) ++with_events;
  }
  // More than half the sows have events, so the unchanged Soer.dat shows that the derivation ran
  // on real data.
  EXPECT_GT(with_events, files_->sow_table().size() / 2);
  EXPECT_EQ(FileBytes("Soer.dat"), before);
}

}  // namespace
}  // namespace veltrano::trugo
