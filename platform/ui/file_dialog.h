// The Qt host's save and open file dialogs: the toolkit's own file dialog
// (not the desktop's), on the handheld's screen and in its size (main_window.h,
// HandheldScreen), with the accept button's text the request gives and the
// toolkit's other words in the request's language where its translations
// are installed (Debian package qt6-translations-l10n).
#pragma once

#include <QString>
#include <optional>

#include "platform/ui/ui_host.h"

namespace veltrano::ui {

enum class FileDialogKind { kSave, kOpen };

// Runs the dialog modally; the chosen path, or nullopt when cancelled.
std::optional<QString> RunFileDialog(const FileDialogRequest& request, FileDialogKind kind);

}  // namespace veltrano::ui
