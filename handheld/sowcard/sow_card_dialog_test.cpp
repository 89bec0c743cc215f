// The sow card and the unknown-transponder dialog on a sample herd, driven
// as a user would: a typed sow number, a tag from the reader, each answer of
// the unknown-transponder dialog, the main menu's sow icon. Pictures of both
// screens go to the test output folder. The list and station pages: what the
// page grid shows, registering a treatment at once, a picture of the medicine
// page. The feeding rows of every feeding system: what they show, typing and
// clicking into them, with the records read back from their files.
#include "handheld/sowcard/testing/sow_card_window_fixture.h"

namespace veltrano::trugo {
namespace {

using namespace card_test;

// Types a sow number the way a user would, then checks that the page grid matches the cycle layout
// the model derives on its own, that the statistics grid is filled, and that Down and an empty
// number move the card to the next sow and to no sow.
TEST_F(SowCardDialogTest, TypedNumberShowsTheSowWithHerCycleGridAndStatistics) {
  const int index = SowWithHistory();
  const std::string number(sows().at(index).number());
  SowCardDialog card(*files_);
  card.Create();
  // Created without a chosen sow, the card starts empty on the overview page. The page button's
  // text follows the page: here table 4 entry 0, and on the farrowing page table 4 entry 3 (see
  // the page-menu test).
  EXPECT_EQ(card.sow_index(), -1);
  EXPECT_EQ(card.page(), kPageOverview);
  EXPECT_EQ(card.command_bar()->button(0).text, QString::fromStdString(TableTextUtf8(4, 0)));

  // Blanks around the number do not matter.
  TypeAndEnter(card, ids::kSowNumber, QString::fromStdString(" " + number + " "));
  // ASSERT rather than EXPECT: every later line indexes the herd by this sow, so a missed lookup
  // would only produce noise.
  ASSERT_EQ(card.sow_index(), index);
  EXPECT_EQ(card.GetDlgItemText(ids::kSowNumber), QString::fromStdString(number));
  // The pen field is filled from the sow's current pen through the grid's display conversion, so
  // the test compares against that conversion and not the raw stored text.
  EXPECT_EQ(card.GetDlgItemText(ids::kPen), grid::ToDisplayText(sows().at(index).current_pen()));

  // One grid row per cycle below the heads, as the derivation laid it out.
  CycleGridLayout layout;
  // The test derives the overview layout from the model itself. The grid must then match it in row
  // count, column count and every cell, so a change to the derivation that is not drawn shows up
  // here.
  ASSERT_TRUE(card.model().DeriveCycle(kPageOverview, &layout).ok());
  EXPECT_EQ(card.event_grid().GetRowCount(), layout.rows);
  EXPECT_EQ(card.event_grid().GetColumnCount(), cycle_col::kCount);
  // Row 0 is the heading row; its "mated" column carries table 7 entry 1.
  EXPECT_EQ(Cell(card, 0, cycle_col::kMated), TableText(7, 1));
  for (const CycleCell& cell : layout.cells) {
    // Check cells are skipped because their content is a check state, not text, so they cannot be
    // compared with `cell.text`.
    if (cell.kind == CycleCellKind::kCheck) continue;
    EXPECT_EQ(Cell(card, cell.row, cell.column), cell.text) << cell.row << "," << cell.column;
    // The cell data must equal the layout's item, so a cell carries both its text and the number
    // of the entry it belongs to.
    EXPECT_EQ(card.event_grid().GetCellData(cell.row, cell.column), cell.item);
  }
  // The statistics grid is not laid out like the formatted table: cell (0,3) holds stats[0][1],
  // cell (1,1) holds stats[1][0], and cell (0,0) is a heading from table 5 entry 0.
  const StatisticsTexts stats = FormatStatistics(card.model().cycle().statistics);
  EXPECT_EQ(card.stats_grid().GetCellText(0, 3), stats[0][1]);
  EXPECT_EQ(card.stats_grid().GetCellText(1, 1), stats[1][0]);
  EXPECT_EQ(card.stats_grid().GetCellText(0, 0), TableText(5, 0));

  // Down steps to the next sow; clearing the number shows none.
  QTest::keyClick(card.Edit(ids::kSowNumber), Qt::Key_Down);
  // Without pen order, Down moves one sow forward and stops at the last one. std::min expects
  // index + 1, or the same sow when she is last.
  EXPECT_EQ(card.sow_index(), std::min(index + 1, sows().size() - 1));
  // Committing an empty number unloads the sow: the index goes back to -1 and the pen field is
  // emptied too.
  TypeAndEnter(card, ids::kSowNumber, QString());
  EXPECT_EQ(card.sow_index(), -1);
  EXPECT_EQ(card.GetDlgItemText(ids::kPen), QString());
  // The fixture's host counts prompts that the test had not prepared an answer for; zero means the
  // whole sequence ran without an unplanned question.
  EXPECT_EQ(host_.unexpected(), 0);
}

// An unknown sow number asks before creating her. Cancel leaves the herd as it was, and OK adds
// exactly one sow. With pen order on, the typed pen becomes her entry pen and she is placed in the
// order.
TEST_F(SowCardDialogTest, UnknownNumberCreatesTheSowOnlyWhenConfirmed) {
  const int before = sows().size();
  SowCardDialog card(*files_);
  card.Create();
  // The answer is queued before typing, because the question comes up inside TypeAndEnter.
  host_.AnswerMessageBox(ui::IDCANCEL);
  TypeAndEnter(card, ids::kSowNumber, QStringLiteral("99999"));
  EXPECT_EQ(sows().size(), before);
  EXPECT_EQ(card.sow_index(), -1);
  // After the cancelled creation the number field is emptied, not left with the refused "99999".
  EXPECT_EQ(card.GetDlgItemText(ids::kSowNumber), QString());

  // With pen order on, the typed pen is the new sow's entry pen, and the
  // pen order holds her.
  card.CheckDlgButton(ids::kPenOrder, 1);
  // Checking the box alone changes nothing in the card; pen order mode is switched by the
  // BN_CLICKED command that follows, so both steps are sent.
  card.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kPenOrder, ui::BN_CLICKED), 0);
  ASSERT_TRUE(card.pen_order_mode());
  // The pen is typed before the number, because the pen field's text at the moment of creation
  // becomes the new sow's entry pen.
  card.SetDlgItemText(ids::kPen, QStringLiteral("77"));
  host_.AnswerMessageBox(ui::IDOK);
  TypeAndEnter(card, ids::kSowNumber, QStringLiteral("99999"));
  ASSERT_EQ(sows().size(), before + 1);
  ASSERT_GE(card.sow_index(), 0);
  EXPECT_EQ(sows().at(card.sow_index()).number(), "99999");
  EXPECT_EQ(sows().at(card.sow_index()).entry_pen(), "77");
  // The pen order grows by one: before + 1 entries, that is every sow including the new one, and
  // its current position points at her.
  EXPECT_EQ(card.pen_order().count(), before + 1);
  EXPECT_EQ(card.pen_order().at(card.pen_order().position()).index, card.sow_index());
  // Two questions in all: the cancelled creation and the confirmed one. The second carries table 3
  // entry 3 as its caption.
  ASSERT_EQ(host_.questions().size(), 2u);
  EXPECT_EQ(host_.questions()[1].caption.toStdString(), TableTextUtf8(3, 3));
}

// Picks the first sow with a positive transponder, makes the reader deliver that tag, and expects
// WM_READER_TAG to load her and show her number.
TEST_F(SowCardDialogTest, TagOpensTheSowThatCarriesIt) {
  int index = -1;
  for (int i = 0; i < sows().size() && index < 0; ++i) {
    if (sows().at(i).transponder() > 0) index = i;
  }
  ASSERT_GE(index, 0);
  // The rig must stay alive for the whole test. It provides the reader the card attaches to in
  // Create, which is why reader_in_use() is already true on the next lines.
  auto rig = ReaderWithTag(sows().at(index).transponder());
  SowCardDialog card(*files_);
  card.Create();
  EXPECT_TRUE(card.reader_in_use());
  // WM_READER_TAG makes the card fetch the tag from the reader and look it up. Sending it
  // synchronously means the sow is loaded when SendMessage returns.
  card.SendMessage(ui::WM_READER_TAG, 0, 0);
  EXPECT_EQ(card.sow_index(), index);
  EXPECT_EQ(card.GetDlgItemText(ids::kSowNumber), grid::ToDisplayText(sows().at(index).number()));
  EXPECT_EQ(host_.unexpected(), 0);
}

