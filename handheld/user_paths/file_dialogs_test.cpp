// The file dialogs as a user meets them: the backup of the main menu's
// general menu and the work lists' "Gem" and "Hent", through the real file
// dialog of the Qt host. Each opens on the handheld's screen, in its size,
// with its buttons and labels in the language in force.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "handheld/registers/gilts/gilt_work_list_dialog.h"
#include "handheld/registers/worklist/sow_work_list_commands.h"
#include "handheld/shell/language_codec.h"
#include "handheld/shell/main_menu_dialog.h"
#include "handheld/shell/main_menu_model.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "platform/ui/main_window.h"
#include "testing/support/screenshot.h"

namespace veltrano::trugo {
namespace {

// The scripted host (it answers the pop-up menus), with the real file dialogs.
class RealFileDialogsHost : public ui::ScriptedUiHost {
 public:
  std::optional<QString> GetSaveFileName(const ui::FileDialogRequest& request) override {
    return dialogs_.GetSaveFileName(request);
  }
  std::optional<QString> GetOpenFileName(const ui::FileDialogRequest& request) override {
    return dialogs_.GetOpenFileName(request);
  }

 private:
  ui::QtUiHost dialogs_;
};

// What the user saw of a file dialog before pressing its cancel button.
struct SeenFileDialog {
  QRect place;
  QString accept;
  QString cancel;
  QString file_name_label;
};

// Waits for the next file dialog, notes what it shows, saves its picture as
// `picture` and cancels it with a click on its cancel button.
class FileDialogWatcher {
 public:
  explicit FileDialogWatcher(std::string picture) : picture_(std::move(picture)) { Poll(); }
  const std::optional<SeenFileDialog>& seen() const { return seen_; }

 private:
  void Poll() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      QTimer::singleShot(0, &alive_, [this] { Poll(); });
      return;
    }
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    auto* name_label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    if (buttons == nullptr || name_label == nullptr) {
      ADD_FAILURE() << "not the toolkit's own file dialog";
      dialog->reject();
      return;
    }
    SeenFileDialog seen;
    seen.place = dialog->geometry();
    for (QAbstractButton* button : buttons->buttons()) {
      const QDialogButtonBox::ButtonRole role = buttons->buttonRole(button);
      if (role == QDialogButtonBox::AcceptRole) seen.accept = button->text();
      if (role == QDialogButtonBox::RejectRole) seen.cancel = button->text();
    }
    seen.file_name_label = name_label->text();
    seen_ = seen;
    testsupport::SaveScreenshot(*dialog, picture_);
    for (QAbstractButton* button : buttons->buttons()) {
      if (buttons->buttonRole(button) == QDialogButtonBox::RejectRole) QTest::mouseClick(button, Qt::LeftButton);
    }
  }

  std::string picture_;
  std::optional<SeenFileDialog> seen_;
  QObject alive_;  // a poll still queued when the watcher goes is dropped
};

class FileDialogsTest : public UserPathFixture {
 protected:
  RealFileDialogsHost dialogs_;
};

struct FileDialogPath {
  const char* name;
  std::function<std::unique_ptr<ui::Dialog>()> open;
  int menu_answer;                              // the entry chosen in the menu the tap opens
  std::function<void(ui::Dialog&)> tap;  // where the user taps
  bool save;
};

TEST_F(FileDialogsTest, BackupAndListFilesOpenOnTheHandheldsScreenInItsLanguage) {
  WriteMatedSowRule("Scanning", kRepeatOncePerCycle, 0, 400);
  const std::vector<FileDialogPath> paths = {
      {"backup from the general menu",
       [&] { return ShowNew<MainMenuDialog>(); },
       general_menu::kFileBackup,
       [](ui::Dialog& screen) { QTest::mouseClick(screen.GetDlgItem(menu_ids::kGeneralIcon), Qt::LeftButton); }, true},
      {"sow work list: Hent on the Find list", [&] { return ShowSowWorkList(false); },
       work_list_commands::kLoad, [](ui::Dialog& screen) { TapBarButton(screen, 2); }, false},
      {"sow work list: Gem on a rule's list", [&] { return ShowSowWorkList(true); },
       work_list_commands::kSave, [](ui::Dialog& screen) { TapBarButton(screen, 2); }, true},
      {"gilt work list: Gem", [&] { return ShowGiltWorkList(true); },
       gilt_work_commands::kSave, [](ui::Dialog& screen) { TapBarButton(screen, 2); }, true},
      {"gilt work list: Hent", [&] { return ShowGiltWorkList(false); },
       gilt_work_commands::kLoad, [](ui::Dialog& screen) { TapBarButton(screen, 2); }, false},
  };
  struct Language {
    int index;
    const char* save;  // TextTable 1 rows 22 and 23
    const char* load;
    const char* cancel;     // the toolkit's own words
    const char* file_name;
  };
  const Language languages[] = {{0, "Gem", "Hent", "Annuller", "Filnavn:"},
                                {5, "Speichern", "Laden", "Abbrechen", "Dateiname:"}};
  for (const Language& language : languages) {
    SCOPED_TRACE(std::string(LanguageCode(language.index)));
    // As the language screen leaves it: stored and in force.
    ASSERT_TRUE(files().settings_file().WriteLanguageIndex(language.index).ok());
    UseLanguage(language.index);
    for (const FileDialogPath& path : paths) {
      SCOPED_TRACE(path.name);
      std::unique_ptr<ui::Dialog> screen = path.open();
      const QRect handheld = ui::HandheldScreen(screen.get());
      dialogs_.AnswerMenu(path.menu_answer);
      FileDialogWatcher watcher("file_dialog_" + std::string(LanguageCode(language.index)) + "_" +
                                (path.save ? "save" : "open") + ".png");
      path.tap(*screen);
      ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.seen().has_value(); }, 10000));
      const SeenFileDialog& seen = *watcher.seen();
      EXPECT_TRUE(handheld.contains(seen.place))
          << seen.place.x() << "," << seen.place.y() << " " << seen.place.width() << "x" << seen.place.height();
      EXPECT_EQ(seen.accept, path.save ? language.save : language.load);
      EXPECT_EQ(QString(seen.cancel).remove('&'), language.cancel);
      EXPECT_EQ(QString(seen.file_name_label).remove('&'), language.file_name);
      QCoreApplication::processEvents();
      EXPECT_FALSE(screen->ended());
      screen->EndDialog(ui::IDOK);
    }
  }
  EXPECT_EQ(dialogs_.unexpected(), 0);
}

}  // namespace
}  // namespace veltrano::trugo
