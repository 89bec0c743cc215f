// The sow card and the unknown-transponder dialog on a sample herd, driven
// as a user would: a typed sow number, a tag from the reader, each answer of
// the unknown-transponder dialog, the main menu's sow icon. Pictures of both
// screens go to the test output folder. The list and station pages: what the
// page grid shows, registering a treatment at once, a picture of the medicine
// page.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "handheld/datastore/animal_id.h"
#include "handheld/datastore/day_number.h"
#include "handheld/devices/iso_reader_test_rig.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/grid/GridText.h"
#include "handheld/resources/dialogs/sow_card_ids.h"
#include "handheld/resources/texts/language.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/handheld_app.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_dialog.h"
#include "handheld/shell/main_menu_model.h"
#include "handheld/shell/sample_herd_fixture.h"
#include "handheld/shell/ui_prompts.h"
#include "handheld/sowcard/no_transponder_dialog.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "handheld/sowcard/sow_card_runner.h"
#include "platform/ui/virtual_keys.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

namespace fs = std::filesystem;
namespace ids = sow_card_ids;
using testing::ReaderRig;

class SowCardDialogTest : public SampleHerdFixture {
 protected:
  void SetUp() override {
    SampleHerdFixture::SetUp();
    files_ = std::make_unique<DataFileSet>(DeviceRoot{temp_.path()}, PosixFileSystem(), prompts_);
    ASSERT_TRUE(files_->OpenDataFiles());
    InstallProcessDataFileSet(files_.get());
    CardSowIndex = -1;
    CardOpenMode = 0;
    PenScreenPen = 0;
    PenScreenMode = 0;
  }
  void TearDown() override {
    theIsoReader = nullptr;
    InstallProcessDataFileSet(nullptr);
    LanguageIndex = saved_language_;
  }

  SowTable& sows() { return files_->sow_table(); }

  // The sow with the most main events: the richest cycle grid.
  int SowWithHistory() {
    SowCardModel model(*files_);
    int best = 0;
    int most = -1;
    for (int i = 0; i < sows().size(); ++i) {
      model.set_sow_index(i);
      EXPECT_TRUE(model.LoadEvents(true).ok());
      if (model.lists().main.count() > most) {
        most = model.lists().main.count();
        best = i;
      }
    }
    return best;
  }

  // A new sow "4711" with two litters behind her, the second still nursing:
  // mated, farrowed 12 (+1 fostered), weaned 4 then 6, mated, farrowed 14.
  int SowWithKnownHistory() {
    const int index = sows().FindSowIndex("4711");
    EXPECT_FALSE(sows().SowFound());
    EXPECT_TRUE(CreateNewSow(*files_, index, "4711", "12").ok());
    SowCardModel model(*files_);
    model.set_sow_index(index);
    EXPECT_TRUE(model.LoadEvents(true).ok());
    const int today = TodayDayNumber();
    struct Step {
      int kind;
      int days_ago;
      std::function<void(EventRecord&)> fill;
    };
    const Step steps[] = {
        {kEventMating, 320, [](EventRecord& e) { e.set_boar(0, "D117"); e.set_kind_flags(static_cast<int8_t>(e.kind_flags() | kEventKindFlag)); }},
        {kEventFarrowing, 205, [](EventRecord& e) { e.set_born_alive(12); e.set_stillborn(1); e.set_fostered(1); }},
        {kEventWeaning, 180, [](EventRecord& e) { e.set_weaned(4); e.set_weight(280); e.set_kind_flags(static_cast<int8_t>(e.kind_flags() | kEventKindFlag)); }},
        {kEventWeaning, 177, [](EventRecord& e) { e.set_weaned(6); e.set_weight(420); e.set_to_pen("31"); }},
        {kEventMating, 170, [](EventRecord& e) { e.set_boar(0, "Y402"); e.set_boar(1, "Y405"); }},
        {kEventFarrowing, 55, [](EventRecord& e) { e.set_born_alive(14); e.set_stillborn(2); }},
    };
    for (const Step& step : steps) {
      EXPECT_TRUE(model.AppendEvent(step.kind, static_cast<int16_t>(today - step.days_ago), 0).ok());
      const int row = model.lists().main.count() - 1;
      step.fill(model.lists().main.rows[static_cast<size_t>(row)]);
      EXPECT_TRUE(model.RewriteEvent(step.kind, row).ok());
    }
    return index;
  }