// An unknown tag through each way out of the unknown-transponder dialog.
TEST_F(SowCardDialogTest, UnknownTagThroughEachAnswer) {
  // Two numbers are checked as unknown. The "existing sow" case gives kUnknown to sow 0, so the
  // "new sow" case afterwards needs kUnknown + 1 to be unknown again.
  constexpr int32_t kUnknown = 987654;
  ASSERT_LT(FindSowByTag(sows(), false, kUnknown, {}), 0);
  ASSERT_LT(FindSowByTag(sows(), false, kUnknown + 1, {}), 0);
  const std::string first(sows().at(0).number());
  // One entry per way out of the unknown-transponder dialog: what the dialog is sent, the tag
  // read, the sow expected afterwards and sow 0's tag afterwards.
  struct Case {
    const char* name;
    std::function<void(NoTransponderDialog&)> act;
    int32_t tag;
    int shown;            // the sow shown afterwards: -1 none, -2 the new sow
    int32_t first_tag;    // sow 0's tag afterwards
  };
  // Sow 0's tag before any case. Escape and OK without a number must leave it untouched; from the
  // third case on it is kUnknown.
  const int32_t first_before = sows().at(0).transponder();
  const Case cases[] = {
      {"escape", [](NoTransponderDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, kUnknown, -1,
       first_before},
      {"ok without a number", [](NoTransponderDialog& d) { d.SendMessage(ui::WM_COMMAND, ui::IDOK, 0); },
       kUnknown, -1, first_before},
      {"existing sow",
       [&first](NoTransponderDialog& d) {
         // Typing a number that exists shows the apply button with table 1 entry 27. For a new
         // number it shows table 1 entry 28. The button then confirms the choice.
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
  // Trace of the cases: escape gives -1 with an unchanged tag; OK without a number gives -1; the
  // existing sow gives index 0, which then carries kUnknown; the new sow "88888" carries kUnknown
  // + 1, while sow 0 still carries kUnknown.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // handled_ and the watcher are reset for each case, so an action registered for one case
    // cannot run, or count, in the next one.
    handled_ = false;
    watcher_.disconnect();
    // A fresh rig and a fresh card for each case, so the tag and the reader state of one case do
    // not carry over.
    auto rig = ReaderWithTag(c.tag);
    const int count = sows().size();
    SowCardDialog card(*files_);
    card.Create();
    // Registers the case's action to run on the modal dialog once it is up. The read below blocks
    // inside that dialog until the action closes it.
    WhenUnknownTagDialogOpens(c.act);
    card.SendMessage(ui::WM_READER_TAG, 0, 0);
    // Stopped only after SendMessage returns, that is after the modal dialog has closed.
    watcher_.stop();
    // Proves the dialog actually opened and the action ran. Without this, a card that loaded
    // nothing would still pass the escape cases.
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

// Opening modes decide the page, the sow and whether the number field is locked, and the
// constructor rewrites CardOpenMode. Through the runner, a card closed by the user reports cancel
// and leaves the globals reset.
TEST_F(SowCardDialogTest, OpeningModesAndTheHandOverAfterwards) {
  struct Case {
    int sow;
    int mode;
    int page;
    int mode_after;
    bool number_enabled;
  };
  // Trace: mode -3 on sow 0 opens the overview, becomes kCardOpenLocked and locks the number. Mode
  // 0 keeps 0 and leaves the number open. Mode 7 opens the medicine page. Mode 12 opens the
  // station page. kCardOpenAwaitMedicine without a sow opens the medicine page and becomes 0.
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
    // Checked before Create: the constructor rewrites the mode by the opening table, before the
    // window exists.
    EXPECT_EQ(CardOpenMode, c.mode_after);
    card.Create();
    EXPECT_EQ(card.page(), c.page);
    EXPECT_EQ(card.sow_index(), c.sow);
    EXPECT_EQ(card.GetDlgItem(ids::kSowNumber)->isEnabled(), c.number_enabled);
    // Each case's card is ended explicitly, so no open window is left behind when the next case
    // runs.
    card.EndDialog(ui::IDOK);
  }

  // Through the runner: the card's mode and a pen screen's pen stay behind.
  InstallSowCard();
  bool seen = false;
  // The timer polls for the modal card, since RunSowCard blocks until the card closes. close()
  // stands for the user closing the window, not confirming it.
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
  // kCardOpenLocked because mode -3 opened the card on a sow, while the global CardOpenMode is
  // handed back as 0.
  EXPECT_EQ(end.mode_left, kCardOpenLocked);  // it ran on a sow
  EXPECT_EQ(CardOpenMode, 0);
  EXPECT_EQ(PenScreenPen, 0);
  SetSowCardRunner(nullptr);
}

// The main menu's sow icon opens the card on no sow and on the overview page, even though
// CardSowIndex still holds 5 from earlier use.
TEST_F(SowCardDialogTest, MainMenuSowIconOpensTheCardWithoutASow) {
  HandheldApp app(HandheldOptions{temp_.path()});
  ASSERT_TRUE(app.StartUp());
  MainMenuDialog menu(app.files());
  menu.Create();
  InstallSowCard();
  // -2 is neither a sow index nor -1, so it can only be left if the card never came up.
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

// The '#' key opens the page menu, a digit in an open menu jumps to another button's menu, Enter
// and Escape in the page grid do not end the card, and stepping in pen order wraps around.
TEST_F(SowCardDialogTest, PageMenuKeysAndPenOrderStepping) {
  const int index = SowWithHistory();
  CardSowIndex = index;
  SowCardDialog card(*files_);
  card.Create();

  // '#' opens the page menu; the farrowing page is chosen. The sample herd
  // has a visits file, so the station page is offered as "Besøg".
  host_.AnswerMenu(kPageFarrowing + 1);
  // The window must be active and the grid focused for the synthetic '#' key to reach the grid's
  // key handling. qWait lets the menu, opened asynchronously, be answered.
  QApplication::setActiveWindow(&card);
  card.event_grid().setFocus();
  QTest::keyClick(&card.event_grid(), Qt::Key_NumberSign);
  QTest::qWait(10);
  ASSERT_EQ(card.page(), kPageFarrowing);
  ASSERT_EQ(host_.questions().size(), 1u);
  // Eight entries, one per page. The last one reads table 4 entry 10, the station page offered as
  // visits because the sample herd has a visits file.
  EXPECT_EQ(host_.questions()[0].menu_ids.size(), 8u);
  EXPECT_EQ(host_.questions()[0].menu_texts.back().toStdString(), TableTextUtf8(4, 10));
  EXPECT_EQ(card.command_bar()->button(0).text.toStdString(), TableTextUtf8(4, 3));
  // The farrowing page hides the first boar column by giving it width 0 and shows the kSat column.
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
  // The page grid takes Enter and Escape itself, so the dialog's default OK and Cancel handling
  // must not see them.
  EXPECT_FALSE(card.ended());

  // Pen order: the list holds every sow; stepping wraps from the last entry
  // to the first, and a step into another pen shows "Sti ændret".
  card.CheckDlgButton(ids::kPenOrder, 1);
  card.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kPenOrder, ui::BN_CLICKED), 0);
  // The order is rebuilt with every sow of the herd, not only the sows of one pen.
  ASSERT_EQ(card.pen_order().count(), sows().size());
  const int last = card.pen_order().count() - 1;
  while (card.pen_order().position() != last) card.StepSow(true, false);
  card.StepSow(true, false);
  EXPECT_EQ(card.pen_order().position(), 0);
  EXPECT_EQ(card.sow_index(), card.pen_order().at(0).index);
  const bool pens_differ = card.pen_order().at(last).pen != card.pen_order().at(0).pen;
  // The "pen changed" note shows exactly when the last and the first entry lie in different pens,
  // so the test expects visibility to equal pens_differ.
  EXPECT_EQ(card.IsControlVisible(ids::kPenChanged), pens_differ);
  EXPECT_EQ(host_.unexpected(), 0);
}

// With CardCancelOnDelete set and mode 1, the delete command cancels the card without asking, and
// nothing is appended to the event file (added_count is unchanged).
TEST_F(SowCardDialogTest, DeleteCancelsACardOpenedForASowJustCreated) {
  const int index = SowWithHistory();
  const int64_t added = files_->header(DataFileId::kHaen).added_count;
  CardSowIndex = index;
  CardOpenMode = 1;
  CardCancelOnDelete = 1;
  SowCardDialog card(*files_);
  card.Create();
  card.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kCmdDelete, 0), 0);
  // Reset straight after the command, so a failing expectation below cannot leave the global set
  // for other tests.
  CardCancelOnDelete = 0;
  EXPECT_TRUE(card.ended());
  EXPECT_EQ(card.dialog_result(), ui::IDCANCEL);
  EXPECT_TRUE(host_.questions().empty());  // nothing offered for deleting
  EXPECT_EQ(files_->header(DataFileId::kHaen).added_count, added);
}

// With no sow loaded, both edits return at once: no event in the main list, no record added to the
// event file, and no editor opened (kind 0).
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

// Saves pictures of the card, its field editor on a farrowing and on the master data, and the
// unknown-tag dialog, in Danish, English and German.
TEST_F(SowCardDialogTest, PictureOfTheCardItsFieldEditorAndTheUnknownTagDialog) {
  const int index = SowWithKnownHistory();
  for (int language : {0, 1, 5}) {  // Danish, English and German, a long-text language
    LanguageIndex = language;
    const std::string code(LanguageCode(language));
    CardSowIndex = index;
    // A negative mode opens the card on the page of that number; -kPageOverview opens the
    // overview.
    CardOpenMode = -kPageOverview;
    SowCardDialog card(*files_);
    card.Create();
    // Two cycles and the new-event row; nursing 14 piglets.
    EXPECT_EQ(card.event_grid().GetRowCount(), 4);
    EXPECT_EQ(card.model().status(), kStatusFarrowed);
    EXPECT_EQ(card.model().cycle().piglets, 14);
    EXPECT_EQ(card.event_grid().GetCellText(1, cycle_col::kBornAlive), "12");
    EXPECT_EQ(card.stats_grid().GetCellText(0, 3), "2");
    testsupport::SaveScreenshot(card, "sow_card_" + code + ".png");

    // The field editor on the first farrowing, then on the master data.
    Activate(card, ids::kEventGrid, RowOf(card, cycle_col::kBornAlive, 1), cycle_col::kBornAlive);
    ASSERT_EQ(card.edit_kind(), kEventFarrowing);
    testsupport::SaveScreenshot(card, "sow_card_editor_farrowing_" + code + ".png");
    // OK with nothing changed closes the editor, so the card is back to normal before the master
    // data editor is opened.
    PressOk(card);
    card.EditMasterData();
    ASSERT_EQ(card.edit_kind(), kEventMasterData);
    testsupport::SaveScreenshot(card, "sow_card_editor_master_data_" + code + ".png");
    PressOk(card);
    card.EndDialog(ui::IDOK);

    ReadTag tag;
    tag.number = 987654;
    tag.text = FormatAnimalId(tag.number);
    NoTransponderDialog dialog(*files_, tag);
    dialog.Create();
    // 4711 is the number of the sow with known history, so the dialog offers to apply the tag to
    // an existing sow, and the apply button shows.
    TypeAndEnter(dialog, ids::kNtNumber, QStringLiteral("4711"));
    EXPECT_TRUE(dialog.IsControlVisible(ids::kNtApply));
    testsupport::SaveScreenshot(dialog, "no_transponder_" + code + ".png");
    dialog.EndDialog(ui::IDOK);
  }
}

// The medicine page has one row per treatment between the heading row and a row for a new entry.
// The date column carries the entry's index as cell data, and -1 on the new row.
TEST_F(SowCardDialogTest, TheMedicinePageListsTheTreatmentsAndARowForANewOne) {
  CardSowIndex = SowWithMedicine(*files_);
  CardOpenMode = -kPageMedicine;
  SowCardDialog card(*files_);
  card.Create();
  const EventRowList& medicine = card.model().lists().medicine;
  ASSERT_GT(medicine.count(), 0);
  grid::CGridCtrl& grid = card.event_grid();
  // count + 2: the heading row plus the empty new-entry row.
  EXPECT_EQ(grid.GetRowCount(), medicine.count() + 2);
  EXPECT_EQ(grid.GetCellText(0, 1), TableText(6, 12));
  EXPECT_EQ(grid.GetCellText(0, 2), TableText(6, 32));
  for (int i = 0; i < medicine.count(); ++i) {
    const EventRecord& e = medicine.rows[static_cast<size_t>(i)];
    // Dates are shown relative to the herd's day base, so the expected text is formatted with the
    // same base as the card uses.
    EXPECT_EQ(grid.GetCellText(i + 1, 1), FormatDayNumber(e.day(), files_->settings().HerdDayBase).view()) << i;
    EXPECT_EQ(grid.GetCellData(i + 1, 1), i);
    EXPECT_EQ(grid.GetCellText(i + 1, 6), e.medicine_person()) << i;
  }
  // The new-entry row: an empty date to fill in.
  EXPECT_EQ(grid.GetCellText(medicine.count() + 1, 1), "");
  EXPECT_EQ(grid.GetCellData(medicine.count() + 1, 1), -1);
  card.EndDialog(ui::IDOK);
}

// Opening with mode kEventMedicine registers a treatment dated today at once and opens the
// medicine page. The grid row equal to count shows the new last entry, because row 0 is the
// heading.
TEST_F(SowCardDialogTest, OpeningForATreatmentRegistersItAtOnce) {
  const int index = SowWithMedicine(*files_);
  // A separate model loads the stored lists before the card opens, which gives the count the new
  // treatment is measured against.
  SowCardModel before(*files_);
  before.set_sow_index(index);
  ASSERT_TRUE(before.LoadEvents(true).ok());
  CardSowIndex = index;
  CardOpenMode = kEventMedicine;
  SowCardDialog card(*files_);
  card.Create();
  // The registration runs after Create through posted work, so the queue is processed before the
  // lists are read.
  QApplication::processEvents();
  const EventRowList& medicine = card.model().lists().medicine;
  ASSERT_EQ(medicine.count(), before.lists().medicine.count() + 1);
  EXPECT_EQ(medicine.rows.back().day(), TodayDayNumber());
  EXPECT_EQ(card.page(), kPageMedicine);
  EXPECT_EQ(card.event_grid().GetCellText(medicine.count(), 1),
            FormatDayNumber(TodayDayNumber(), files_->settings().HerdDayBase).view());
  card.EndDialog(ui::IDOK);
}

// The station page has six columns with table 6 entry 106 over column 2. The work page has at
// least the heading row, the entries and the new-entry row, hence GE and not EQ.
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

// --- The field editor and Enter on the page grid ---------------------------

TEST_F(SowCardDialogTest, EnterOnACycleRowOpensTheFieldEditorAndOkWritesIt) {
  // The field list below depends on the gilt files. Without them, the third field would not count
  // female piglets and the row count would differ.
  ASSERT_NE(files_->flags().HasGiltFiles, 0);
  const int index = SowWithKnownHistory();
  CardSowIndex = index;
  CardOpenMode = -kPageOverview;
  SowCardDialog card(*files_);
  card.Create();
  const int base = files_->settings().HerdDayBase;
  const int row = RowOf(card, cycle_col::kBornAlive, 1);  // the first farrowing
  ASSERT_GT(row, 0);
  Activate(card, ids::kEventGrid, row, cycle_col::kBornAlive);
  ASSERT_EQ(card.edit_kind(), kEventFarrowing);
  // editor().row is the main-list index of the edited event (1, the first farrowing), not the grid
  // row it was opened from.
  EXPECT_EQ(card.editor().row, 1);
  grid::CGridCtrl& editor = card.editor_grid();
  EXPECT_FALSE(editor.isHidden());
  EXPECT_FALSE(card.event_grid().isEnabled());
  // All master-data controls are disabled while the editor is open, so the sow cannot change under
  // an unfinished edit.
  for (int id : {ids::kSowNumber, ids::kSowSpin, ids::kEntry, ids::kPen, ids::kRemoval}) {
    EXPECT_FALSE(card.GetDlgItem(id)->isEnabled()) << id;
  }

  // Two columns, the title row and the label column fixed; the date first.
  EXPECT_EQ(editor.GetColumnCount(), 2);
  EXPECT_EQ(editor.GetFixedRowCount(), 1);
  EXPECT_EQ(editor.GetFixedColumnCount(), 1);
  EXPECT_EQ(editor.GetColumnWidth(0), 60);
  EXPECT_EQ(editor.GetColumnWidth(1), 110);
  EXPECT_EQ(editor.GetRowHeight(0), 18);
  EXPECT_EQ(editor.GetCellText(0, 1), TableText(4, kEventFarrowing));
  EXPECT_EQ(editor.GetCellText(1, 0), TableText(6, 12));
  const EventRecord farrowing = card.model().lists().main.rows[1];
  EXPECT_EQ(editor.GetCellText(1, 1), FormatDayNumber(farrowing.day(), base).view());
  // Made on the handheld: the date may change.
  EXPECT_EQ(editor.GetCellState(1, 1) & grid::state::kReadOnly, 0u);
  EXPECT_EQ(editor.GetFocusCell().row, 1);
  // The farrowing's fields; with gilt files the third counts the female
  // piglets and the dead females are shown.
  struct Field {
    int row;
    int label;
    std::string value;
  };
  // Rows 2 to 10 carry these labels and values. With the title row and the date row that makes 11
  // rows, or 12 when a pen row is added.
  const Field fields[] = {{2, 21, "12"}, {3, 22, "1"}, {4, 72, "0"},  {5, 119, "0"}, {6, 24, "1"},
                          {7, 64, ""},   {8, 23, "0"}, {9, 26, "0.0"}, {10, 164, ""}};
  for (const Field& f : fields) {
    EXPECT_EQ(editor.GetCellText(f.row, 0), TableText(6, f.label)) << f.row;
    EXPECT_EQ(editor.GetCellText(f.row, 1), f.value) << f.row;
    EXPECT_EQ(editor.GetRowHeight(f.row), 17) << f.row;
  }
  // The pen row appears only when neither the station flag nor the pen-sow flag is 1.
  const bool pen_row = files_->flags().StationFiles != 1 && files_->flags().PenSowFiles != 1;
  EXPECT_EQ(editor.GetRowCount(), pen_row ? 12 : 11);

  // "Lev." above the litter maximum is refused, 13 taken; a farrowing too
  // soon after the mating is refused with its message.
  const int most = files_->settings().MaxLitterCount;
  // TypeInEditor returns -1 for a refused value and 0 for an accepted one. MaxLitterCount + 1 is
  // refused and leaves the editor unchanged; 13 is taken and marks it changed.
  EXPECT_EQ(TypeInEditor(card, 2, std::to_string(most + 1)), -1);
  EXPECT_FALSE(card.editor_changed());
  EXPECT_EQ(TypeInEditor(card, 2, "13"), 0);
  EXPECT_TRUE(card.editor_changed());
  host_.AnswerMessageBox(ui::IDOK);
  const int mated = card.model().lists().main.rows[0].day();
  // A date 106 days after the mating is refused with a message that starts with table 3 entry 10;
  // rfind(..., 0) == 0 tests that prefix.
  EXPECT_EQ(TypeInEditor(card, 1, std::string(FormatDayNumber(mated + 106, base).view())), -1);
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].text.toStdString().rfind(TableTextUtf8(3, 10), 0), 0u);
  // A tenth typed with a comma is shown as the value stored.
  EXPECT_EQ(TypeInEditor(card, 9, "21,5"), 0);
  EXPECT_EQ(editor.GetCellText(9, 1), "21.5");

  // Nothing is written before OK.
  EXPECT_EQ(Stored(index).main.rows[1].born_alive(), 12);
  // OK writes the edit, closes the editor, re-enables the page grid and the master data, and
  // leaves the card open.
  PressOk(card);
  EXPECT_EQ(card.edit_kind(), 0);
  EXPECT_TRUE(editor.isHidden());
  EXPECT_TRUE(card.event_grid().isEnabled());
  EXPECT_TRUE(card.GetDlgItem(ids::kEntry)->isEnabled());
  EXPECT_FALSE(card.ended());
  const SowEventLists stored = Stored(index);
  EXPECT_EQ(stored.main.rows[1].born_alive(), 13);
  EXPECT_EQ(stored.main.rows[1].litter_weight(), 215);
  EXPECT_EQ(Cell(card, RowOf(card, cycle_col::kBornAlive, 1), cycle_col::kBornAlive), "13");

  // A mating shows its pregnancy in a check cell.
  Activate(card, ids::kEventGrid, RowOf(card, cycle_col::kMated, 0), cycle_col::kMated);
  ASSERT_EQ(card.edit_kind(), kEventMating);
  auto* pregnant = dynamic_cast<grid::CGridCellCheck*>(editor.GetCell(5, 1));
  ASSERT_NE(pregnant, nullptr);
  EXPECT_EQ(pregnant->GetCheck(), 1);
  // Escape in the editor confirms it; nothing changed, nothing written.
  Notify(card, ids::kEditorGrid, grid::GRIDN_ESCAPE, 5, 1);
  EXPECT_EQ(card.edit_kind(), 0);
  EXPECT_EQ(host_.unexpected(), 0);
}

