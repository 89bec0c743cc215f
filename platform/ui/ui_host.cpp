/*
 * Holds the host in force and the program's caption as file-level state. CurrentUiHost returns the
 * host the innermost ScopedUiHost installed, or else a QtUiHost created on first use. The
 * MessageBox and TrackPopupMenu shortcuts forward to whichever host is current.
 */
#include "platform/ui/ui_host.h"

#include "platform/ui/window_messages.h"

namespace veltrano::ui {

namespace {

UiHost* g_host = nullptr;

QString& Caption() {
  static QString caption = QStringLiteral("Trugo");
  return caption;
}

}  // namespace

UiHost& CurrentUiHost() {
  static QtUiHost qt_host;
  return g_host != nullptr ? *g_host : qt_host;
}

// Guards nest: each one saves the host before it and restores it on destruction, so they must end
// in the reverse of the order they were made.
ScopedUiHost::ScopedUiHost(UiHost* host) : previous_(g_host) { g_host = host; }
ScopedUiHost::~ScopedUiHost() { g_host = previous_; }

QString ProgramCaption() { return Caption(); }
void SetProgramCaption(const QString& caption) { Caption() = caption; }

int MessageBox(QWidget* owner, const QString& text, unsigned type, const QString& caption) {
  // Only a null caption, the default, takes the program's; an empty but non-null caption is passed
  // on as it is.
  return CurrentUiHost().MessageBox(owner, text, caption.isNull() ? ProgramCaption() : caption, type);
}

int TrackPopupMenu(const PopupRequest& request) { return CurrentUiHost().TrackPopupMenu(request); }

}  // namespace veltrano::ui
