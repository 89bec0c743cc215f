#include "handheld/shell/handheld_app.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>

#include "handheld/devices/reader_setup.h"
#include "handheld/devices/reader_ui_messenger.h"
#include "handheld/devices/sync/sync_mode_switch.h"
#include "handheld/devices/sync/sync_reporter.h"
#include "handheld/feeding/link/feed_net_link.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_dialog.h"
#include "platform/registry/registry.h"
#include "platform/ui/main_window.h"

namespace veltrano::trugo {

std::filesystem::path DefaultDeviceRoot() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return std::filesystem::path(data.toStdString()) / "trugo";
}

HandheldApp::HandheldApp(HandheldOptions options, FileSystem& fs)
    : options_(std::move(options)), fs_(fs), files_(std::make_unique<DataFileSet>(DeviceRoot{options_.root}, fs, prompts_)) {}

HandheldApp::~HandheldApp() {
  // The reader thread ends (and is joined) before the data files and the
  // reader environment it was made with go.
  EndReaders();
  InstallProcessDataFileSet(nullptr);
}

bool HandheldApp::StartUp() {
  const DeviceRoot root{options_.root};
  program_folder_ = root.ProgramFolder();
  const registry::Registry device_registry(root.RegistryFile());
  sync_link_ = ReadSyncSettings(device_registry);
  files_->SetNetworkSyncMode(sync_link_.NetworkSyncMode);
  InstallProcessDataFileSet(files_.get());
  // The set is whole before it is opened: the old one or all of the new one,
  // in the folder of the mode the registry names. A set left in two folders
  // is not opened: a start on part of it would show no data, make an empty
  // set or fetch a new one while registrations wait in the other folder.
  const sync::StartSettlement settled = sync::FinishInterruptedChangesAtStart(fs_, root, sync_link_.NetworkSyncMode);
  if (!settled.report.empty()) prompts_.MessageBox(settled.report, sync::kTrugoCaption, PromptButtons::kOk);
  if (!settled.set_whole || !files_->OpenDataFiles()) return false;
  ApplyLanguageOf(*files_);
  QCoreApplication::setOrganizationName(QString::fromLatin1(kAppRegistryKey));
  // A reader left from an earlier start still holds the old environment.
  EndReaders();
  InstallDeviceReaderEnvironment(root.RegistryFile(), root.WindowsFolder());
  SetUpReaders();
  return true;
}

void HandheldApp::RunMainMenu(const std::function<void(MainMenuDialog&)>& on_shown) {
  MainMenuDialog menu(*files_);
  MainMenuWindow = &menu;
  ui::SetMainWindow(&menu);  // every other screen opens on it
  if (on_shown) {
    QTimer::singleShot(0, &menu, [&menu, on_shown] { on_shown(menu); });
  }
  menu.DoModal();
  ui::SetMainWindow(nullptr);
  MainMenuWindow = nullptr;
}

bool HandheldApp::InitInstance(const std::function<void(MainMenuDialog&)>& on_shown) {
  if (!StartUp()) return false;
  RunMainMenu(on_shown);
  // No reader or feeding thread outlives the program's windows.
  EndReaders();
  feednet::ProcessFeedNetLink().StopFeedNetWorker();
  return true;
}

}  // namespace veltrano::trugo