// A write that fails on OK is reported once, the editor stays open with what was typed, and model
// and file keep the old value. A second OK without the fault writes it.
TEST_F(SowCardDialogTest, AFailedWriteOnOkIsShownAndTheEditorStaysOpen) {
  const int index = SowWithKnownHistory();
  bool failing = false;
  // The fault file system fails writes to "Haen.dat" only while `failing` is true, so the same
  // card can fail and then succeed.
  testing::WriteFaultFileSystem faulty("Haen.dat", &failing);
  // The process-wide set is cleared before the old set is replaced and installed again afterwards,
  // so nothing refers to a destroyed set in between.
  InstallProcessDataFileSet(nullptr);
  files_ = std::make_unique<DataFileSet>(DeviceRoot{temp_.path()}, faulty, prompts_);
  ASSERT_TRUE(files_->OpenDataFiles());
  InstallProcessDataFileSet(files_.get());
  {
    CardSowIndex = index;
    CardOpenMode = -kPageOverview;
    SowCardDialog card(*files_);
    card.Create();
    Activate(card, ids::kEventGrid, RowOf(card, cycle_col::kBornAlive, 1), cycle_col::kBornAlive);
    ASSERT_EQ(card.edit_kind(), kEventFarrowing);
    EXPECT_EQ(TypeInEditor(card, 3, "2"), 0);
    failing = true;
    host_.AnswerMessageBox(ui::IDOK);
    PressOk(card);
    EXPECT_EQ(host_.questions().size(), 1u);
    // Still open with what was typed; the card shows what is stored.
    EXPECT_EQ(card.edit_kind(), kEventFarrowing);
    EXPECT_TRUE(card.editor_changed());
    EXPECT_EQ(card.editor_grid().GetCellText(3, 1), "2");
    // After the failed write, model and file both still hold stillborn 1, while the editor cell
    // shows the typed 2.
    EXPECT_EQ(card.model().lists().main.rows[1].stillborn(), 1);
    EXPECT_EQ(Stored(index).main.rows[1].stillborn(), 1);
    failing = false;
    PressOk(card);
    EXPECT_EQ(card.edit_kind(), 0);
    EXPECT_EQ(Stored(index).main.rows[1].stillborn(), 2);
  }
  InstallProcessDataFileSet(nullptr);
  files_.reset();
}

