/*
 * Carries reader messages to the user interface and installs the process's reader environment.
 * Post and ShowError find the owner only by its window id. InstallDeviceReaderEnvironment keeps
 * every object it hands out in function-local statics, so the pointers placed in the environment
 * stay valid after the call returns and are replaced by the next call.
 */
#include "handheld/devices/reader_ui_messenger.h"

#include <QString>

#include "handheld/devices/bluetooth_binder.h"
#include "handheld/devices/io_device_links.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/devices/serial_port_termios.h"
#include "platform/codepage/codepage.h"
#include "platform/ui/ui_host.h"
#include "platform/ui/window.h"

namespace veltrano::trugo {

void UiReaderMessenger::Post(ReaderWindow owner, std::uint32_t message) { ui::PostMessage(owner, message); }

void UiReaderMessenger::ShowError(ReaderWindow owner, const std::string& text, const std::string& caption) {
  // FromId gives null once the screen has closed; the box then opens without a parent.
  ui::Window* window = ui::Window::FromId(owner);
  const auto utf8 = [](const std::string& s) {
    // The texts are held in code page 1252 and are turned into UTF-8, which is what
    // QString::fromStdString reads.
    return QString::fromStdString(codepage::ToUtf8(s, codepage::CodePage::kCp1252));
  };
  ui::MessageBox(window ? window->widget() : nullptr, utf8(text), ui::MB_OK, utf8(caption));
}

void InstallDeviceReaderEnvironment(const std::filesystem::path& registry_file,
                                    const std::filesystem::path& windows_folder) {
  static registry::Registry registry(registry_file);
  // The static is constructed only once, so the assignment is what makes a later call with another
  // root read that root's registry.
  registry = registry::Registry(registry_file);
  std::filesystem::path utility = windows_folder / "BTConnect.exe";
  if (auto value = registry.QueryValue(kBluetoothUtilityKey, "Utility");
      value.ok() && value->has_value() && (*value)->type == registry::ValueType::kString && !(*value)->text.empty()) {
    utility = (*value)->text;
  }
  static std::unique_ptr<TermiosPortOpener> ports;
  static std::unique_ptr<ProcessBluetoothBinder> binder;
  static UiReaderMessenger messenger;
  ports = std::make_unique<TermiosPortOpener>(registry);
  binder = std::make_unique<ProcessBluetoothBinder>(utility);
  ReaderEnvironment environment = ProcessReaderEnvironment();
  environment.registry = &registry;
  environment.services.ports = ports.get();
  environment.services.binder = binder.get();
  environment.services.messenger = &messenger;
  static std::unique_ptr<TarqDeviceLinks> io_links;
  io_links.reset();  // links of an earlier environment end first
  // Resetting first matters: assigning the new pointer directly would construct the new links
  // while the old ones still exist.
  io_links = std::make_unique<TarqDeviceLinks>(environment.services);
  environment.io_links = io_links.get();
  InstallReaderEnvironment(std::move(environment));
}

}  // namespace veltrano::trugo
