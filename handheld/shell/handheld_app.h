// The handheld program's start-up: the device root, the link settings, the
// data-file set, the tag readers, then the main menu run modally until it
// closes.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/link_settings.h"
#include "handheld/shell/ui_prompts.h"

namespace veltrano::trugo {

class MainMenuDialog;

// The class library's registry key of the program's own settings.
inline constexpr const char* kAppRegistryKey = "Veltrano Herdwise Darive";

struct HandheldOptions {
  std::filesystem::path root;  // the device root
};

// The default device root: $XDG_DATA_HOME/trugo (~/.local/share/trugo).
std::filesystem::path DefaultDeviceRoot();

class HandheldApp {
 public:
  explicit HandheldApp(HandheldOptions options, FileSystem& fs = PosixFileSystem());
  ~HandheldApp();
  HandheldApp(const HandheldApp&) = delete;
  HandheldApp& operator=(const HandheldApp&) = delete;

  // The start-up steps up to the main menu: program folder, link settings,
  // the end of a synchronisation or a switch of its mode that a crash cut
  // short, data files (the user has been told why when this returns false),
  // the language of the set, the tag readers the settings ask for.
  bool StartUp();
  // Runs the main menu modally; `on_shown` (tests, screenshots) runs from
  // the menu's event loop once it shows.
  void RunMainMenu(const std::function<void(MainMenuDialog&)>& on_shown = nullptr);
  // StartUp, then the main menu; the tag reader ends when the menu has
  // closed. False when the data files could not be opened; true once the
  // main menu has closed. `on_shown` as for RunMainMenu.
  bool InitInstance(const std::function<void(MainMenuDialog&)>& on_shown = nullptr);

  DataFileSet& files() { return *files_; }
  const SyncLinkSettings& sync_link() const { return sync_link_; }
  const std::filesystem::path& program_folder() const { return program_folder_; }

 private:
  HandheldOptions options_;
  FileSystem& fs_;
  UiPrompts prompts_;
  std::unique_ptr<DataFileSet> files_;
  SyncLinkSettings sync_link_;
  std::filesystem::path program_folder_;
};

}  // namespace veltrano::trugo
