// What the screens draw into their grids, in every language: each heading,
// label and value at its column's width in the cell's font, and the columns
// of the lists that show them all at once inside the list's window. Each
// screen opens on the sample herd as the user opens it; a failure names the
// screen, the grid, the cell and the language.
#include <QComboBox>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "handheld/devices/sync/sync_dialog.h"
#include "handheld/feeding/testing/pen_files.h"
#include "handheld/feeding/ui/dm5020_pen_dialog.h"
#include "handheld/resources/dialogs/feeding_ids.h"
#include "handheld/grid/GridCtrl.h"
#include "handheld/grid/GridTextFit.h"
#include "handheld/registers/batches/gilt_numbering_dialog.h"
#include "handheld/registers/gilts/gilt_file.h"
#include "handheld/registers/gilts/gilt_pick_dialog.h"
#include "handheld/resources/dialogs/generic_dialog_ids.h"
#include "handheld/resources/dialogs/sow_card_ids.h"
#include "handheld/registers/gilts/gilt_card_dialog.h"
#include "handheld/resources/dialogs/gilt_card_ids.h"
#include "handheld/registers/gilts/gilt_work_list_dialog.h"
#include "handheld/registers/batches/order_record.h"
#include "handheld/registers/batches/orders_dialog.h"
#include "handheld/registers/worklist/sow_work_list.h"
#include "handheld/registers/worklist/sow_work_list_commands.h"
#include "handheld/registers/worklist/sow_work_list_dialog.h"
#include "handheld/registers/batches/test_batch_dialog.h"
#include "handheld/registers/youngstock/young_stock_dialog.h"
#include "handheld/registers/youngstock/young_stock_record.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/interval_settings_dialog.h"
#include "handheld/shell/language_codec.h"
#include "handheld/shell/language_dialog.h"
#include "handheld/shell/reader_test_dialog.h"
#include "handheld/sowcard/cycle_history.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "handheld/user_paths/drawn_texts_check.h"
#include "handheld/user_paths/sync_job_list_desk.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "platform/ui/layout_check.h"

namespace veltrano::trugo {
namespace {

class DrawnTextsTest : public UserPathFixture {
 protected:
  void SetUp() override {
    UserPathFixture::SetUp();
    DataFileRecords records(files());
    ASSERT_TRUE(pen_files::MakeEveryDm5020PenType(records).ok());
    // Every gilt status shows somewhere in the lists: the first gilts take
    // one each, from active to delivered.
    GiltFile gilts(files());
    for (int status = kGiltActive; status <= kGiltDelivered && status < gilts.count(); ++status) {
      Result<GiltRecord> gilt = gilts.Read(status);
      ASSERT_TRUE(gilt.ok());
      gilt->set_status(static_cast<int8_t>(status));
      ASSERT_TRUE(gilts.Write(status, *gilt).ok());
    }
  }
  void TearDown() override {
    CardSowIndex = -1;
    CardGiltIndex = -1;
    CardOpenMode = 0;
    UseLanguage(saved_language_);
    UserPathFixture::TearDown();
  }

  // The synchronisation screen's desk, started when the screen is first checked.
  std::optional<SyncJobListDesk> sync_desk_;

  template <class Screen>
  static std::unique_ptr<Screen> Opened(std::unique_ptr<Screen> screen) {
    screen->Create();
    return screen;
  }
  // The open screen `screen`, taken over, with its grids to check.
  template <class Screen>
  static OpenScreen Showing(std::unique_ptr<Screen>& screen, std::vector<ShownGrid> grids) {
    return OpenScreen{std::move(screen), std::move(grids)};
  }

  using Opener = std::function<OpenScreen()>;
  struct ScreenRow {
    std::string name;
    Opener open;
  };

