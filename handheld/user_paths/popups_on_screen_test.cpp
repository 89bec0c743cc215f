// Pop-ups larger than the handheld's screen, through the real menus and
// message boxes of the Qt host: a list menu taller than the room under its
// command bar scrolls inside it, and its last entry can be reached and
// chosen by keys and by taps; a long message keeps to the screen's width
// and wraps.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "handheld/registers/worklist/work_list_rule.h"
#include "handheld/resources/texts/language.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "platform/ui/handheld_message_box.h"
#include "platform/ui/main_window.h"
#include "platform/ui/screen_menu.h"

namespace veltrano::trugo {
namespace {

// The scripted host, but with the real pop-up menus and message boxes.
class RealPopupsHost : public ui::ScriptedUiHost {
 public:
  int TrackPopupMenu(const ui::PopupRequest& request) override { return real_.TrackPopupMenu(request); }
  int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type) override {
    return real_.MessageBox(owner, text, caption, type);
  }

 private:
  ui::QtUiHost real_;
};

// Runs `act` on the next pop-up of type `Popup` as soon as it is open
// (`find` gives the open one, or null); the wait ends with `alive`.
template <class Popup>
void OnNextPopup(std::function<QWidget*()> find, std::function<void(Popup&)> act, QObject* alive) {
  QTimer::singleShot(0, alive, [find, act, alive] {
    auto* popup = dynamic_cast<Popup*>(find());
    if (popup == nullptr) return OnNextPopup<Popup>(find, act, alive);
    act(*popup);
  });
}

void OnNextMenu(std::function<void(ui::ScreenMenu&)> act, QObject* alive) {
  OnNextPopup<ui::ScreenMenu>([] { return QApplication::activePopupWidget(); }, std::move(act), alive);
}

void OnNextMessageBox(std::function<void(ui::HandheldMessageBox&)> act, QObject* alive) {
  OnNextPopup<ui::HandheldMessageBox>([] { return QApplication::activeModalWidget(); }, std::move(act), alive);
}

class PopupsOnScreenTest : public UserPathFixture {
 protected:
  // Rules on the list of mated sows, one list-menu entry each.
  void WriteRules(int count) {
    WorkListRuleSet rules;
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(rules.AddRule(2));
      WorkListRule& rule = rules.rule(2, i);
      rule.SetWorkName(("Regel " + std::to_string(i + 1)).c_str());
      rule.SetLitterFilter(kLitterAll);
      rule.SetWorkAction(kActionSignOff);
      rule.SetModes(kRepeatOncePerCycle, kReaderModeNone);
      rule.SetDaysFrom(0);
      rule.SetDaysTo(400);
      rule.SetWeekdays(0x7F);
    }
    ASSERT_TRUE(files().settings_file().WriteWorkListRules(rules.EncodedCounts(), rules.EncodedRules()).ok());
  }

  // Opens the list menu with a tap on its command-bar button and checks
  // where it shows; `choose` then gets the open menu and its last entry,
  // reaches that entry and chooses it, and tells whether the entry showed
  // whole on the screen once reached. False too when the menu does not scroll.
  static bool ChooseLastListEntry(ui::Dialog& screen, std::function<bool(ui::ScreenMenu&, QAction*)> choose) {
    QObject watching;  // a watcher still waiting when this returns is dropped
    bool reached = false;
    bool done = false;
    OnNextMenu(
        [&](ui::ScreenMenu& menu) {
          done = true;
          const QRect handheld = ui::HandheldScreen(&screen);
          const ui::CommandBar* bar = CommandBarOf(screen);
          EXPECT_TRUE(handheld.contains(menu.geometry()));
          EXPECT_GE(menu.geometry().top(), bar->mapToGlobal(QPoint(0, bar->height())).y()) << "over the bar";
          if (menu.scroll_down() == nullptr) {
            ADD_FAILURE() << "the menu does not scroll";
            menu.close();
            return;
          }
          const QList<QAction*> actions = menu.actions();
          reached = choose(menu, actions.at(actions.indexOf(menu.scroll_down()) - 1));
        },
        &watching);
    TapBarButton(screen, 0);  // posts the button's command: the menu opens as it arrives
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000));
    return reached;
  }

  // The entry shows whole inside the menu, and the menu on the screen.
  static bool Shows(ui::ScreenMenu& menu, QAction* entry, const ui::Dialog& screen) {
    return entry->isVisible() && menu.rect().contains(menu.actionGeometry(entry)) &&
           ui::HandheldScreen(&screen).contains(menu.geometry());
  }

  RealPopupsHost popups_;
};