  // Types `text` into a field of `dialog` and presses Enter in it.
  static void TypeAndEnter(ui::Dialog& dialog, int id, const QString& text) {
    QLineEdit* edit = dialog.Edit(id);
    ASSERT_NE(edit, nullptr);
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  // Runs `act` on the unknown-transponder dialog as soon as it is open.
  void WhenUnknownTagDialogOpens(std::function<void(NoTransponderDialog&)> act) {
    QObject::connect(&watcher_, &QTimer::timeout, [this, act] {
      auto* dialog = dynamic_cast<NoTransponderDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || handled_) return;
      handled_ = true;
      act(*dialog);
    });
    watcher_.start(20);
  }

  // A reader whose last tag is `number`; the card reads it on WM_READER_TAG.
  std::unique_ptr<ReaderRig> ReaderWithTag(int32_t number) {
    auto rig = testing::AllflexRigWithTag(number);
    EXPECT_EQ(rig->reader->tag_number(), number);
    theIsoReader = rig->reader.get();
    return rig;
  }

  // The card's text of a cycle-grid cell.
  static std::string Cell(SowCardDialog& card, int row, int col) { return card.event_grid().GetCellText(row, col); }

  UiPrompts prompts_;
  std::unique_ptr<DataFileSet> files_;
  QTimer watcher_;
  bool handled_ = false;
  int saved_language_ = LanguageIndex;
};

TEST_F(SowCardDialogTest, TypedNumberShowsTheSowWithHerCycleGridAndStatistics) {
  const int index = SowWithHistory();
  const std::string number(sows().at(index).number());
  SowCardDialog card(*files_);
  card.Create();
  EXPECT_EQ(card.sow_index(), -1);
  EXPECT_EQ(card.page(), kPageOverview);
  EXPECT_EQ(card.command_bar()->button(0).text, QString::fromStdString(TableTextUtf8(4, 0)));

  // Blanks around the number do not matter.
  TypeAndEnter(card, ids::kSowNumber, QString::fromStdString(" " + number + " "));
  ASSERT_EQ(card.sow_index(), index);
  EXPECT_EQ(card.GetDlgItemText(ids::kSowNumber), QString::fromStdString(number));
  EXPECT_EQ(card.GetDlgItemText(ids::kPen), grid::ToDisplayText(sows().at(index).current_pen()));

  // One grid row per cycle below the heads, as the derivation laid it out.
  CycleGridLayout layout;
  ASSERT_TRUE(card.model().DeriveCycle(kPageOverview, &layout).ok());
  EXPECT_EQ(card.event_grid().GetRowCount(), layout.rows);
  EXPECT_EQ(card.event_grid().GetColumnCount(), cycle_col::kCount);
  EXPECT_EQ(Cell(card, 0, cycle_col::kMated), TableText(7, 1));
  for (const CycleCell& cell : layout.cells) {
    if (cell.kind == CycleCellKind::kCheck) continue;
    EXPECT_EQ(Cell(card, cell.row, cell.column), cell.text) << cell.row << "," << cell.column;
    EXPECT_EQ(card.event_grid().GetCellData(cell.row, cell.column), cell.item);
  }
  const StatisticsTexts stats = FormatStatistics(card.model().cycle().statistics);
  EXPECT_EQ(card.stats_grid().GetCellText(0, 3), stats[0][1]);
  EXPECT_EQ(card.stats_grid().GetCellText(1, 1), stats[1][0]);
  EXPECT_EQ(card.stats_grid().GetCellText(0, 0), TableText(5, 0));

  // Down steps to the next sow; clearing the number shows none.
  QTest::keyClick(card.Edit(ids::kSowNumber), Qt::Key_Down);
  EXPECT_EQ(card.sow_index(), std::min(index + 1, sows().size() - 1));
  TypeAndEnter(card, ids::kSowNumber, QString());
  EXPECT_EQ(card.sow_index(), -1);
  EXPECT_EQ(card.GetDlgItemText(ids::kPen), QString());
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(SowCardDialogTest, UnknownNumberCreatesTheSowOnlyWhenConfirmed) {
  const int before = sows().size();
  SowCardDialog card(*files_);
  card.Create();
  host_.AnswerMessageBox(ui::IDCANCEL);
  TypeAndEnter(card, ids::kSowNumber, QStringLiteral("99999"));
  EXPECT_EQ(sows().size(), before);
  EXPECT_EQ(card.sow_index(), -1);
  EXPECT_EQ(card.GetDlgItemText(ids::kSowNumber), QString());

  // With pen order on, the typed pen is the new sow's entry pen, and the
  // pen order holds her.
  card.CheckDlgButton(ids::kPenOrder, 1);
  card.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kPenOrder, ui::BN_CLICKED), 0);
  ASSERT_TRUE(card.pen_order_mode());
  card.SetDlgItemText(ids::kPen, QStringLiteral("77"));
  host_.AnswerMessageBox(ui::IDOK);
  TypeAndEnter(card, ids::kSowNumber, QStringLiteral("99999"));
  ASSERT_EQ(sows().size(), before + 1);
  ASSERT_GE(card.sow_index(), 0);
  EXPECT_EQ(sows().at(card.sow_index()).number(), "99999");
  EXPECT_EQ(sows().at(card.sow_index()).entry_pen(), "77");
  EXPECT_EQ(card.pen_order().count(), before + 1);
  EXPECT_EQ(card.pen_order().at(card.pen_order().position()).index, card.sow_index());
  ASSERT_EQ(host_.questions().size(), 2u);
  EXPECT_EQ(host_.questions()[1].caption.toStdString(), TableTextUtf8(3, 3));
}