  // Every screen and view whose grids show headings or fixed labels.
  std::vector<ScreenRow> Screens() {
    std::vector<ScreenRow> rows;
    // The sow work list in each of its lists: the columns change with the list.
    const size_t lists = SowWorkListDialog(files()).list().Menu().size();
    for (size_t k = 0; k < lists; ++k) {
      rows.push_back({"sow work list " + std::to_string(k), [this, k] {
                        auto list = Opened(std::make_unique<SowWorkListDialog>(files()));
                        list->ChooseList(list->list().Menu()[k]);
                        return Showing(list, {{"list", &list->list_grid()}});
                      }});
    }
    rows.push_back({"sow work list station overlay", [this] {
                      auto list = Opened(std::make_unique<SowWorkListDialog>(files()));
                      list->ChooseList(list->list().Menu()[1]);
                      host_.AnswerMenu(work_list_commands::kTransponder);
                      list->WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(SowWorkListDialog::kFunctionsMenu, 0), 0);
                      return Showing(list, {{"overlay", &list->overlay_grid()}});
                    }});
    for (const GiltList kind : {GiltList::kFind, GiltList::kGilts, GiltList::kRestFeed, GiltList::kMedicine}) {
      rows.push_back({"gilt work list " + std::to_string(static_cast<int>(kind)), [this, kind] {
                        auto list = Opened(std::make_unique<GiltWorkListDialog>(files()));
                        list->ChooseList(kind);
                        return Showing(list, {{"list", &list->list_grid()}});
                      }});
    }
    rows.push_back({"gilt work list overlay", [this] {
                      auto list = Opened(std::make_unique<GiltWorkListDialog>(files()));
                      list->RunFunction(gilt_work_commands::kOverlay);
                      return Showing(list, {{"overlay", &list->overlay_grid()}});
                    }});
    for (const GiltView view : {GiltView::kSupplementary, GiltView::kMedicine, GiltView::kVisits}) {
      rows.push_back({"gilt card view " + std::to_string(static_cast<int>(view)), [this, view] {
                        CardGiltIndex = 1;
                        CardOpenMode = 0;
                        auto card = Opened(std::make_unique<GiltCardDialog>(files()));
                        card->ChooseView(view);
                        return Showing(card, {{"list", &card->list_grid()}});
                      }});
    }
    for (int kind = kYoungNone; kind <= kYoungSlaughtered; ++kind) {
      rows.push_back({"young stock kind " + std::to_string(kind), [this, kind] {
                        auto young = Opened(std::make_unique<YoungStockDialog>(files()));
                        young->ChooseKind(kind);
                        return Showing(young, {{"list", &young->grid()}});
                      }});
    }
    rows.push_back({"young stock treatments", [this] {
                      auto treatments = Opened(std::make_unique<YoungStockTreatmentDialog>(files()));
                      return Showing(treatments, {{"list", &treatments->grid()}});
                    }});
    rows.push_back({"orders", [this] {
                      auto orders = Opened(std::make_unique<OrdersDialog>(files()));
                      return Showing(orders, {{"list", &orders->grid()}});
                    }});
    rows.push_back({"order animals", [this] {
                      auto animals = std::make_unique<OrderAnimalsDialog>(files());
                      animals->SetOrder(0, *OrderFile(files()).Read(0));
                      animals->Create();
                      return Showing(animals, {{"list", &animals->grid()}, {"statistics", &animals->statistics()}});
                    }});
    rows.push_back({"test batches", [this] {
                      auto batches = Opened(std::make_unique<TestBatchDialog>(files()));
                      return Showing(batches, {{"batches", &batches->batch_grid()}, {"animals", &batches->animal_grid()}});
                    }});
    rows.push_back({"date check", [this] {
                      auto dates = Opened(std::make_unique<IntervalSettingsDialog>(files()));
                      return Showing(dates, {{"windows", &dates->window_grid(), true}});
                    }});
    rows.push_back({"synchronisation", [this] {
                      if (!sync_desk_) sync_desk_.emplace(files());
                      auto sync = sync_desk_->Open();
                      return Showing(sync, {{"job list", &sync->job_list()}});
                    }});
    rows.push_back({"DM5020 pens", [this] {
                      auto pens = std::make_unique<DM5020PenDialog>(files());
                      pens->SetNames("DM5020", "Stald 1");
                      pens->Create();
                      pens->OnListActivate(2, 3);
                      return Showing(pens, {{"list", &pens->list_grid()}, {"detail", &pens->detail_grid()}});
                    }});
    // The sow card on each of its eight pages, chosen from the page menu,
    // on a sow with rows to show there.
    for (int page = kPageMating; page < kPageCount; ++page) {
      rows.push_back({"sow card page " + std::to_string(page), [this, page] {
                        auto card = ShowCardOnPage(SowForPage(page), page);
                        // The weaning page keeps all its columns on the screen.
                        return Showing(card, {{"events", &card->event_grid(), page == kPageWeaning},
                                              {"statistics", &card->stats_grid(), true}});
                      }});
    }
    // The field editor of the sow card on each kind of event (Enter on one
    // of the event's cells) and on the master data (Enter in the entry day).
    struct EditorOpening {
      const char* what;
      int page;
      int column;
    };
    for (const EditorOpening& opening : {EditorOpening{"mating", kPageOverview, 1}, EditorOpening{"farrowing", kPageOverview, 7},
                                         EditorOpening{"weaning", kPageOverview, 14},
                                         EditorOpening{"supplementary", kPageSupplementary, 1},
                                         EditorOpening{"medicine", kPageMedicine, 1}}) {
      rows.push_back({std::string("sow card editor ") + opening.what, [this, opening] {
                        auto card = ShowCardOnPage(SowForPage(opening.page), opening.page);
                        grid::CGridCtrl& events = card->event_grid();
                        int row = 1;
                        while (row < events.GetRowCount() && events.GetCellData(row, opening.column) < 0) ++row;
                        events.setFocus();
                        events.SetFocusCell(row, opening.column);
                        Press(Qt::Key_Return);
                        EXPECT_GT(card->edit_kind(), 1) << opening.what;
                        return Showing(card, {{"editor", &card->editor_grid()}});
                      }});
    }
    rows.push_back({"sow card editor master data", [this] {
                      auto card = ShowCardOnPage(SowWithAFarrowing(), kPageOverview);
                      card->GetDlgItem(sow_card_ids::kEntry)->setFocus();
                      Press(Qt::Key_Return);
                      EXPECT_EQ(card->edit_kind(), 1);
                      return Showing(card, {{"editor", &card->editor_grid()}});
                    }});
    rows.push_back({"gilt numbering", [this] {
                      auto numbering = std::make_unique<GiltNumberingDialog>(files());
                      // A litter of six with the sow, numbered from today's farrowing.
                      SowRecord sow = files().sow_table().at(SowWithAFarrowing());
                      sow.set_piglets_with_sow(6);
                      EXPECT_TRUE(numbering->SetLitter(sow, 3, static_cast<int16_t>(TodayDayNumber())).ok());
                      Show(*numbering);
                      TapBarButton(*numbering, 0);
                      EXPECT_TRUE(QTest::qWaitFor([&] { return numbering->grid().GetRowCount() > 1; }, 5000));
                      return Showing(numbering, {{"animals", &numbering->grid()}});
                    }});
    rows.push_back({"language", [this] {
                      auto languages = Opened(std::make_unique<LanguageDialog>(files()));
                      return Showing(languages, {{"languages", &languages->language_grid(), true}});
                    }});
    rows.push_back({"reader test", [this] {
                      auto test = Opened(std::make_unique<ReaderTestDialog>(files()));
                      // One fixed column, which cannot be scrolled into view.
                      return Showing(test, {{"readings", &test->test_grid(), true}});
                    }});
    rows.push_back({"DM5020 pen halves", [this] {
                      auto pens = ShowPenHalves();
                      return Showing(pens, {{"halves", &pens->sub_grid()}});
                    }});
    return rows;
  }

