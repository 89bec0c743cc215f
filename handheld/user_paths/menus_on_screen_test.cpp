// The pop-up menus as a user opens them, through the real menus of the Qt
// host: each screen's command-bar menus (tapped, or reached with the digit
// keys from another open menu), their sub-menus, the main menu's general
// menu and the barn buttons' pop-ups. Every one must lie on the handheld's
// screen, and a command-bar menu below its bar.
#include <QApplication>
#include <algorithm>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/link_settings.h"
#include "handheld/feeding/ui/feeding_barn_screens.h"
#include "handheld/registers/batches/order_record.h"
#include "handheld/registers/batches/orders_dialog.h"
#include "handheld/registers/youngstock/young_stock_dialog.h"
#include "handheld/shell/barn_screens.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_dialog.h"
#include "handheld/shell/main_menu_model.h"
#include "handheld/sowcard/card_opening.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "platform/ui/command_bar.h"
#include "platform/ui/main_window.h"
#include "testing/support/screenshot.h"

namespace veltrano::trugo {
namespace {

// The scripted host, but with the real pop-up menus.
class RealMenusHost : public ui::ScriptedUiHost {
 public:
  int TrackPopupMenu(const ui::PopupRequest& request) override { return menus_.TrackPopupMenu(request); }

 private:
  ui::QtUiHost menus_;
};

// One menu as it showed, in desktop coordinates.
struct SeenMenu {
  QRect place;
  bool sub_menu = false;
};

// Waits for the pop-up menus the user opens next. Each is measured, then
// every sub-menu entry is opened (the entry made current, then the right
// arrow key) and measured in turn, and closed again with Escape; the menu
// itself is then closed with the next key of `closing`: a digit opens
// another button's menu, which is measured the same way, Escape ends.
class MenuWatcher {
 public:
  explicit MenuWatcher(std::string closing) : closing_(std::move(closing)) { Poll(); }

  bool done() const { return next_ == closing_.size(); }
  const std::vector<SeenMenu>& seen() const { return seen_; }

 private:
  void Poll() {
    if (done()) return;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || menu == last_.data()) {
      QTimer::singleShot(0, &alive_, [this] { Poll(); });
      return;
    }
    last_ = menu;
    Measure(*menu, false);
    const char key = closing_[next_++];
    if (key == '\x1b') {
      QTest::keyClick(menu, Qt::Key_Escape);
    } else {
      QTest::keyClick(menu, key);
    }
    QTimer::singleShot(0, &alive_, [this] { Poll(); });
  }

  void Measure(QMenu& menu, bool sub_menu) {
    seen_.push_back({menu.geometry(), sub_menu});
    for (QAction* entry : menu.actions()) {
      QMenu* sub = entry->menu();
      if (sub == nullptr) continue;
      menu.setActiveAction(entry);
      QTest::keyClick(&menu, Qt::Key_Right);
      if (!QTest::qWaitFor([sub] { return sub->isVisible(); }, 5000)) {
        ADD_FAILURE() << "the sub-menu " << entry->text().toStdString() << " did not open";
        continue;
      }
      Measure(*sub, true);
      QTest::keyClick(sub, Qt::Key_Escape);
    }
  }

  std::string closing_;
  std::size_t next_ = 0;
  QPointer<QMenu> last_;
  std::vector<SeenMenu> seen_;
  QObject alive_;  // a poll still queued when the watcher goes is dropped
};

// How a menu is opened: a tap on a command-bar button or on a control of
// the screen (the main menu's icons); then the digits typed into the menus
// that open, one each, before Escape closes the last.
struct Opening {
  int bar_button = -1;
  int control = 0;
  std::string digits;
};

struct MenuScreen {
  const char* name;
  std::function<std::unique_ptr<ui::Dialog>()> open;
  std::vector<Opening> openings;
  int sub_menus;  // sub-menus the openings reach
};

class MenusOnScreenTest : public UserPathFixture {
 protected:
  void TearDown() override {
    SetBarnScreens(nullptr);
    CardSowIndex = -1;
    CardOpenMode = 0;
    CardGiltIndex = -1;
    UserPathFixture::TearDown();
  }

  // A pen barn's file with no pens, of the set's generation: the main menu
  // shows its barn button.
  void WriteEmptyPenFile(const char* name) {
    const int32_t generation = files().header(DataFileId::kSoer).generation;
    char header[12] = {};
    for (int k = 0; k < 4; ++k) header[8 + k] = static_cast<char>((generation >> (8 * k)) & 0xFF);
    std::ofstream(files().DataFilePath(name), std::ios::binary).write(header, sizeof header);
  }

  // Node settings for a networked barn: its button opens the pop-up.
  void ConfigureBarn(const char* kind_name) {
    registry::Registry registry(files().root().RegistryFile());
    FeedNodeSettings node;
    node.FeedNodeAddress.sin_family = AF_INET;
    node.FeedNodeAddress.sin_addr.s_addr = htonl(0x7F000063);  // 127.0.0.99
    node.FeedNodeNumber = 8;
    WriteFeedNodeSettings(registry, kind_name, node);
  }