TEST_F(SowCardDialogTest, TagOpensTheSowThatCarriesIt) {
  int index = -1;
  for (int i = 0; i < sows().size() && index < 0; ++i) {
    if (sows().at(i).transponder() > 0) index = i;
  }
  ASSERT_GE(index, 0);
  auto rig = ReaderWithTag(sows().at(index).transponder());
  SowCardDialog card(*files_);
  card.Create();
  EXPECT_TRUE(card.reader_in_use());
  card.SendMessage(ui::WM_READER_TAG, 0, 0);
  EXPECT_EQ(card.sow_index(), index);
  EXPECT_EQ(card.GetDlgItemText(ids::kSowNumber), grid::ToDisplayText(sows().at(index).number()));
  EXPECT_EQ(host_.unexpected(), 0);
}

// An unknown tag through each way out of the unknown-transponder dialog.
TEST_F(SowCardDialogTest, UnknownTagThroughEachAnswer) {
  constexpr int32_t kUnknown = 987654;
  ASSERT_LT(FindSowByTag(sows(), false, kUnknown, {}), 0);
  ASSERT_LT(FindSowByTag(sows(), false, kUnknown + 1, {}), 0);
  const std::string first(sows().at(0).number());
  struct Case {
    const char* name;
    std::function<void(NoTransponderDialog&)> act;
    int32_t tag;
    int shown;            // the sow shown afterwards: -1 none, -2 the new sow
    int32_t first_tag;    // sow 0's tag afterwards
  };
  const int32_t first_before = sows().at(0).transponder();
  const Case cases[] = {
      {"escape", [](NoTransponderDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, kUnknown, -1,
       first_before},
      {"ok without a number", [](NoTransponderDialog& d) { d.SendMessage(ui::WM_COMMAND, ui::IDOK, 0); },
       kUnknown, -1, first_before},
      {"existing sow",
       [&first](NoTransponderDialog& d) {
         TypeAndEnter(d, ids::kNtNumber, QString::fromStdString(first));
         EXPECT_TRUE(d.IsControlVisible(ids::kNtApply));
         EXPECT_EQ(d.GetDlgItemText(ids::kNtApply).toStdString(), TableTextUtf8(1, 27));
         d.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kNtApply, ui::BN_CLICKED), 0);
       },
       kUnknown, 0, kUnknown},
      {"new sow",
       [](NoTransponderDialog& d) {
         TypeAndEnter(d, ids::kNtNumber, QStringLiteral("88888"));
         EXPECT_EQ(d.GetDlgItemText(ids::kNtApply).toStdString(), TableTextUtf8(1, 28));
         d.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kNtApply, ui::BN_CLICKED), 0);
       },
       kUnknown + 1, -2, kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    handled_ = false;
    watcher_.disconnect();
    auto rig = ReaderWithTag(c.tag);
    const int count = sows().size();
    SowCardDialog card(*files_);
    card.Create();
    WhenUnknownTagDialogOpens(c.act);
    card.SendMessage(ui::WM_READER_TAG, 0, 0);
    watcher_.stop();
    EXPECT_TRUE(handled_);
    if (c.shown == -2) {
      ASSERT_EQ(sows().size(), count + 1);
      ASSERT_GE(card.sow_index(), 0);
      EXPECT_EQ(sows().at(card.sow_index()).number(), "88888");
      EXPECT_EQ(sows().at(card.sow_index()).transponder(), c.tag);
    } else {
      EXPECT_EQ(sows().size(), count);
      EXPECT_EQ(card.sow_index(), c.shown);
    }
    EXPECT_EQ(sows().at(0).transponder(), c.first_tag);
  }
  // The tag given on the handheld is in the sow file, not only in memory.
  DataFileSet reopened(DeviceRoot{temp_.path()}, PosixFileSystem(), prompts_);
  ASSERT_TRUE(reopened.OpenDataFiles());
  EXPECT_EQ(FindSowByTag(reopened.sow_table(), false, kUnknown, {}), 0);
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(SowCardDialogTest, OpeningModesAndTheHandOverAfterwards) {
  struct Case {
    int sow;
    int mode;
    int page;
    int mode_after;
    bool number_enabled;
  };
  const Case cases[] = {
      {0, -3, kPageOverview, kCardOpenLocked, false},
      {0, 0, kPageOverview, 0, true},
      {0, 7, kPageMedicine, 7, false},
      {0, 12, kPageStation, 12, false},  // beyond the pages: the last one
      {-1, kCardOpenAwaitMedicine, kPageMedicine, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CardSowIndex = c.sow;
    CardOpenMode = c.mode;
    SowCardDialog card(*files_);
    EXPECT_EQ(CardOpenMode, c.mode_after);
    card.Create();
    EXPECT_EQ(card.page(), c.page);
    EXPECT_EQ(card.sow_index(), c.sow);
    EXPECT_EQ(card.GetDlgItem(ids::kSowNumber)->isEnabled(), c.number_enabled);
    card.EndDialog(ui::IDOK);
  }

  // Through the runner: the card's mode and a pen screen's pen stay behind.
  InstallSowCard();
  bool seen = false;
  QObject::connect(&watcher_, &QTimer::timeout, [&seen] {
    if (auto* card = dynamic_cast<SowCardDialog*>(QApplication::activeModalWidget())) {
      seen = true;
      PenScreenPen = 12;  // as a pen screen opened from the card leaves it
      card->close();
    }
  });
  watcher_.start(20);
  CardSowIndex = 0;
  CardOpenMode = -3;
  PenScreenPen = 0;
  SowCardEnd end;
  EXPECT_TRUE(RunSowCard(nullptr, &end));
  EXPECT_TRUE(seen);
  EXPECT_EQ(end.result, ui::IDCANCEL);  // closed, not confirmed
  EXPECT_EQ(end.mode_left, kCardOpenLocked);  // it ran on a sow
  EXPECT_EQ(CardOpenMode, 0);
  EXPECT_EQ(PenScreenPen, 0);
  SetSowCardRunner(nullptr);
}

TEST_F(SowCardDialogTest, MainMenuSowIconOpensTheCardWithoutASow) {
  HandheldApp app(HandheldOptions{temp_.path()});
  ASSERT_TRUE(app.StartUp());
  MainMenuDialog menu(app.files());
  menu.Create();
  InstallSowCard();
  int opened_on = -2;
  int page = -2;
  QObject::connect(&watcher_, &QTimer::timeout, [&] {
    if (auto* card = dynamic_cast<SowCardDialog*>(QApplication::activeModalWidget())) {
      opened_on = card->sow_index();
      page = card->page();
      card->close();
    }
  });
  watcher_.start(20);
  CardSowIndex = 5;
  menu.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(menu_ids::kSowsIcon, ui::STN_CLICKED), 0);
  EXPECT_EQ(opened_on, -1);
  EXPECT_EQ(page, kPageOverview);
  SetSowCardRunner(nullptr);
}