  // The DM5020 pen screen with pens counted in two halves (the network
  // set-up's option, for this screen only), on the halves of its first NORM
  // pen: the NORM view, then Enter on the pen's count.
  std::unique_ptr<DM5020PenDialog> ShowPenHalves() {
    const uint8_t flags = files().settings().DisplayFlags;
    EXPECT_TRUE(files().settings_file().WriteDisplayFlags(flags | 0x02).ok());
    auto pens = std::make_unique<DM5020PenDialog>(files());
    pens->SetNames("DM5020", "Stald 1");
    Show(*pens);
    EXPECT_TRUE(files().settings_file().WriteDisplayFlags(flags).ok());
    QComboBox* views = pens->Combo(feeding_ids::kPenView);
    views->setFocus();
    QTest::keyClick(views, Qt::Key_Down);
    pens->list_grid().setFocus();
    pens->list_grid().SetFocusCell(2, 1);
    Press(Qt::Key_Return);
    EXPECT_FALSE(pens->sub_grid().isHidden());
    return pens;
  }

  // A sow removed today: on her card, Enter in the removal field registers
  // the removal and opens its editor, whose Escape confirms it.
  int RemoveASow() {
    CardSowIndex = SowWithAFarrowing();
    CardOpenMode = -kPageOverview;
    SowCardDialog card(files());
    Show(card);
    card.GetDlgItem(sow_card_ids::kRemoval)->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(card.edit_kind(), kEventRemoval);
    Press(Qt::Key_Escape);
    EXPECT_EQ(card.edit_kind(), 0);
    return CardSowIndex;
  }