// A tag read while the field editor is open is ignored: the same sow and editor stay. After OK,
// the same tag read again loads the sow that carries it.
TEST_F(SowCardDialogTest, ATagReadWhileAnEventIsEditedLoadsNoOtherSow) {
  const int index = SowWithKnownHistory();
  int other = -1;
  for (int i = 0; i < sows().size() && other < 0; ++i) {
    if (sows().at(i).transponder() > 0) other = i;
  }
  ASSERT_GE(other, 0);
  auto rig = ReaderWithTag(sows().at(other).transponder());
  SowCardDialog card(*files_);
  card.Create();
  TypeAndEnter(card, ids::kSowNumber, QStringLiteral("4711"));
  ASSERT_EQ(card.sow_index(), index);
  Activate(card, ids::kEventGrid, RowOf(card, cycle_col::kBornAlive, 1), cycle_col::kBornAlive);
  ASSERT_EQ(card.edit_kind(), kEventFarrowing);
  card.SendMessage(ui::WM_READER_TAG, 0, 0);
  EXPECT_EQ(card.sow_index(), index);
  EXPECT_EQ(card.edit_kind(), kEventFarrowing);
  PressOk(card);
  card.SendMessage(ui::WM_READER_TAG, 0, 0);
  EXPECT_EQ(card.sow_index(), other);
  EXPECT_EQ(host_.unexpected(), 0);
}

// Enter on the empty weaning cell of a nursing sow appends a weaning at once, dated at the end of
// its transition window. The editor opens on it, and the page behind shows it.
TEST_F(SowCardDialogTest, EnterOnTheEmptyWeaningCellOfANursingSowAppendsAtTheWindowsEnd) {
  const int index = NursingSow(40);
  CardSowIndex = index;
  CardOpenMode = -kPageOverview;
  SowCardDialog card(*files_);
  card.Create();
  ASSERT_EQ(card.model().status(), kStatusFarrowed);
  const int farrowed = card.model().status_day();
  const int row = RowOf(card, cycle_col::kWeaned, -1);
  ASSERT_GT(row, 0);
  Activate(card, ids::kEventGrid, row, cycle_col::kWeaned);
  const EventRowList& main = card.model().lists().main;
  ASSERT_EQ(main.count(), 3);
  // Latest day = farrowing day + TransitionWindows[7]. A sow farrowed on day d with a window of w
  // is weaned on day d + w.
  const int latest = farrowed + files_->settings().TransitionWindows[7];
  EXPECT_EQ(main.rows.back().EditedKind(), kEventWeaning);
  EXPECT_EQ(main.rows.back().day(), latest);
  EXPECT_EQ(card.edit_kind(), kEventWeaning);
  // Row 2: the appended weaning is the third main entry, after the mating and the farrowing.
  EXPECT_EQ(card.editor().row, 2);
  EXPECT_EQ(card.editor_grid().GetCellText(0, 1), TableText(4, kEventWeaning));
  EXPECT_EQ(card.editor_grid().GetCellText(1, 1), FormatDayNumber(latest, files_->settings().HerdDayBase).view());
  // Appended at once; the page behind the editor shows it.
  EXPECT_EQ(Stored(index).main.count(), 3);
  // The page behind the editor is redrawn through queued work, which is processed before the
  // weaning cell is read.
  QApplication::processEvents();
  EXPECT_EQ(Cell(card, row, cycle_col::kWeaned), FormatDayNumber(latest, files_->settings().HerdDayBase).view());
  // The window's failure on a made event is not shown.
  EXPECT_TRUE(host_.questions().empty());
}

// With test batches in use, Enter on the last farrowing's females or born-alive column opens the
// gilt numbering instead of the editor. An earlier farrowing still opens the editor.
TEST_F(SowCardDialogTest, EnterOnTheLastFarrowingsFemalesWithTestBatchesOpensTheGiltNumbering) {
  const int index = SowWithKnownHistory();
  // A batch file with one id series and no batches: test batches are in
  // use. Its header (1 series, 0 batches) carries the set's generation.
  const std::filesystem::path data = temp_.path() / "My Documents";
  // A batch file of 12 + 14 + 4 bytes. Bytes 8 to 11 are copied from the same place in "Soer.dat"
  // so that the file carries the set's generation, as the comment above says.
  std::string hold(12 + 14 + 4, '\0');
  hold[0] = 1;
  std::ifstream(data / "Soer.dat", std::ios::binary).seekg(8).read(hold.data() + 8, 4);
  hold.replace(12, 12, "DK1230004625");
  hold[26] = 1;  // test mode
  std::ofstream(data / "Hold.dat", std::ios::binary).write(hold.data(), static_cast<std::streamsize>(hold.size()));
  // The set is reopened so that it reads the new batch file; series_count must then be at least
  // one.
  InstallProcessDataFileSet(nullptr);
  files_ = std::make_unique<DataFileSet>(DeviceRoot{temp_.path()}, PosixFileSystem(), prompts_);
  ASSERT_TRUE(files_->OpenDataFiles());
  InstallProcessDataFileSet(files_.get());
  ASSERT_GE(files_->hold().series_count, 1);
  struct Call {
    std::string sow;
    int females;
    int16_t day;
  };
  std::vector<Call> calls;
  // Replaces the gilt numbering screen with a recorder, so each opening leaves the sow number, the
  // female maximum and the day in `calls`.
  SetGiltNumberingRunner([&calls](QWidget*, const SowRecord& sow, int female_max, int16_t day) {
    calls.push_back({std::string(sow.number()), female_max, day});
  });
  CardSowIndex = index;
  CardOpenMode = -kPageOverview;
  SowCardDialog card(*files_);
  card.Create();
  const EventRecord last = card.model().lists().main.rows.back();
  ASSERT_EQ(last.EditedKind(), kEventFarrowing);
  const int item = card.model().lists().main.count() - 1;
  Activate(card, ids::kEventGrid, RowOf(card, cycle_col::kFemalesOrWeak, item), cycle_col::kFemalesOrWeak);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].sow, "4711");
  EXPECT_EQ(calls[0].females, 6);
  EXPECT_EQ(calls[0].day, last.day());
  // Kind 0: opening the numbering did not also open the field editor.
  EXPECT_EQ(card.edit_kind(), 0);
  // "Lev." opens it too; an earlier farrowing opens the editor.
  Activate(card, ids::kEventGrid, RowOf(card, cycle_col::kBornAlive, item), cycle_col::kBornAlive);
  EXPECT_EQ(calls.size(), 2u);
  // Entry 1 is an earlier farrowing, so the count stays at 2 and the field editor opens on it.
  Activate(card, ids::kEventGrid, RowOf(card, cycle_col::kFemalesOrWeak, 1), cycle_col::kFemalesOrWeak);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(card.edit_kind(), kEventFarrowing);
  SetGiltNumberingRunner(nullptr);
}