TEST_F(SowCardDialogTest, PageMenuKeysAndPenOrderStepping) {
  const int index = SowWithHistory();
  CardSowIndex = index;
  SowCardDialog card(*files_);
  card.Create();

  // '#' opens the page menu; the farrowing page is chosen. The sample herd
  // has a visits file, so the station page is offered as "Besøg".
  host_.AnswerMenu(kPageFarrowing + 1);
  QApplication::setActiveWindow(&card);
  card.event_grid().setFocus();
  QTest::keyClick(&card.event_grid(), Qt::Key_NumberSign);
  QTest::qWait(10);
  ASSERT_EQ(card.page(), kPageFarrowing);
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].menu_ids.size(), 8u);
  EXPECT_EQ(host_.questions()[0].menu_texts.back().toStdString(), TableTextUtf8(4, 10));
  EXPECT_EQ(card.command_bar()->button(0).text.toStdString(), TableTextUtf8(4, 3));
  EXPECT_EQ(card.event_grid().GetColumnWidth(cycle_col::kBoar1), 0);
  EXPECT_GT(card.event_grid().GetColumnWidth(cycle_col::kSat), 0);

  // A digit in the open menu moves on to that button's menu: the delete
  // button's, whose command is then posted.
  host_.AnswerMenuChar('2');
  host_.AnswerMenu(0);
  card.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kCmdPageMenu, 0), 0);
  ASSERT_EQ(host_.questions().size(), 3u);
  EXPECT_EQ(host_.questions()[2].menu_ids, std::vector<int>{ids::kCmdDelete});

  // Enter and Escape in the page grid neither confirm nor cancel the card.
  QTest::keyClick(&card.event_grid(), Qt::Key_Escape);
  QTest::keyClick(&card.event_grid(), Qt::Key_Return);
  EXPECT_FALSE(card.ended());

  // Pen order: the list holds every sow; stepping wraps from the last entry
  // to the first, and a step into another pen shows "Sti ændret".
  card.CheckDlgButton(ids::kPenOrder, 1);
  card.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kPenOrder, ui::BN_CLICKED), 0);
  ASSERT_EQ(card.pen_order().count(), sows().size());
  const int last = card.pen_order().count() - 1;
  while (card.pen_order().position() != last) card.StepSow(true, false);
  card.StepSow(true, false);
  EXPECT_EQ(card.pen_order().position(), 0);
  EXPECT_EQ(card.sow_index(), card.pen_order().at(0).index);
  const bool pens_differ = card.pen_order().at(last).pen != card.pen_order().at(0).pen;
  EXPECT_EQ(card.IsControlVisible(ids::kPenChanged), pens_differ);
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(SowCardDialogTest, DeleteCancelsACardOpenedForASowJustCreated) {
  const int index = SowWithHistory();
  const int64_t added = files_->header(DataFileId::kHaen).added_count;
  CardSowIndex = index;
  CardOpenMode = 1;
  CardCancelOnDelete = 1;
  SowCardDialog card(*files_);
  card.Create();
  card.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kCmdDelete, 0), 0);
  CardCancelOnDelete = 0;
  EXPECT_TRUE(card.ended());
  EXPECT_EQ(card.dialog_result(), ui::IDCANCEL);
  EXPECT_TRUE(host_.questions().empty());  // nothing offered for deleting
  EXPECT_EQ(files_->header(DataFileId::kHaen).added_count, added);
}