  // The card of sow `sow` on `page`, chosen from its page menu.
  std::unique_ptr<SowCardDialog> ShowCardOnPage(int sow, int page) {
    CardSowIndex = sow;
    CardOpenMode = -kPageOverview;
    auto card = std::make_unique<SowCardDialog>(files());
    Show(*card);
    host_.AnswerMenu(page + 1);
    TapBarButton(*card, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return host_.unused_answers() == 0; }, 5000));
    EXPECT_EQ(card->page(), page);
    return card;
  }

  // A sow with rows on `page`: her cycle for the cycle pages, else her
  // entries of the page's list; the sow with a farrowing when none has any.
  int SowForPage(int page) {
    SowCardModel model(files());
    for (int i = 0; i < files().sow_table().size(); ++i) {
      model.set_sow_index(i);
      EXPECT_TRUE(model.LoadEvents(true).ok());
      const SowEventLists& lists = model.lists();
      const bool has_rows = page == kPageSupplementary ? lists.supplementary.count() > 1
                            : page == kPageMedicine    ? lists.medicine.count() > 1
                            : page == kPageWork        ? lists.work.count() > 1
                                                       : lists.main.count() > 3;
      if (has_rows) return i;
    }
    return SowWithAFarrowing();
  }
};

TEST_F(DrawnTextsTest, EveryGridTextFitsInEveryLanguage) {
  const std::vector<ScreenRow> screens = Screens();
  std::vector<DrawnTextFault> faults;
  GridReadings readings;
  int cells_checked = 0;
  for (int language = 0; language < kLanguageCount; ++language) {
    UseLanguage(language);
    const std::string code(LanguageCode(language));
    for (const ScreenRow& screen : screens) {
      const OpenScreen open = screen.open();
      cells_checked += CheckDrawnTexts(screen.name, open, code, faults, &readings);
    }
  }
  EXPECT_GT(cells_checked, 16 * 2000);
  EXPECT_TRUE(faults.empty()) << faults.size() << " drawn texts or lists do not fit:\n" << Listing(faults);
  // Within one grid, two different headings never read the same.
  const std::vector<DrawnTextFault> alike = readings.AlikeTexts();
  EXPECT_TRUE(alike.empty()) << alike.size() << " texts read as another text of their grid:\n" << Listing(alike);
}