  RealMenusHost menus_;
};

TEST_F(MenusOnScreenTest, EveryMenuOpensOnTheHandheldsScreenAndCommandBarMenusBelowTheBar) {
  WriteMatedSowRule("Scanning", kRepeatOncePerCycle, 0, 400);
  // Barns: DM5020 in slot 0, Funki 1, Big Dutchman 2, the sows' stations in
  // slot 3 at the right edge, Apollo 4.
  WriteEmptyPenFile("FunkiPen.dat");
  WriteEmptyPenFile("BigDuSti.dat");
  files().CloseDataFiles();
  ASSERT_TRUE(files().OpenDataFiles());
  for (const char* kind : {"DM5020", "Trans"}) ConfigureBarn(kind);
  FeedingBarnScreens barns;
  SetBarnScreens(&barns);

  const std::vector<MenuScreen> screens = {
      {"main menu: general menu with its backup sub-menu, barn pop-ups",
       [&] {
         files().SetNetworkSyncMode(true);
         auto screen = std::make_unique<MainMenuDialog>(files());
         Show(*screen);
         EXPECT_EQ(screen->barn_slots().slot(3).name, "Trans");
         return screen;
       },
       {{-1, menu_ids::kGeneralIcon, ""}, {-1, menu_ids::kBarnIcons[0], ""}, {-1, menu_ids::kBarnIcons[3], ""}},
       1},
      {"sow card: pages, then the delete menu by its digit",
       [&] {
         files().SetNetworkSyncMode(false);
         CardSowIndex = 3;
         CardOpenMode = -kPageOverview;
         return ShowNew<SowCardDialog>();
       },
       {{0, 0, "2"}},
       0},
      {"sow work list on a rule's list: lists, week, functions, then the edit menu by its digit",
       [&] { return ShowSowWorkList(true); },
       {{0, 0, ""}, {1, 0, ""}, {2, 0, "4"}},
       2},
      {"gilt work list with gathered gilts", [&] { return ShowGiltWorkList(true); },
       {{0, 0, ""}, {1, 0, ""}, {2, 0, ""}},
       3},
      {"gilt card", [&] { return ShowGiltCard(5); }, {{0, 0, ""}}, 0},
      {"young stock", [&] { return ShowNew<YoungStockDialog>(); }, {{0, 0, ""}}, 0},
      {"young-stock treatments", [&] { return ShowNew<YoungStockTreatmentDialog>(); }, {{0, 0, ""}}, 0},
      {"animals of an order: age window, then breed by its digit",
       [&] {
         auto screen = std::make_unique<OrderAnimalsDialog>(files());
         screen->SetOrder(0, *OrderFile(files()).Read(0));
         Show(*screen);
         return screen;
       },
       {{0, 0, "2"}},
       0},
  };

  for (const MenuScreen& s : screens) {
    SCOPED_TRACE(s.name);
    std::unique_ptr<ui::Dialog> screen = s.open();
    const QRect handheld = ui::HandheldScreen(screen.get());
    ASSERT_EQ(handheld.size(), QSize(240, 294));
    EXPECT_EQ(handheld.topLeft(), ui::ClientAreaOnScreen(*screen).topLeft() - QPoint(0, 26));
    ui::CommandBar* bar = CommandBarOf(*screen);
    int sub_menus = 0;
    for (const Opening& opening : s.openings) {
      SCOPED_TRACE(opening.bar_button >= 0 ? "bar button " + std::to_string(opening.bar_button)
                                           : "control " + std::to_string(opening.control));
      MenuWatcher watcher(opening.digits + '\x1b');
      if (opening.bar_button >= 0) {
        TapBarButton(*screen, opening.bar_button);
      } else {
        QTest::mouseClick(screen->GetDlgItem(opening.control), Qt::LeftButton);
      }
      ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.done(); }, 10000));
      const auto top_menus = std::count_if(watcher.seen().begin(), watcher.seen().end(),
                                           [](const SeenMenu& m) { return !m.sub_menu; });
      ASSERT_EQ(top_menus, static_cast<std::ptrdiff_t>(opening.digits.size() + 1));
      for (const SeenMenu& menu : watcher.seen()) {
        sub_menus += menu.sub_menu ? 1 : 0;
        EXPECT_TRUE(handheld.contains(menu.place)) << "menu at " << menu.place.x() << "," << menu.place.y() << " "
                                                   << menu.place.width() << "x" << menu.place.height();
        if (opening.bar_button >= 0 && !menu.sub_menu) {
          EXPECT_GE(menu.place.top(), bar->mapToGlobal(QPoint(0, bar->height())).y()) << "over the bar";
        }
      }
    }
    EXPECT_EQ(sub_menus, s.sub_menus);
    EXPECT_FALSE(screen->ended());
    screen->EndDialog(ui::IDOK);
  }
  EXPECT_EQ(menus_.unexpected(), 0);
}

}  // namespace
}  // namespace veltrano::trugo
