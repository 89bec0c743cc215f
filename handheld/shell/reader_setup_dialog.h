// The reader set-up (template 107): the Bluetooth device, the tag reader's
// type, port, autostart and turn-off time, the I/O device and its port. Its
// values are applied at once (the readers are set up again from them); OK
// also writes them into the settings file. "Test" applies them and opens the
// reader test.
#pragma once

#include "handheld/shell/reader_screen_rules.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class DataFileSet;

class ReaderSetupDialog : public ui::Dialog {
 public:
  static constexpr int kDeviceList = 1003;
  static constexpr int kReaderPort = 1004;
  static constexpr int kIoDeviceList = 1005;
  static constexpr int kIoPort = 1006;
  static constexpr int kTurnOff = 1007;
  static constexpr int kAutostart = 1000;
  static constexpr int kTurnOffLabel = 1101;
  static constexpr int kTestButton = 1013;
  static constexpr int kTypeList = 1035;

  explicit ReaderSetupDialog(DataFileSet& files, QWidget* parent = nullptr);

  // Takes the values from the controls, puts them in force in memory and
  // sets the readers up again from them.
  void ApplySettings();
  // Opens the reader test with the values applied; nothing without a reader
  // type and an I/O device.
  void OnTest();

  const ReaderSetupValues& values() const { return values_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  void OnOK() override;

 private:
  void ApplyValues();

  DataFileSet& files_;
  ReaderSetupValues values_;
};

}  // namespace veltrano::trugo