// Column 2 on the supplementary page opens a code list and stores the chosen code. On the medicine
// page it sets a journal number only while the entry has none; with treatment courses, a later
// choice is refused.
TEST_F(SowCardDialogTest, ColumnTwoOfTheSupplementaryAndMedicinePagesPicksFromTheLists) {
  ASSERT_NE(files_->flags().HasSowCourses, 0);
  const int index = SowWithKnownHistory();
  CardSowIndex = index;
  CardOpenMode = -kPageSupplementary;
  SowCardDialog card(*files_);
  card.Create();
  ASSERT_TRUE(card.model().AppendEvent(kEventSupplementary, 0, 0).ok());
  card.ShowSow(false);
  // OnNextModal runs the given action on the next pick list when it opens, and modal_screens_
  // counts the screens opened so far.
  OnNextModal<PickListDialog>([](PickListDialog& list) { DoubleTap(list, 2); });  // "31, Omloebning"
  Activate(card, ids::kEventGrid, RowOf(card, 2, 0), 2);
  EXPECT_EQ(modal_screens_, 1);
  QApplication::processEvents();
  EXPECT_EQ(Stored(index).supplementary.rows[0].code(), "31");
  EXPECT_EQ(card.event_grid().GetCellText(RowOf(card, 2, 0), 2), "31");

  // A medicine without a journal number takes the one chosen; once it has
  // one, with treatment courses, another choice is refused.
  card.SetPage(kPageMedicine);
  ASSERT_TRUE(card.model().AppendEvent(kEventMedicine, 0, 0).ok());
  card.ShowSow(false);
  const int entry = card.model().lists().medicine.count() - 1;
  ASSERT_EQ(card.model().lists().medicine.rows[static_cast<size_t>(entry)].journal_number(), 0);
  OnNextModal<PickListDialog>([](PickListDialog& list) { DoubleTap(list, 1); });  // "1002,A, Jern"
  Activate(card, ids::kEventGrid, RowOf(card, 2, entry), 2);
  // Two screens so far; the chosen journal 1002 is written at once to the stored medicine entry.
  EXPECT_EQ(modal_screens_, 2);
  EXPECT_EQ(Stored(index).medicine.rows[static_cast<size_t>(entry)].journal_number(), 1002);
  OnNextModal<PickListDialog>([](PickListDialog& list) { DoubleTap(list, 3); });
  // The list opens again (three screens), but the stored journal number stays 1002 because the
  // entry already has one.
  Activate(card, ids::kEventGrid, RowOf(card, 2, entry), 2);
  EXPECT_EQ(modal_screens_, 3);
  EXPECT_EQ(Stored(index).medicine.rows[static_cast<size_t>(entry)].journal_number(), 1002);
  EXPECT_EQ(host_.unexpected(), 0);
}

// Two work rules are written for the farrowed status. A work entry shows its rule's name in column
// 2, and Enter there opens the rule editor on that list and rule.
TEST_F(SowCardDialogTest, ColumnTwoOfTheWorkPageOpensTheRuleEditorOnItsRule) {
  WorkListRuleSet rules;
  for (const char* name : {"Scanning", "Foderkontrol"}) {
    ASSERT_TRUE(rules.AddRule(kStatusFarrowed));
    rules.rule(kStatusFarrowed, rules.count(kStatusFarrowed) - 1).SetWorkName(name);
  }
  // The rules go through the settings file so that the card opened afterwards reads them from
  // there.
  ASSERT_TRUE(files_->settings_file().WriteWorkListRules(rules.EncodedCounts(), rules.EncodedRules()).ok());
  const int index = NursingSow(10);
  CardSowIndex = index;
  CardOpenMode = -kPageWork;
  SowCardDialog card(*files_);
  card.Create();
  // The third argument picks the rule. The expected name is "Foderkontrol", and the rule editor
  // reports index 1.
  ASSERT_TRUE(card.model().AppendEvent(kEventWorkItem, 0, 2).ok());
  card.ShowSow(false);
  const int row = RowOf(card, 2, 0);
  ASSERT_GT(row, 0);
  EXPECT_EQ(card.event_grid().GetCellText(row, 2), "Foderkontrol");
  int list = -1, shown = -1;
  // Records which list and rule the rule editor came up on instead of waiting for a user.
  OnNextModal<WorkListRuleDialog>([&](WorkListRuleDialog& editor) {
    list = editor.editor().list();
    shown = editor.editor().index();
  });
  Activate(card, ids::kEventGrid, row, 2);
  EXPECT_EQ(modal_screens_, 1);
  EXPECT_EQ(list, kStatusFarrowed);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(card.edit_kind(), 0);
}

// Opening with kEventWeaning appends a weaning the card owns and opens the editor on it; OK stores
// it and the card stays open. Mode 1 edits the last main event and ends the card on OK.
TEST_F(SowCardDialogTest, RegisteringAtOnceOpensTheEditorAndModeOneClosesTheCardOnOk) {
  const int index = SowWithKnownHistory();
  CardSowIndex = index;
  CardOpenMode = kEventWeaning;
  {
    SowCardDialog card(*files_);
    card.Create();
    QApplication::processEvents();
    ASSERT_EQ(card.edit_kind(), kEventWeaning);
    EXPECT_EQ(card.editor().row, card.model().lists().main.count() - 1);
    EXPECT_TRUE(card.editor().own_record);
    // Row 2 of the weaning editor holds the weaned count; 9 is stored after OK as the last main
    // record.
    EXPECT_EQ(TypeInEditor(card, 2, "9"), 0);
    PressOk(card);
    EXPECT_FALSE(card.ended());
    EXPECT_EQ(Stored(index).main.rows.back().weaned(), 9);
  }
  // Mode 1 edits the last main event and ends with the editor.
  CardOpenMode = 1;
  SowCardDialog card(*files_);
  card.Create();
  QApplication::processEvents();
  ASSERT_EQ(card.edit_kind(), kEventWeaning);
  PressOk(card);
  EXPECT_TRUE(card.ended());
  EXPECT_EQ(host_.unexpected(), 0);
}

// Deleting the entry the editor is open on closes the editor without writing it. The treatment
// appended at opening is removed from model and file, and the sow stays locked.
TEST_F(SowCardDialogTest, DeletingTheEditedEntryClosesTheEditorWithoutWriting) {
  const int index = SowWithKnownHistory();
  const int before = Stored(index).medicine.count();
  CardSowIndex = index;
  CardOpenMode = kEventMedicine;
  SowCardDialog card(*files_);
  card.Create();
  QApplication::processEvents();
  ASSERT_EQ(card.edit_kind(), kEventMedicine);
  // Opening in mode kEventMedicine has already stored one more treatment, so the deletion brings
  // the count back to `before`.
  ASSERT_EQ(Stored(index).medicine.count(), before + 1);
  EXPECT_EQ(TypeInEditor(card, 4, "3"), 0);
  host_.AnswerMessageBox(ui::IDOK);
  card.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kCmdDelete, 0), 0);
  EXPECT_EQ(card.edit_kind(), 0);
  EXPECT_TRUE(card.editor_grid().isHidden());
  EXPECT_TRUE(card.event_grid().isEnabled());
  EXPECT_EQ(card.model().lists().medicine.count(), before);
  EXPECT_EQ(Stored(index).medicine.count(), before);
  // The sow stays locked: the card was opened for her.
  EXPECT_FALSE(card.GetDlgItem(ids::kSowNumber)->isEnabled());
  EXPECT_TRUE(card.GetDlgItem(ids::kEntry)->isEnabled());
  EXPECT_EQ(host_.unexpected(), 0);
}

// A sow from the desktop gets her tag through the master-data editor without the gilt check. The
// read tag goes into the edited copy only and reaches the file with OK, together with the typed
// breed.
TEST_F(SowCardDialogTest, MasterDataThroughTheEditorAndATagFromTheReader) {
  // A desktop sow: her transponder is given without the gilt check.
  int index = -1;
  for (int i = 0; i < sows().size() && index < 0; ++i) {
    // A file number within the base count marks a record that came from the desktop, not one added
    // on the handheld.
    if (sows().at(i).file_number() <= files_->header(DataFileId::kSoer).base_count) index = i;
  }
  ASSERT_GE(index, 0);
  constexpr int32_t kTag = 987650;
  ASSERT_LT(FindSowByTag(sows(), false, kTag, {}), 0);
  auto rig = ReaderWithTag(kTag);
  SowCardDialog card(*files_);
  card.Create();
  ASSERT_TRUE(card.reader_in_use());
  TypeAndEnter(card, ids::kSowNumber, grid::ToDisplayText(sows().at(index).number()));
  ASSERT_EQ(card.sow_index(), index);
  card.EditMasterData();
  ASSERT_EQ(card.edit_kind(), kEventMasterData);
  grid::CGridCtrl& editor = card.editor_grid();
  EXPECT_EQ(editor.GetCellText(0, 1), TableText(4, 1));
  EXPECT_EQ(editor.GetCellText(7, 0), TableText(6, 14));
  EXPECT_EQ(TypeInEditor(card, 7, "YY"), 0);
  // Row 3 of the master-data editor shows the read tag formatted as an animal id, while the herd's
  // own record still lacks it.
  card.SendMessage(ui::WM_READER_TAG, 0, 0);
  EXPECT_EQ(card.edited_sow().transponder(), kTag);
  EXPECT_EQ(editor.GetCellText(3, 1), FormatAnimalId(kTag));
  EXPECT_EQ(sows().at(index).transponder() == kTag, false);
  PressOk(card);
  EXPECT_EQ(card.edit_kind(), 0);
  // A new set read from the folder shows that both the typed breed and the tag were written to the
  // sow file.
  DataFileSet reopened(DeviceRoot{temp_.path()}, PosixFileSystem(), prompts_);
  ASSERT_TRUE(reopened.OpenDataFiles());
  EXPECT_EQ(reopened.sow_table().at(index).breed(), "YY");
  EXPECT_EQ(reopened.sow_table().at(index).transponder(), kTag);
  EXPECT_EQ(host_.unexpected(), 0);
}