// The sow card's page 7 in every language for each feeding-station system
// whose page shows feed (Nedap, Big Dutchman, ManneBck, Velos): the herd
// gets that system's station file, one record per sow, and is opened anew.
TEST_F(DrawnTextsTest, StationFeedPagesFitInEveryLanguage) {
  struct StationFile {
    const char* name;
    int record_size;
  };
  const StationFile kStationFiles[] = {{"Nedap.dat", 41}, {"BigDutch.dat", 24}, {"ManneBck.dat", 46}, {"Velos.dat", 56}};
  const int sow = SowWithAFarrowing();
  int records = 0;
  for (int i = 0; i < files().sow_table().size(); ++i) {
    records = std::max(records, static_cast<int>(files().sow_table().at(i).file_number()));
  }
  const std::filesystem::path data = files().DataFilePath("Soer.dat").parent_path();
  std::vector<DrawnTextFault> faults;
  GridReadings readings;
  for (const StationFile& station : kStationFiles) {
    SCOPED_TRACE(station.name);
    app_.reset();
    for (const StationFile& other : kStationFiles) std::filesystem::remove(data / other.name);
    {
      // The header (no counts, the set's generation), then zero records.
      std::ofstream out(data / station.name, std::ios::binary);
      const uint32_t words[3] = {0, 0, pen_files::SowFileGeneration(data)};
      for (uint32_t w : words) {
        for (int k = 0; k < 4; ++k) out.put(static_cast<char>(w >> (8 * k)));
      }
      const std::string zeros(static_cast<size_t>(records) * static_cast<size_t>(station.record_size), '\0');
      out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    app_ = std::make_unique<HandheldApp>(HandheldOptions{temp_.path()});
    ASSERT_TRUE(app_->StartUp());
    for (int language = 0; language < kLanguageCount; ++language) {
      UseLanguage(language);
      const std::unique_ptr<SowCardDialog> card = ShowCardOnPage(sow, kPageStation);
      const OpenScreen shown{nullptr, {{"events", &card->event_grid()}}};
      CheckDrawnTexts(std::string("sow card feed page ") + station.name, shown, std::string(LanguageCode(language)),
                      faults, &readings);
    }
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " drawn texts do not fit:\n" << Listing(faults);
  const std::vector<DrawnTextFault> alike = readings.AlikeTexts();
  EXPECT_TRUE(alike.empty()) << alike.size() << " texts read as another text of their grid:\n" << Listing(alike);
}

// The halves of a DM5020 pen show both halves and their sum side by side,
// with no sideways scrolling.
TEST_F(DrawnTextsTest, Dm5020HalvesGridShowsAllItsColumns) {
  const std::unique_ptr<DM5020PenDialog> pens = ShowPenHalves();
  ASSERT_FALSE(pens->sub_grid().isHidden());
  EXPECT_EQ(grid::ColumnsFitProblem(pens->sub_grid()), std::nullopt);
}

// The sow card's removal day shows whole, its field inside the card with
// its frame, beside the label "Afgang" in every language.
TEST_F(DrawnTextsTest, RemovalDayShowsWholeInsideTheCard) {
  const int removed = RemoveASow();
  ASSERT_GE(removed, 0);
  for (int language = 0; language < kLanguageCount; ++language) {
    UseLanguage(language);
    SCOPED_TRACE(LanguageCode(language));
    CardSowIndex = removed;
    CardOpenMode = -kPageOverview;
    SowCardDialog card(files());
    Show(card);
    const QWidget* field = card.GetDlgItem(sow_card_ids::kRemoval);
    const QWidget* label = card.GetDlgItem(sow_card_ids::kRemovalLabel);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(card.GetDlgItemText(sow_card_ids::kRemoval).size(), 6);
    EXPECT_EQ(ui::ShownTextProblem(*field), std::nullopt);
    EXPECT_EQ(ui::ShownTextProblem(*label), std::nullopt);
    const int right = field->mapTo(&card, QPoint(field->width(), 0)).x();
    EXPECT_LT(right, card.client_area()->width()) << "the field's right frame is off the card";
  }
}

// The gilt pick list shows one line per gilt (id, sex, breed, age) whole:
// the list cannot be scrolled sideways.
TEST_F(DrawnTextsTest, GiltPickLinesShowWhole) {
  GiltFile gilts(files());
  std::vector<int32_t> indices;
  for (int32_t k = 0; k < gilts.count(); ++k) indices.push_back(k);
  ASSERT_FALSE(indices.empty());
  std::vector<DrawnTextFault> faults;
  for (int language = 0; language < kLanguageCount; ++language) {
    UseLanguage(language);
    GiltPickDialog pick(gilts);
    pick.SetGilts(static_cast<int>(indices.size()), indices.data());
    Show(pick);
    const QListWidget* list = pick.List(generic_ids::kList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), static_cast<int>(indices.size()));
    for (DrawnTextFault& f : CheckListLines("gilt pick", *list, std::string(LanguageCode(language)))) faults.push_back(f);
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " lines do not fit:\n" << Listing(faults);
}

// A data value shows whole in every language: the sample's gilts and batch
// animals carry 11-character ids ("DK120010125"), shown on the gilt card's id
// field and in the open batch's animal list.
TEST_F(DrawnTextsTest, ElevenCharacterAnimalIdsShowWhole) {
  for (int language : {0, 5, 13}) {  // Danish, German, Russian
    UseLanguage(language);
    CardGiltIndex = 1;
    CardOpenMode = 0;
    GiltCardDialog card(files());
    Show(card);
    const QString id = card.GetDlgItemText(gilt_card_ids::kDyrId);
    ASSERT_EQ(id.size(), 11) << id.toStdString();
    const QWidget* field = card.GetDlgItem(gilt_card_ids::kDyrId);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(ui::ShownTextProblem(*field), std::nullopt) << id.toStdString();

    // The batches: Enter on each row until one opens its animals.
    TestBatchDialog batches(files());
    Show(batches);
    grid::CGridCtrl& list = batches.batch_grid();
    for (int row = 1; row < list.GetRowCount() && !batches.model().is_open(); ++row) {
      list.setFocus();
      list.SetFocusCell(row, 0);
      Press(Qt::Key_Return);
    }
    ASSERT_TRUE(batches.model().is_open());
    grid::CGridCtrl& animals = batches.animal_grid();
    ASSERT_GT(animals.GetRowCount(), 1);
    for (int row = 1; row < animals.GetRowCount(); ++row) {
      const std::string shown = animals.GetCellText(row, 0);
      if (shown.empty()) continue;
      EXPECT_EQ(shown.size(), 11u) << shown;
      EXPECT_EQ(grid::CellTextProblem(animals, row, 0), std::nullopt) << shown;
    }
  }
}

}  // namespace
}  // namespace veltrano::trugo
