/*
 * Edits the reader settings through values_, which the constructor loads from the settings in
 * memory. OnInitDialog fills the lists and takes the device index from the active selection.
 * DoDataExchange moves values between the controls and values_ and checks their limits.
 * ApplySettings, OnTest and OnOK first take and check the controls, then put the values in force
 * in memory and set the readers up again; only OK also writes them to the settings file.
 */
#include "handheld/shell/reader_setup_dialog.h"

#include <QComboBox>

#include "handheld/datastore/data_file_set.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/reader_test_dialog.h"
#include "handheld/shell/settings_write_report.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/soft_input_panel.h"

namespace veltrano::trugo {

namespace {

// Latin-1 carries every 8-bit byte one to one, so stored strings go to the controls and back
// unchanged.
QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }
std::string Latin1(const QString& text) { return text.toLatin1().toStdString(); }

}  // namespace

ReaderSetupDialog::ReaderSetupDialog(DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kReaderSetupTemplate), parent),
      files_(files),
      values_(ReaderSetupValuesFrom(files.settings().reader)) {}

// The lists are filled and the device index chosen before UpdateData(false), so that DDX_CBIndex
// selects in combos that already hold their items.
bool ReaderSetupDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDlgItemText(kTestButton, QString::fromStdString(TableTextUtf8(2, 33)));
  SetDlgItemText(kAutostart, QString::fromStdString(TableTextUtf8(2, 34)));
  SetDlgItemText(kTurnOffLabel, QString::fromStdString(TableTextUtf8(2, 35)));
  const ReaderSelection& selection = ActiveReaderSelection();
  QComboBox* devices = Combo(kDeviceList);
  devices->clear();
  for (const std::string& line : DeviceListLines(selection.devices)) devices->addItem(Latin1(line));
  values_.device_index = SelectedDeviceIndex(selection.devices, selection.bluetooth_address);
  for (const char* name : kTagFormatNames) Combo(kTypeList)->addItem(QString::fromLatin1(name));
  for (const char* name : kIoDeviceNames) Combo(kIoDeviceList)->addItem(QString::fromLatin1(name));
  UpdateData(false);
  ui::SoftInputPanel::Raise();
  return true;
}

// The ports pass through QString locals because DDX_Text works on QString, and they are copied
// back at the end. Ports are limited to 7 characters and the turn-off time to 0..99; a failed
// check makes UpdateData(true) return false.
void ReaderSetupDialog::DoDataExchange(ui::DataExchange& dx) {
  ui::DDX_CBIndex(dx, kDeviceList, values_.device_index);
  ui::DDX_CBIndex(dx, kIoDeviceList, values_.io_device);
  QString io_port = Latin1(values_.io_port);
  ui::DDX_Text(dx, kIoPort, io_port);
  ui::DDV_MaxChars(dx, io_port, kMaxPortChars);
  QString reader_port = Latin1(values_.reader_port);
  ui::DDX_Text(dx, kReaderPort, reader_port);
  ui::DDV_MaxChars(dx, reader_port, kMaxPortChars);
  ui::DDX_Check(dx, kAutostart, values_.autostart);
  ui::DDX_Text(dx, kTurnOff, values_.turn_off_seconds);
  ui::DDV_MinMaxInt(dx, values_.turn_off_seconds, 0, kMaxTurnOffSeconds);
  ui::DDX_CBIndex(dx, kTypeList, values_.type);
  values_.io_port = Latin1(io_port);
  values_.reader_port = Latin1(reader_port);
}

bool ReaderSetupDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == kTestButton && code == ui::BN_CLICKED) {
    OnTest();
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

// A failed check leaves the readers and the settings in memory as they were.
void ReaderSetupDialog::ApplySettings() {
  if (!UpdateData(true)) return;
  ApplyValues();
}

// The clamped settings go into memory first, and the readers are then set up from what memory
// holds.
void ReaderSetupDialog::ApplyValues() {
  const AppliedReaderSetup applied = ApplyReaderSetupValues(values_, ActiveReaderSelection().devices);
  files_.settings_file().ApplyReaderSettings(applied.settings, applied.bluetooth_address);
  SetUpReaders(files_.settings().reader, files_.settings().BluetoothAddress);
}

// With neither a reader type nor an I/O device there is nothing to test, so nothing is applied.
void ReaderSetupDialog::OnTest() {
  if (!UpdateData(true)) return;
  if (values_.type < 1 && values_.io_device < 1) return;
  // In force in memory only; OK writes them, Cancel leaves the file alone.
  ApplyValues();
  ReaderTestDialog test(files_, this);
  test.DoModal();
}

// Both blocks are always written, and the first failure is the one reported. The dialog then ends
// with IDOK even when a write failed.
void ReaderSetupDialog::OnOK() {
  if (!UpdateData(true)) return;
  ApplyValues();
  SettingsFile& settings = files_.settings_file();
  Status stored = settings.WriteReaderSettings(files_.settings().reader);
  const Status address_stored = settings.WriteBluetoothAddress(files_.settings().BluetoothAddress);
  if (stored.ok()) stored = address_stored;
  ReportSettingsWrite(*this, stored);
  EndDialog(ui::IDOK);
}

}  // namespace veltrano::trugo
