// The real dialogs of the user-interface host.
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

#include "platform/ui/file_dialog.h"
#include "platform/ui/handheld_message_box.h"
#include "platform/ui/main_window.h"
#include "platform/ui/screen_menu.h"
#include "platform/ui/ui_host.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"

namespace veltrano::ui {

namespace {

// Dynamic property on each QAction that carries its command id, read back after exec.
constexpr const char* kCommandProperty = "veltrano_command";

// Mirrors the data menu into Qt actions recursively, sub-menus through AddSubMenu so they stay on
// the same screen; only checked items are made checkable.
void FillMenu(ScreenMenu& target, const Menu& menu) {
  for (const MenuItem& item : menu.items()) {
    if (item.separator) {
      target.addSeparator();
    } else if (item.submenu) {
      FillMenu(*target.AddSubMenu(item.text), *item.submenu);
    } else {
      QAction* action = target.addAction(item.text);
      action->setEnabled(item.enabled);
      action->setCheckable(item.checked);
      action->setChecked(item.checked);
      action->setProperty(kCommandProperty, item.id);
    }
  }
}

// Passes the characters typed into an open menu to the screen's handler.
class MenuCharFilter : public QObject {
 public:
  MenuCharFilter(QMenu* menu, std::function<MenuCharAction(int)> handler) : menu_(menu), handler_(std::move(handler)) {}
  bool closed_by_char() const { return closed_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Only key presses are looked at, and only when a handler was given; everything else goes on
    // to the menu.
    if (event->type() != QEvent::KeyPress || !handler_) return false;
    const int ch = CharCodeFromQt(*static_cast<QKeyEvent*>(event));
    // Codes below 0x20 go on to the menu's own key handling; any other code is consumed whether or
    // not the handler closes the menu.
    if (ch < 0x20) return false;
    if (handler_(ch) == MenuCharAction::kClose) {
      closed_ = true;
      menu_->close();
    }
    return true;
  }

 private:
  QMenu* menu_;
  std::function<MenuCharAction(int)> handler_;
  bool closed_ = false;
};

}  // namespace

int QtUiHost::MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type) {
  HandheldMessageBox box(owner, text, caption, type);
  return box.Run();
}

int QtUiHost::TrackPopupMenu(const PopupRequest& request) {
  if (request.menu == nullptr || request.menu->empty()) return 0;
  // The menu's bounds come from HandheldScreen, and the menu must be filled before FitToScreen
  // measures it.
  ScreenMenu menu(HandheldScreen(request.owner), request.position, request.exclude, request.owner);
  FillMenu(menu, *request.menu);
  menu.FitToScreen();
  // The filter lives on the stack, which is enough because exec blocks until the menu closes.
  MenuCharFilter filter(&menu, request.on_menu_char);
  menu.installEventFilter(&filter);
  QAction* chosen = menu.exec(request.position);
  // A menu closed by a typed character reports no command, as does a dismissed one.
  if (chosen == nullptr || filter.closed_by_char()) return 0;
  return chosen->property(kCommandProperty).toInt();
}

std::optional<QString> QtUiHost::GetSaveFileName(const FileDialogRequest& request) {
  return RunFileDialog(request, FileDialogKind::kSave);
}

std::optional<QString> QtUiHost::GetOpenFileName(const FileDialogRequest& request) {
  return RunFileDialog(request, FileDialogKind::kOpen);
}

}  // namespace veltrano::ui
