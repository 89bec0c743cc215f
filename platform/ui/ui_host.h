// Everything a screen asks the user outside its own window goes through one
// host: message boxes, pop-up menus, save and open file dialogs. The program
// uses the Qt host; tests install a ScriptedUiHost that answers from a script.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

#include "platform/ui/menu.h"
#include "platform/ui/window_messages.h"

class QWidget;

namespace veltrano::ui {

// What a character typed while a pop-up menu is open does (WM_MENUCHAR).
enum class MenuCharAction { kIgnore, kClose };

struct PopupRequest {
  const Menu* menu = nullptr;
  // Screen position of the menu's top-left corner; the Qt host pushes the
  // menu back inside the handheld's screen (main_window.h) when it would
  // reach past an edge.
  QPoint position;
  // Screen rectangle the menu leaves free: the command bar whose button
  // opened it. The menu opens below it, or above it when it fits only
  // there (popup_placement.h, MenuArea). Empty: none.
  QRect exclude;
  QWidget* owner = nullptr;
  // Called for a character typed while the menu is open; kClose closes the
  // menu with no choice (0). Null: characters are ignored.
  std::function<MenuCharAction(int ch)> on_menu_char;
};

struct FileDialogRequest {
  QWidget* owner = nullptr;
  QString title;
  QString initial_path;   // folder or file
  QString filter;         // "Text files (*.txt)"; empty = all files
  bool path_must_exist = true;
  // The accept button's text in the program's language, for a save and for
  // an open dialog; empty leaves the toolkit's own.
  QString save_label;
  QString open_label;
  // The language of the toolkit's own words in the dialog ("da", "de"): its
  // translations are used where they are installed. Empty: as they stand.
  QString language;
};

class UiHost {
 public:
  virtual ~UiHost() = default;
  // Returns IDOK, IDCANCEL, IDYES or IDNO as the buttons of `type` allow.
  virtual int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type) = 0;
  // Returns the chosen command id, or 0 when nothing was chosen.
  virtual int TrackPopupMenu(const PopupRequest& request) = 0;
  // The chosen path, or nullopt when the user cancelled.
  virtual std::optional<QString> GetSaveFileName(const FileDialogRequest& request) = 0;
  virtual std::optional<QString> GetOpenFileName(const FileDialogRequest& request) = 0;
};

// The host in force: a QtUiHost unless a test installed another.
UiHost& CurrentUiHost();

// Installs a host for the guard's lifetime. REQUIRES: `host` outlives it.
class ScopedUiHost {
 public:
  explicit ScopedUiHost(UiHost* host);
  ~ScopedUiHost();
  ScopedUiHost(const ScopedUiHost&) = delete;
  ScopedUiHost& operator=(const ScopedUiHost&) = delete;

 private:
  UiHost* previous_;
};

// The real dialogs: the handheld's message box (handheld_message_box.h),
// QMenu (screen_menu.h), QFileDialog (file_dialog.h).
class QtUiHost : public UiHost {
 public:
  int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type) override;
  int TrackPopupMenu(const PopupRequest& request) override;
  std::optional<QString> GetSaveFileName(const FileDialogRequest& request) override;
  std::optional<QString> GetOpenFileName(const FileDialogRequest& request) override;
};

// The caption of message boxes shown without one: the program's name
// ("Trugo" unless the program sets another).
QString ProgramCaption();
void SetProgramCaption(const QString& caption);

// Shortcuts to the current host.
int MessageBox(QWidget* owner, const QString& text, unsigned type = 0, const QString& caption = QString());
int TrackPopupMenu(const PopupRequest& request);

}  // namespace veltrano::ui
