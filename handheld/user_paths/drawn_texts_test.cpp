// What the screens draw into their grids, in every language: each heading,
// each fixed label (the sow card's statistics) at its column's width in the
// cell's font, and the columns of the lists that show them all at once
// inside the list's window. Each screen opens on the sample herd as the user opens
// it; a failure names the screen, the grid, the cell and the language.
#include <functional>
#include <iostream>
#include <sstream>

#include "handheld/devices/sync/sync_dialog.h"
#include "handheld/feeding/ui/dm5020_pen_dialog.h"
#include "handheld/grid/GridCtrl.h"
#include "handheld/grid/GridTextFit.h"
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
#include "handheld/sowcard/cycle_history.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "platform/ui/layout_check.h"

namespace veltrano::trugo {
namespace {

// One grid of an open screen and what of it is checked.
struct ShownGrid {
  std::string name;
  grid::CGridCtrl* grid;
  std::vector<int32_t> label_columns = {};  // columns of fixed labels that are not fixed cells
  bool fits_window = false;                 // all columns side by side in the window (else scrolled sideways)
};

// A screen opened in the current language, with the grids it draws.
struct OpenScreen {
  std::unique_ptr<ui::Dialog> dialog;
  std::vector<ShownGrid> grids;
};

struct Failure {
  std::string screen;
  std::string grid;
  int32_t row;
  int32_t col;
  std::string language;
  std::string text;
  std::string problem;
};

// Headings whose text and column width are both fixed for the screen and
// that the grids' bold face cannot show whole: known, listed, not widened.
// The Danish and English texts are the fixed ones; the cycle grid's first
// column is narrower than one letter, so no language can shorten into it.
struct FixedCut {
  const char* screen_prefix;
  const char* grid;
  int32_t col;  // -1: any column
  const char* text;  // nullptr: any text in any language
};
constexpr FixedCut kFixedCuts[] = {
    {"sow work list", "list", 4, "Loc From"},        {"sow work list", "list", 11, "Voucher"},
    {"gilt work list", "list", 4, "EarTag"},         {"gilt work list", "list", 5, "Loc From"},
    {"gilt work list", "list", 10, "Voucher"},       {"gilt card", "list", 4, "Voucher"},
    {"young stock", "list", -1, "Loc From"},         {"young stock", "list", 2, "Num."},
    {"young stock treatments", "list", 6, "Done"},   {"order animals", "list", 2, "Loc From"},
    {"order animals", "list", 6, "EarTag"},          {"DM5020 pens", "list", 0, "Loc From"},
    {"sow card", "events", 8, "BA"},                 {"sow card", "events", 0, nullptr},
};

bool IsFixedCut(const std::string& screen, const std::string& grid, int32_t col, const std::string& language,
                const std::string& text) {
  for (const FixedCut& cut : kFixedCuts) {
    if (screen.rfind(cut.screen_prefix, 0) != 0 || grid != cut.grid || (cut.col >= 0 && cut.col != col)) continue;
    if (cut.text == nullptr) return true;
    if ((language == "DK" || language == "GB") && text == cut.text) return true;
  }
  return false;
}

std::string Listing(const std::vector<Failure>& failures) {
  std::ostringstream out;
  for (const Failure& f : failures) {
    out << f.screen << ", " << f.grid;
    if (f.row >= 0) out << " cell (" << f.row << ", " << f.col << ")";
    out << ", " << f.language;
    if (!f.text.empty()) out << ": \"" << f.text << "\"";
    out << ": " << f.problem << "\n";
  }
  return out.str();
}

class DrawnTextsTest : public UserPathFixture {
 protected:
  void TearDown() override {
    CardSowIndex = -1;
    CardGiltIndex = -1;
    CardOpenMode = 0;
    UseLanguage(saved_language_);
    UserPathFixture::TearDown();
  }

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
                      return Showing(dates, {{"windows", &dates->window_grid(), {}, true}});
                    }});
    rows.push_back({"synchronisation", [this] {
                      auto sync = Opened(std::make_unique<sync::SyncDialog>(files()));
                      return Showing(sync, {{"job list", &sync->job_list(), {}, true}});
                    }});
    rows.push_back({"DM5020 pens", [this] {
                      auto pens = std::make_unique<DM5020PenDialog>(files());
                      pens->SetNames("DM5020", "Stald 1");
                      pens->Create();
                      pens->OnListActivate(2, 3);
                      return Showing(pens, {{"list", &pens->list_grid()}, {"detail", &pens->detail_grid()}});
                    }});
    rows.push_back({"sow card", [this] {
                      CardSowIndex = SowWithAFarrowing();
                      CardOpenMode = -kPageOverview;
                      auto card = Opened(std::make_unique<SowCardDialog>(files()));
                      return Showing(card, {{"events", &card->event_grid()}, {"statistics", &card->stats_grid(), {0, 2}}});
                    }});
    return rows;
  }
};

TEST_F(DrawnTextsTest, EveryGridHeadingAndLabelFitsInEveryLanguage) {
  const std::vector<ScreenRow> screens = Screens();
  std::vector<Failure> failures;
  std::vector<Failure> fixed_cuts;
  int cells_checked = 0;
  for (int language = 0; language < kLanguageCount; ++language) {
    UseLanguage(language);
    const std::string code(LanguageCode(language));
    for (const ScreenRow& screen : screens) {
      OpenScreen open = screen.open();
      for (const ShownGrid& shown : open.grids) {
        cells_checked += shown.grid->GetColumnCount();
        for (const grid::CellTextFault& fault : grid::CheckLabelTexts(*shown.grid, shown.label_columns)) {
          const Failure failure{screen.name, shown.name, fault.row, fault.col, code, fault.text, fault.problem};
          (IsFixedCut(screen.name, shown.name, fault.col, code, fault.text) ? fixed_cuts : failures).push_back(failure);
        }
        if (!shown.fits_window) continue;
        if (auto problem = grid::ColumnsFitProblem(*shown.grid)) {
          failures.push_back({screen.name, shown.name, -1, -1, code, "", *problem});
        }
      }
    }
  }
  EXPECT_GT(cells_checked, 16 * 40);
  std::cout << fixed_cuts.size() << " fixed headings cut by their fixed columns:\n" << Listing(fixed_cuts);
  EXPECT_TRUE(failures.empty()) << failures.size() << " drawn texts or lists do not fit:\n" << Listing(failures);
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
