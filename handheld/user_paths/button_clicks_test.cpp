// Every push button of the screens, pressed and released once on the window
// as the user taps it: the command runs once. (The synchronisation screen's
// Test and Load, which talk to the desktop's service, have their own tests
// beside the screen.)
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "handheld/feeding/ui/feed_net_setup_dialog.h"
#include "handheld/registers/youngstock/young_stock_dialog.h"
#include "handheld/resources/dialogs/register_ids.h"
#include "handheld/shell/about_dialog.h"
#include "handheld/shell/error_log_dialog.h"
#include "handheld/shell/input_box_dialog.h"
#include "handheld/shell/pick_list_dialog.h"
#include "handheld/shell/sow_entry_option_dialog.h"
#include "handheld/shell/sow_range_dialog.h"
#include "handheld/user_paths/user_path_fixture.h"

namespace veltrano::trugo {
namespace {

// Closes every modal screen that opens over `screen` while it lives, and
// counts them.
class ModalCloser {
 public:
  explicit ModalCloser(const QWidget& screen) : screen_(&screen) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == screen_ || modal == last_) return;
      last_ = modal;
      ++closed_;
      modal->close();
    });
    timer_.start(0);
  }
  int closed() const { return closed_; }

 private:
  const QWidget* screen_;
  QPointer<QWidget> last_;
  QTimer timer_;
  int closed_ = 0;
};

struct ButtonCase {
  const char* what;
  std::function<std::unique_ptr<ui::Dialog>()> open;
  int button;
  int result;    // what the screen ends with; 0: it stays open
  int messages;  // message boxes the command shows
  int screens;   // screens it opens
};

class ButtonClicksTest : public UserPathFixture {
 protected:
  template <class Screen>
  std::unique_ptr<ui::Dialog> Open(std::function<void(Screen&)> prepare = nullptr) {
    auto screen = std::make_unique<Screen>(files());
    if (prepare) prepare(*screen);
    Show(*screen);
    return screen;
  }
  template <class Screen>
  std::unique_ptr<ui::Dialog> OpenPlain() {
    auto screen = std::make_unique<Screen>();
    Show(*screen);
    return screen;
  }

  std::string first_;
  std::string code_;
};

TEST_F(ButtonClicksTest, OneTapOnAPushButtonRunsItsCommandOnce) {
  const auto input_box = [this] {
    return Open<InputBoxDialog>([this](InputBoxDialog& box) { box.Prepare("Nr", &first_); });
  };
  const auto pick_list = [this] {
    return Open<PickListDialog>([this](PickListDialog& list) { list.PickCode(&code_); });
  };
  const auto feed_net_setup = [this] {
    return Open<FeedNetSetupDialog>([](FeedNetSetupDialog& setup) { setup.SetMode(5020, "DM5020"); });
  };
  const ButtonCase cases[] = {
      {"input box: OK", input_box, ui::IDOK, ui::IDOK, 0, 0},
      {"input box: Cancel", input_box, ui::IDCANCEL, ui::IDCANCEL, 0, 0},
      {"pick list: OK without a choice is Cancel", pick_list, ui::IDOK, ui::IDCANCEL, 0, 0},
      {"pick list: Cancel", pick_list, ui::IDCANCEL, ui::IDCANCEL, 0, 0},
      {"sow range: OK without a sow number is refused once", [this] { return OpenPlain<SowRangeDialog>(); }, ui::IDOK,
       0, 1, 0},
      {"sow range: Cancel", [this] { return OpenPlain<SowRangeDialog>(); }, ui::IDCANCEL, ui::IDCANCEL, 0, 0},
      {"about box: OK", [this] { return OpenPlain<AboutDialog>(); }, ui::IDOK, ui::IDOK, 0, 0},
      {"error log: OK", [this] { return Open<ErrorLogDialog>(); }, ui::IDOK, ui::IDOK, 0, 0},
      {"sow entry option: OK", [this] { return Open<SowEntryOptionDialog>(); }, ui::IDOK, ui::IDOK, 0, 0},
      {"feeding-network set-up: Test of an address ending in .0 stores it and closes", feed_net_setup, 1006, ui::IDOK,
       0, 0},
      {"feeding-network set-up: OK", feed_net_setup, ui::IDOK, ui::IDOK, 0, 0},
      {"young stock: the treatments due", [this] { return Open<YoungStockDialog>(); }, register_ids::kWorkList, 0, 0,
       1},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.what);
    ui::ScriptedUiHost host;
    for (int k = 0; k < c.messages; ++k) host.AnswerMessageBox(ui::IDOK);
    std::unique_ptr<ui::Dialog> screen = c.open();
    QWidget* button = screen->GetDlgItem(c.button);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    ModalCloser closer(*screen);

    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();  // what the tap posted besides the click
    // A focus change after the tap (the next control, or a screen closed
    // over this one) must not run the command again.
    if (!screen->ended()) {
      QApplication::setActiveWindow(screen.get());
      ASSERT_NE(screen->focusWidget(), nullptr);
      QTest::keyClick(screen->focusWidget(), Qt::Key_Tab);
    }
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(screen->ended() ? screen->dialog_result() : 0, c.result);
    EXPECT_EQ(host.questions().size(), static_cast<size_t>(c.messages));
    EXPECT_EQ(closer.closed(), c.screens);
    EXPECT_EQ(host.unexpected(), 0);
    if (!screen->ended()) screen->EndDialog(ui::IDCANCEL);
  }
}

}  // namespace
}  // namespace veltrano::trugo