// The desktop writes each sow's records in day order. Her records turned
// round in "Haen.dat" (the file still sorted by sow) show the same card and
// leave her stored status, day, parity and piglets as they were.
TEST_F(SowCardFeedingRowsTest, AHistoryOutOfDayOrderShowsAndKeepsWhatTheDesktopWrote) {
  // The sow with the longest desktop history.
  const int64_t desktop = files_->header(DataFileId::kHaen).base_count;
  // Sow with the most desktop main records; `longest` starts at 1, so a sow needs at least two of
  // them to be chosen.
  int index = -1;
  int longest = 1;
  for (int i = 0; i < sows().size(); ++i) {
    const SowEventLists lists = SowCardDialogTest::Stored(i);
    const auto rows = std::count_if(lists.main.positions.begin(), lists.main.positions.end(),
                                    [desktop](int64_t p) { return p < desktop; });
    if (rows > longest) {
      longest = static_cast<int>(rows);
      index = i;
    }
  }
  ASSERT_GE(index, 0);
  const QString number = QString::fromLatin1(sows().at(index).number());
  // Opens a card, loads the sow by her number, and returns every cell's text row by row, so two
  // showings can be compared as a whole.
  auto shown = [&] {
    SowCardDialog card(*files_);
    card.Create();
    TypeAndEnter(card, ids::kSowNumber, number);
    EXPECT_EQ(card.sow_index(), index);
    std::vector<std::string> cells;
    for (int row = 0; row < card.event_grid().GetRowCount(); ++row) {
      for (int col = 0; col < card.event_grid().GetColumnCount(); ++col) cells.push_back(Cell(card, row, col));
    }
    card.close();
    return cells;
  };
  const std::vector<std::string> in_order = shown();
  // Her stored sow record before the turn, compared byte for byte afterwards.
  const Bytes stored = StoredSow(index);

  // Her desktop records turned round among their places.
  Bytes haen = ReadAll(Data() / "Haen.dat");
  std::vector<size_t> places;
  for (int64_t p = 0; p < desktop; ++p) {
    // Records of 44 bytes follow a 12-byte header; the first 16 bits of each record hold the sow's
    // file number.
    const size_t at = 12 + static_cast<size_t>(p) * 44;
    if (Le16(haen, at) == sows().at(index).file_number()) places.push_back(at);
  }
  const Bytes original = haen;
  // Writes the k-th record found into the k-th place from the end. With records A, B, C at their
  // places, the places then hold C, B, A.
  for (size_t k = 0; k < places.size(); ++k) {
    std::copy_n(original.begin() + static_cast<std::ptrdiff_t>(places[places.size() - 1 - k]), 44,
                haen.begin() + static_cast<std::ptrdiff_t>(places[k]));
  }
  WriteAll(Data() / "Haen.dat", haen);
  Reopen();

  EXPECT_EQ(shown(), in_order);
  EXPECT_EQ(StoredSow(index), stored);
  // The records are left as they lie (the opening raised the generation).
  const Bytes after = ReadAll(Data() / "Haen.dat");
  // The first 12 bytes are left out of the comparison because opening raised the generation in the
  // header. The records must be left exactly as they lie.
  EXPECT_EQ(Bytes(after.begin() + 12, after.end()), Bytes(haen.begin() + 12, haen.end()));
  EXPECT_EQ(host_.unexpected(), 0);
}

// The station row of the 24-byte file: typed values are clamped and stored at once, each with its
// change bit. Leaving a field without Enter restores it, and taking her out of the station moves
// her to the station number as pen.
TEST_F(SowCardFeedingRowsTest, TransRowsTypedAndClickedAreStoredWithTheirChangeBits) {
  FeedBy({{"Trans.dat", 24}});
  const int sow = LiveSow();
  Store("Trans.dat", 24, sow, 2, {1, 5});  // in the station, station 5
  auto card = Card(sow);
  EXPECT_TRUE(card->IsControlVisible(1001));
  EXPECT_EQ(card->IsDlgButtonChecked(1001), 1);
  EXPECT_EQ(Shown(*card, 1011), "5");
  EXPECT_TRUE(card->IsControlVisible(1012));
  EXPECT_FALSE(card->IsControlVisible(1014));  // no feed plan: no deviation
  EXPECT_FALSE(card->Edit(1015)->isReadOnly());
  EXPECT_FALSE(card->IsControlVisible(ids::kPen));  // in the station
  EXPECT_FALSE(card->IsControlVisible(1020));
  EXPECT_FALSE(card->IsControlVisible(1023));
  // The page grid starts below the rows.
  EXPECT_GE(card->event_grid().y(), card->GetDlgItem(1011)->geometry().bottom());

  struct Case {
    int control;
    const char* typed;
    size_t offset;
    int stored;
    const char* shown;
  } cases[] = {
      {1011, "55", 3, 40, "40"}, {1011, "-3", 3, 0, "0"}, {1014, "150", 5, 99, "99"},
      {1013, "7", 4, 7, "7"},    {1018, "3", 7, 3, "3"},  {1011, "12", 3, 12, "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.control) + " " + c.typed);
    // "Afv" shows once a feed plan is set.
    if (c.control == 1014) TypeAndEnter(*card, 1013, QStringLiteral("1"));
    TypeAndEnter(*card, c.control, QString::fromLatin1(c.typed));
    QApplication::processEvents();
    EXPECT_EQ(Stored("Trans.dat", 24, sow)[c.offset], c.stored);
    EXPECT_EQ(Shown(*card, c.control), c.shown);
  }
  const Bytes t = Stored("Trans.dat", 24, sow);
  // The word at offset 0 collects one change bit for each field written in the cases above.
  EXPECT_EQ(Le16(t, 0), (1 << 2) | (1 << 4) | (1 << 5) | (1 << 9));
  // A feed plan computes the ration: "Afv" shows and "FEs" is read-only.
  EXPECT_TRUE(card->IsControlVisible(1014));
  EXPECT_TRUE(card->Edit(1015)->isReadOnly());

  // Leaving a field without Enter puts its stored value back.
  QApplication::setActiveWindow(card.get());
  card->Edit(1018)->setFocus();
  QApplication::processEvents();
  card->Edit(1018)->setText(QStringLiteral("8"));
  card->Edit(1011)->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(Shown(*card, 1018), "3");
  EXPECT_EQ(Stored("Trans.dat", 24, sow), t);

  // Out of the station with Trans alone: her pen is the station number, and
  // the card's pen field shows again.
  Click(*card, 1001, 0);
  EXPECT_EQ(Stored("Trans.dat", 24, sow)[2], 0);
  EXPECT_NE(Le16(Stored("Trans.dat", 24, sow), 0) & (1 << 1), 0);
  EXPECT_TRUE(card->IsControlVisible(ids::kPen));
  EXPECT_EQ(card->GetDlgItemText(ids::kPen), QStringLiteral("12"));
  Reopen();
  EXPECT_EQ(sows().at(sow).current_pen(), "12");
  EXPECT_EQ(host_.unexpected(), 0);
}

// A pen-feeding file next to the station file moves the sow when a pen is typed, but only to a pen
// that exists. The pen field's place depends on whether she is in the station.
TEST_F(SowCardFeedingRowsTest, PenFeedingWithTransMovesTheSowAndRefusesAPenThatIsNotThere) {
  // The sample herd feeds by Trans stations and DM5020 pens 101..124.
  ASSERT_EQ(files_->flags().PenSowFiles & 0x01, 1);
  const int sow = LiveSow();
  Store("Trans.dat", 24, sow, 2, {1, 5});
  Store("SoData.dat", 24, sow, 10, {101, 0});
  Reopen();
  {
    // In the station with a pen: "Sy."/"St." with "StiNr" beside them.
    auto card = Card(sow);
    EXPECT_TRUE(card->IsControlVisible(1001));
    EXPECT_TRUE(card->IsControlVisible(1020));
    EXPECT_FALSE(card->IsControlVisible(1013));
    // Control 1020 sits at 38 dialog units while the station row is shown, and at 2 when she is
    // not in the station.
    EXPECT_EQ(card->GetDlgItem(1020)->x(), ui::DluToPixelsX(38));
    EXPECT_EQ(Shown(*card, 1020), "101");
    card->EndDialog(ui::IDOK);
  }
  Store("Trans.dat", 24, sow, 2, {0});
  Reopen();
  auto card = Card(sow);
  // In a pen, not in the station: the pen details and the pen picture.
  EXPECT_FALSE(card->IsControlVisible(1001));
  EXPECT_EQ(card->GetDlgItem(1020)->x(), ui::DluToPixelsX(2));
  for (int id : {1012, 1015, 1021, 1022, 1129}) EXPECT_TRUE(card->IsControlVisible(id)) << id;
  EXPECT_TRUE(card->Edit(1015)->isReadOnly());

  // 102 is stored at offset 10 and also becomes her pen on the card. 5000 is not a pen, so the
  // stored 102 stays and the field shows it again.
  TypeAndEnter(*card, 1020, QStringLiteral("102"));
  EXPECT_EQ(Le16(Stored("SoData.dat", 24, sow), 10), 102);
  EXPECT_EQ(card->GetDlgItemText(ids::kPen), QStringLiteral("102"));
  // No pen 2000: the move is refused and the field shows her pen again.
  TypeAndEnter(*card, 1020, QStringLiteral("5000"));
  EXPECT_EQ(Le16(Stored("SoData.dat", 24, sow), 10), 102);
  EXPECT_EQ(Shown(*card, 1020), "102");
  // Group 150 is clamped to 99 with its change bit.
  TypeAndEnter(*card, 1022, QStringLiteral("150"));
  const Bytes so = Stored("SoData.dat", 24, sow);
  EXPECT_EQ(so[3], 99);
  EXPECT_NE(Le16(so, 0) & 0x0400, 0);
  Reopen();
  EXPECT_EQ(sows().at(sow).current_pen(), "102");
  EXPECT_EQ(host_.unexpected(), 0);
}

// The rest at the day change is shown with two decimals while the ration is below 10 and with one
// decimal from 10 on, whatever the rest's own size.
TEST_F(SowCardFeedingRowsTest, RestAtTheDayChangeHasItsDecimalsByTheRation) {
  FeedBy({{"Trans.dat", 24}});
  const int sow = LiveSow();
  ASSERT_LE(files_->settings().RestFeedLimits[1], 2.5f);
  struct Case {
    float ration;  // "FEs"
    float rest;
    const char* shown;
  };
  // Two decimals while "FEs" is below 10, one from 10 on; the rest itself
  // does not choose.
  for (const Case& c : {Case{9.9f, 2.5f, "2.50"}, Case{10.0f, 2.5f, "2.5"}, Case{9.9f, 12.5f, "12.50"},
                        Case{10.0f, 12.5f, "12.5"}}) {
    Store("Trans.dat", 24, sow, 2, {1, 5});
    // Each float is stored as its four bytes, lowest first: the ration at offset 12 and the rest
    // at offset 20.
    for (auto [offset, value] : {std::pair<size_t, float>{12, c.ration}, {20, c.rest}}) {
      const uint32_t bits = std::bit_cast<uint32_t>(value);
      Store("Trans.dat", 24, sow, offset,
            {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits >> 16),
             static_cast<uint8_t>(bits >> 24)});
    }
    Reopen();
    auto card = Card(sow);
    EXPECT_EQ(Shown(*card, 1118), c.shown) << c.ration << " " << c.rest;
    card->EndDialog(ui::IDOK);
  }
}