TEST_F(SowCardDialogTest, EditRemovalWithoutASowDoesNothing) {
  const int64_t events = files_->header(DataFileId::kHaen).base_count;
  SowCardDialog card(*files_);
  card.Create();
  card.EditRemoval();
  card.EditMasterData();
  EXPECT_EQ(card.model().lists().main.count(), 0);
  EXPECT_EQ(files_->header(DataFileId::kHaen).base_count, events);
  EXPECT_EQ(card.edit_kind(), 0);
}

TEST_F(SowCardDialogTest, PictureOfTheCardAndTheUnknownTagDialog) {
  const int index = SowWithKnownHistory();
  for (int language : {0, 1}) {
    LanguageIndex = language;
    const std::string code(LanguageCode(language));
    CardSowIndex = index;
    CardOpenMode = -kPageOverview;
    SowCardDialog card(*files_);
    card.Create();
    // Two cycles and the new-event row; nursing 14 piglets.
    EXPECT_EQ(card.event_grid().GetRowCount(), 4);
    EXPECT_EQ(card.model().status(), kStatusFarrowed);
    EXPECT_EQ(card.model().cycle().piglets, 14);
    EXPECT_EQ(card.event_grid().GetCellText(1, cycle_col::kBornAlive), "12");
    EXPECT_EQ(card.stats_grid().GetCellText(0, 3), "2");
    EXPECT_TRUE(card.grab().save(QString::fromStdString((testsupport::TestOutputDir() / ("sow_card_" + code + ".png")).string())));
    card.EndDialog(ui::IDOK);

    ReadTag tag;
    tag.number = 987654;
    tag.text = FormatAnimalId(tag.number);
    NoTransponderDialog dialog(*files_, tag);
    dialog.Create();
    TypeAndEnter(dialog, ids::kNtNumber, QStringLiteral("4711"));
    EXPECT_TRUE(dialog.IsControlVisible(ids::kNtApply));
    EXPECT_TRUE(dialog.grab().save(QString::fromStdString((testsupport::TestOutputDir() / ("no_transponder_" + code + ".png")).string())));
    dialog.EndDialog(ui::IDOK);
  }
}