TEST_F(PopupsOnScreenTest, AListMenuTallerThanItsRoomScrollsAndItsLastEntryIsChosenByKeysAndByTaps) {
  WriteRules(12);
  for (const int language : {0, 5}) {  // DK, DE
    SCOPED_TRACE(language == 0 ? "DK" : "DE");
    LanguageIndex = language;
    auto screen = ShowNew<SowWorkListDialog>();
    const std::vector<WorkListEntry> entries = screen->list().Menu();
    ASSERT_GE(entries.size(), 15u);

    // By keys: down to the last entry, then Enter.
    EXPECT_TRUE(ChooseLastListEntry(
        *screen,
        [&](ui::ScreenMenu& menu, QAction* last) {
          for (std::size_t k = 0; k <= entries.size() && menu.activeAction() != last; ++k) {
            QTest::keyClick(&menu, Qt::Key_Down);
          }
          const bool reached = menu.activeAction() == last && Shows(menu, last, *screen);
          QTest::keyClick(&menu, Qt::Key_Return);
          return reached;
        }));
    EXPECT_EQ(screen->list().current().code, entries.back().code);

    // By taps: the down arrow until the last entry shows, then the entry.
    screen->ChooseList(entries.front());
    EXPECT_TRUE(ChooseLastListEntry(
        *screen,
        [&](ui::ScreenMenu& menu, QAction* last) {
          for (std::size_t k = 0; k < entries.size() && !last->isVisible(); ++k) {
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(menu.scroll_down()).center());
          }
          const bool reached = Shows(menu, last, *screen);
          QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(last).center());
          return reached;
        }));
    EXPECT_EQ(screen->list().current().code, entries.back().code);
    screen->EndDialog(ui::IDOK);
  }
  EXPECT_EQ(popups_.unexpected(), 0);
}

TEST_F(PopupsOnScreenTest, AMessageBoxKeepsToTheScreensWidthAndWrapsItsText) {
  auto screen = ShowNew<SowWorkListDialog>();
  const QRect handheld = ui::HandheldScreen(screen.get());
  struct Case {
    int language;
    std::string text;
    unsigned type;
    bool long_text;
  };
  std::vector<Case> cases;
  for (const int language : {0, 5}) {  // DK, DE
    LanguageIndex = language;
    // "Data from Herdwise is for an older version - Update Herdwise and
    // synchronise again", and what "Opdatere" says when the barn does not answer.
    cases.push_back({language, TableTextUtf8(3, 12) + TableTextUtf8(3, 13), ui::MB_OKCANCEL, true});
    cases.push_back({language, TableTextUtf8(3, 41) + " DM5020", ui::MB_OK | ui::MB_ICONEXCLAMATION, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_NE(c.text.find(c.long_text ? "Herdwise" : "DM5020"), std::string::npos);
    QObject watching;
    bool checked = false;
    OnNextMessageBox(
        [&](ui::HandheldMessageBox& box) {
          checked = true;
          EXPECT_LE(box.width(), handheld.width());
          EXPECT_TRUE(handheld.contains(box.geometry())) << box.geometry().x() << "," << box.geometry().y() << " " << box.width() << "x" << box.height() << " in " << handheld.x() << "," << handheld.y() << " " << handheld.width() << "x" << handheld.height();
          const QLabel& label = box.text_label();
          EXPECT_EQ(label.text(), QString::fromStdString(c.text));
          EXPECT_TRUE(label.wordWrap());
          EXPECT_TRUE(box.rect().contains(label.geometry()));
          EXPECT_GE(label.height(), label.heightForWidth(label.width())) << "the text does not show whole";
          if (c.long_text) {
            EXPECT_GT(label.height(), label.fontMetrics().lineSpacing()) << "not wrapped";
          }
          auto* buttons = box.findChild<QDialogButtonBox*>();
          ASSERT_NE(buttons, nullptr);
          QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        },
        &watching);
    EXPECT_EQ(ui::MessageBox(screen.get(), QString::fromStdString(c.text), c.type), ui::IDOK);
    EXPECT_TRUE(checked);
  }
  screen->EndDialog(ui::IDOK);
}

}  // namespace
}  // namespace veltrano::trugo