// The row of the 41-byte station file and its feed page: letters are stored as codes and shown in
// capitals, out-of-range days give the standard message, and feeds are stored in tenths.
TEST_F(SowCardFeedingRowsTest, NedapRowAndFeedPage) {
  FeedBy({{"Nedap.dat", 41}});
  const int sow = LiveSow();
  auto card = Card(sow, kPageStation);
  for (int id : {1023, 1037, 1038, 1041, 1040, 1042, 1036, 1046, 1047, 1052, 1034}) {
    EXPECT_TRUE(card->IsControlVisible(id)) << id;
  }
  EXPECT_FALSE(card->GetDlgItem(1034)->isEnabled());  // "Br." is shown only
  EXPECT_FALSE(card->IsControlVisible(1001));
  EXPECT_EQ(Shown(*card, 1040), "F");

  // "n" is shown as "N" and stored as 1 at byte 9. 12 goes to byte 6, the click to byte 12, and
  // each write sets its own bit in the 32-bit word at offset 0.
  TypeAndEnter(*card, 1040, QStringLiteral("n"));
  TypeAndEnter(*card, 1037, QStringLiteral("12"));
  Click(*card, 1046, 1);
  Bytes r = Stored("Nedap.dat", 41, sow);
  EXPECT_EQ(r[9], 1);
  EXPECT_EQ(Shown(*card, 1040), "N");
  EXPECT_EQ(r[6], 12);
  EXPECT_EQ(r[12], 1);
  EXPECT_EQ(Le32(r, 0), (1 << 5) | (1 << 2) | (1 << 8));

  // "dd" 32 is outside 1..31: the standard range message, nothing written.
  host_.AnswerMessageBox(ui::IDOK);
  // 32 is refused with the standard range message, nothing is written, and the field shows its
  // stored 0.
  TypeAndEnter(*card, 1036, QStringLiteral("32"));
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].text, QStringLiteral("Please enter an integer between 0 and 31."));
  EXPECT_EQ(Stored("Nedap.dat", 41, sow), r);
  EXPECT_EQ(Shown(*card, 1036), "0");

  // The feed page: today's first feed 2,5 is stored in tenths.
  EXPECT_EQ(EditCell(*card, 1, 2, "2,5"), 0);
  r = Stored("Nedap.dat", 41, sow);
  EXPECT_EQ(Le16(r, 17), 25);
  EXPECT_NE(Le32(r, 0) & (1 << 12), 0);
  EXPECT_EQ(host_.unexpected(), 0);
}

// The row of the 24-byte file: typed and clicked values are stored with their change bits. A value
// that is not allowed is dropped silently or refused with a message, and the feed page's time
// factor must fit one byte.
TEST_F(SowCardFeedingRowsTest, BigDutchmanRowAndTimeFactor) {
  FeedBy({{"BigDutch.dat", 24}});
  const int sow = LiveSow();
  auto card = Card(sow, kPageStation);
  EXPECT_TRUE(card->IsControlVisible(1051));
  EXPECT_TRUE(card->IsControlVisible(1032));
  TypeAndEnter(*card, 1032, QStringLiteral("2"));
  TypeAndEnter(*card, 1027, QStringLiteral("-100"));
  Click(*card, 1051, 1);
  Bytes r = Stored("BigDutch.dat", 24, sow);
  EXPECT_EQ(r[14], 2);
  // Offset 7 is read as signed 16 bits, so the typed -100 comes back unchanged.
  EXPECT_EQ(Le16(r, 7), -100);
  EXPECT_EQ(r[2], 1);
  EXPECT_EQ(Le16(r, 0), (1 << 10) | (1 << 5) | (1 << 1));
  // "S" 5 is no value: the field keeps 2. "Mix" 3 is outside 0..2.
  TypeAndEnter(*card, 1032, QStringLiteral("5"));
  EXPECT_EQ(Stored("BigDutch.dat", 24, sow)[14], 2);
  EXPECT_EQ(Shown(*card, 1032), "2");
  host_.AnswerMessageBox(ui::IDOK);
  TypeAndEnter(*card, 1025, QStringLiteral("3"));
  EXPECT_EQ(Stored("BigDutch.dat", 24, sow)[5], 0);
  EXPECT_EQ(host_.questions().size(), 1u);

  // The feed page's time factor takes a byte: 255, not 256.
  EXPECT_EQ(EditCell(*card, 0, 1, "256"), -1);
  EXPECT_EQ(EditCell(*card, 0, 1, "255"), 0);
  EXPECT_EQ(Stored("BigDutch.dat", 24, sow)[15], 255);
  EXPECT_EQ(host_.unexpected(), 0);
}

// Codes typed into 1064 are taken as letters or digits and shown as letters; an unknown code keeps
// the previous one. Another field, a check box and a three-entry combo are stored at once.
TEST_F(SowCardFeedingRowsTest, VelosRowCodesAndColour) {
  FeedBy({{"Velos.dat", 56}});
  const int sow = LiveSow();
  auto card = Card(sow);
  ASSERT_EQ(card->Combo(1067)->count(), 3);
  struct Case {
    const char* typed;
    int stored;
    const char* shown;
  } cases[] = {{"uf", 4, "UF"}, {"N", 2, "N"}, {"3", 3, "F"}, {"x", 2, "N"}};
  for (const Case& c : cases) {
    TypeAndEnter(*card, 1064, QString::fromLatin1(c.typed));
    EXPECT_EQ(Le16(Stored("Velos.dat", 56, sow), 8), c.stored) << c.typed;
    EXPECT_EQ(Shown(*card, 1064), c.shown) << c.typed;
  }
  TypeAndEnter(*card, 1059, QStringLiteral("55"));
  Click(*card, 1066, 1);
  card->Combo(1067)->setCurrentIndex(2);
  // Setting the combo's index does not commit it; the CBN_SELCHANGE command does, storing 2 at
  // offset 13.
  card->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(1067, ui::CBN_SELCHANGE), 0);
  const Bytes r = Stored("Velos.dat", 56, sow);
  EXPECT_EQ(Le16(r, 6), 55);
  EXPECT_EQ(r[10], 1);
  EXPECT_EQ(Le16(r, 13), 2);
  EXPECT_EQ(Le32(r, 0), (1 << 3) | (1 << 2) | (1 << 4) | (1 << 6));
  EXPECT_EQ(host_.unexpected(), 0);
}