// The sow (not removed) with the most medicine rows.
int SowWithMedicine(DataFileSet& files) {
  SowCardModel model(files);
  int best = 0, most = -1;
  for (int i = 0; i < files.sow_table().size(); ++i) {
    model.set_sow_index(i);
    EXPECT_TRUE(model.LoadEvents(true).ok());
    if (model.status() != kStatusRemoved && model.lists().medicine.count() > most) {
      most = model.lists().medicine.count();
      best = i;
    }
  }
  return best;
}

TEST_F(SowCardDialogTest, TheMedicinePageListsTheTreatmentsAndARowForANewOne) {
  CardSowIndex = SowWithMedicine(*files_);
  CardOpenMode = -kPageMedicine;
  SowCardDialog card(*files_);
  card.Create();
  const EventRowList& medicine = card.model().lists().medicine;
  ASSERT_GT(medicine.count(), 0);
  grid::CGridCtrl& grid = card.event_grid();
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

TEST_F(SowCardDialogTest, OpeningForATreatmentRegistersItAtOnce) {
  const int index = SowWithMedicine(*files_);
  SowCardModel before(*files_);
  before.set_sow_index(index);
  ASSERT_TRUE(before.LoadEvents(true).ok());
  CardSowIndex = index;
  CardOpenMode = kEventMedicine;
  SowCardDialog card(*files_);
  card.Create();
  QApplication::processEvents();
  const EventRowList& medicine = card.model().lists().medicine;
  ASSERT_EQ(medicine.count(), before.lists().medicine.count() + 1);
  EXPECT_EQ(medicine.rows.back().day(), TodayDayNumber());
  EXPECT_EQ(card.page(), kPageMedicine);
  EXPECT_EQ(card.event_grid().GetCellText(medicine.count(), 1),
            FormatDayNumber(TodayDayNumber(), files_->settings().HerdDayBase).view());
  card.EndDialog(ui::IDOK);
}

TEST_F(SowCardDialogTest, TheStationPageListsTheVisitsAndTheWorkPageAnEntryRow) {
  CardSowIndex = SowWithMedicine(*files_);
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

TEST_F(SowCardDialogTest, PictureOfTheMedicinePage) {
  const int index = SowWithMedicine(*files_);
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