// Rows of the 14-byte and the 46-byte files. When the files change, the first file's row is gone,
// and a typed date is stored as a day number.
TEST_F(SowCardFeedingRowsTest, SchauerAndManneBckRows) {
  FeedBy({{"Schauer.dat", 14}});
  const int sow = LiveSow();
  {
    auto card = Card(sow);
    EXPECT_TRUE(card->IsControlVisible(1035));
    TypeAndEnter(*card, 1043, QStringLiteral("12"));
    TypeAndEnter(*card, 1045, QStringLiteral("150"));
    Click(*card, 1007, 1);
    const Bytes r = Stored("Schauer.dat", 14, sow);
    EXPECT_EQ(r[2], 12);
    EXPECT_EQ(Le16(r, 4), 150);
    EXPECT_EQ(r[6], 1);
    EXPECT_EQ(Le16(r, 0), (1 << 1) | (1 << 3) | (1 << 4));
    card->EndDialog(ui::IDOK);
  }
  FeedBy({{"ManneBck.dat", 46}});
  auto card = Card(sow);
  EXPECT_TRUE(card->IsControlVisible(1053));
  EXPECT_FALSE(card->IsControlVisible(1035));
  TypeAndEnter(*card, 1053, QStringLiteral("4"));
  // A date three days back is typed in the herd's own date format; its day number is what lands at
  // offset 7.
  const int day = TodayDayNumber() - 3;
  const std::string typed(FormatDayNumber(day, files_->settings().HerdDayBase).view());
  TypeAndEnter(*card, 1056, QString::fromStdString(typed));
  const Bytes r = Stored("ManneBck.dat", 46, sow);
  EXPECT_EQ(r[4], 4);
  EXPECT_EQ(Le16(r, 7), day);
  EXPECT_EQ(Shown(*card, 1056), typed);
  EXPECT_EQ(Le32(r, 0), (1 << 1) | (1 << 4));
  EXPECT_EQ(host_.unexpected(), 0);
}

// The pen field of a file pair whose pen list is empty, shown beside a station row. A pen that
// does not exist writes nothing, and a negative pen gives the 0..999 range message.
TEST_F(SowCardFeedingRowsTest, FunkiPenBesideTheNedapRowAndAPenThatIsNotThere) {
  FeedBy({{"FunkiSow.dat", 9}, {"FunkiPen.dat", 0}, {"Nedap.dat", 41}});
  const int sow = LiveSow();
  auto card = Card(sow);
  EXPECT_TRUE(card->IsControlVisible(1033));
  EXPECT_TRUE(card->IsControlVisible(1023));
  EXPECT_FALSE(card->IsControlVisible(ids::kPen));
  const Bytes before = Stored("FunkiSow.dat", 9, sow);
  // No Funki pen 5: nothing is written. -5 is outside the pens' range.
  TypeAndEnter(*card, 1033, QStringLiteral("5"));
  EXPECT_EQ(Stored("FunkiSow.dat", 9, sow), before);
  EXPECT_EQ(Shown(*card, 1033), "0");
  host_.AnswerMessageBox(ui::IDOK);
  TypeAndEnter(*card, 1033, QStringLiteral("-5"));
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].text, QStringLiteral("Please enter an integer between 0 and 999."));
  EXPECT_EQ(Stored("FunkiSow.dat", 9, sow), before);
  EXPECT_EQ(host_.unexpected(), 0);
}

// Rows follow the feeding files present and the shown sow. Without files there is no row and the
// page grid moves up. With two station kinds, only the first one's row shows, and only once a sow
// is loaded.
TEST_F(SowCardFeedingRowsTest, RowsFollowTheFilesAndTheSow) {
  // No feeding files: no row, and the page grid right below the master data.
  FeedBy({});
  const int sow = LiveSow();
  {
    auto card = Card(sow);
    for (int id : {1001, 1020, 1033, 1023, 1051, 1035, 1053, 1058}) EXPECT_FALSE(card->IsControlVisible(id)) << id;
    EXPECT_LT(card->event_grid().y(), card->GetDlgItem(1011)->geometry().bottom());
    card->EndDialog(ui::IDOK);
  }
  // None without a sow; with her only the first station kind present.
  FeedBy({{"Schauer.dat", 14}, {"Velos.dat", 56}});
  CardSowIndex = -1;
  CardOpenMode = 0;
  SowCardDialog card(*files_);
  card.Create();
  EXPECT_FALSE(card.IsControlVisible(1035));
  EXPECT_FALSE(card.IsControlVisible(1058));
  TypeAndEnter(card, ids::kSowNumber, QString::fromStdString(std::string(sows().at(sow).number())));
  ASSERT_EQ(card.sow_index(), sow);
  EXPECT_TRUE(card.IsControlVisible(1035));
  EXPECT_FALSE(card.IsControlVisible(1058));
  EXPECT_EQ(host_.unexpected(), 0);
}

// A weaning registered through the opening mode takes a sow out of the station at once, without a
// question, in the file and on the card.
TEST_F(SowCardFeedingRowsTest, AWeaningRegisteredOnTheCardTakesTheSowOutOfTheStation) {
  FeedBy({{"Trans.dat", 24}});
  const int sow = SowWithKnownHistory();  // nursing 14 piglets
  Store("Trans.dat", 24, sow, 2, {1, 5});
  CardSowIndex = sow;
  CardOpenMode = kEventWeaning;
  SowCardDialog card(*files_);
  card.Create();
  QApplication::processEvents();
  ASSERT_EQ(host_.questions().size(), 0u);
  // LoadedKind shows the weaning came back from the file as stored, not only as the edited kind.
  ASSERT_EQ(card.model().lists().main.rows.back().LoadedKind(), kEventWeaning);
  // Out of the station, in the file and on the card; her pen field is back.
  const Bytes t = Stored("Trans.dat", 24, sow);
  EXPECT_EQ(t[2], 0);
  EXPECT_NE(Le16(t, 0) & (1 << 1), 0);
  EXPECT_EQ(card.IsDlgButtonChecked(1001), 0);
  EXPECT_TRUE(card.IsControlVisible(ids::kPen));
  card.EndDialog(ui::IDOK);
}

// A tap-and-hold, simulated by its timer, opens the sow's pen screen in mode 3, and a click on the
// pen picture opens it in mode -3. A card opened from a pen screen ends instead.
TEST_F(SowCardFeedingRowsTest, TapAndHoldOnThePenFieldsOpensTheSowsPenScreen) {
  int opened_pen = -1, opened_mode = 0;
  // The runner only records the globals the card sets before opening a pen screen.
  const auto runner = [&](QWidget*) {
    opened_pen = PenScreenPen;
    opened_mode = PenScreenMode;
  };
  SetSowPenScreenRunner(kDm5020SowPens, runner);
  const int sow = LiveSow();
  Store("SoData.dat", 24, sow, 10, {103, 0});
  Reopen();
  auto card = Card(sow);
  card->SendMessage(ui::WM_TIMER, ids::kTimerDm5020PenScreen, 0);
  EXPECT_EQ(opened_pen, 103);
  EXPECT_EQ(opened_mode, 3);
  // Cleared after the screen returns, so a later timer does not take the card for one opened from
  // a pen screen.
  EXPECT_EQ(PenScreenPen, 0);
  opened_pen = -1;
  card->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(1129, ui::STN_CLICKED), 0);
  EXPECT_EQ(opened_pen, 103);
  EXPECT_EQ(opened_mode, -3);
  // Opened from a pen screen, the card goes back to it.
  PenScreenPen = 103;
  card->SendMessage(ui::WM_TIMER, ids::kTimerDm5020PenScreen, 0);
  EXPECT_TRUE(card->ended());
  SetSowPenScreenRunner(kDm5020SowPens, nullptr);
}

// Saves pictures of the station rows, the visits page and the feed page in Danish and English. One
// sow carries the station record, another sow carries two visits.
TEST_F(SowCardFeedingRowsTest, PicturesOfTheTransAndNedapRowsAndTheStationPage) {
  const int index = SowWithKnownHistory();
  FeedBy({{"Trans.dat", 24}}, {"Besog.dat"});
  Store("Trans.dat", 24, index, 2, {1, 5, 3, 2, 0, 0, 38, 0});
  // Two visits of a sow of the herd: 7:05 on 3/2 at station 4, 12:30 on 4/2.
  const int visited = LiveSow();
  Store("Besog.dat", 7 * 8, visited, 0, {3, 2, 7, 5, 4, 0, 125, 0, 4, 2, 12, 30, 5, 0, 0, 1});
  for (int language : {0, 1}) {
    LanguageIndex = language;
    const std::string code(LanguageCode(language));
    auto trans = Card(index);
    testsupport::SaveScreenshot(*trans, "sow_card_trans_rows_" + code + ".png");
    trans->EndDialog(ui::IDOK);
    auto visits = Card(visited, kPageStation);
    // The visit's time is shown as hours and minutes with two-digit minutes.
    EXPECT_EQ(visits->event_grid().GetCellText(1, 2), "7:05");
    testsupport::SaveScreenshot(*visits, "sow_card_station_page_" + code + ".png");
    visits->EndDialog(ui::IDOK);
  }
  FeedBy({{"Nedap.dat", 41}});
  Store("Nedap.dat", 41, index, 5, {1, 4, 17, 1, 1, 0, 12});
  for (int language : {0, 1}) {
    LanguageIndex = language;
    const std::string code(LanguageCode(language));
    auto nedap = Card(index);
    // The control shows the value stored for it in the record written above.
    EXPECT_EQ(Shown(*nedap, 1038), "17");
    testsupport::SaveScreenshot(*nedap, "sow_card_nedap_rows_" + code + ".png");
    nedap->EndDialog(ui::IDOK);
    auto feed = Card(index, kPageStation);
    testsupport::SaveScreenshot(*feed, "sow_card_nedap_feed_page_" + code + ".png");
    feed->EndDialog(ui::IDOK);
  }
}

}  // namespace
}  // namespace veltrano::trugo
