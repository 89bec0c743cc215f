/*
 * A test screen for the tag reader and the I/O device. OnInitDialog fills the light-pattern list,
 * lays out a four-row grid, attaches the reader and starts one I/O link, Tarq7PNet before Tarq7IO.
 * Device messages then reach OnPrivateMessage and update the status labels and grid rows. The
 * controls switch lights and reset the counter, and a timer polls the counter and light state.
 * OnOK and OnCancel both go through GiveUpLinks, which kills the timer before detaching and
 * stopping the devices.
 */
#include "handheld/shell/reader_test_dialog.h"

#include <QComboBox>
#include <algorithm>

#include "handheld/datastore/data_file_set.h"
#include "handheld/devices/io_device_links.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/shell/reader_screen_rules.h"

namespace veltrano::trugo {

namespace {

// Label rows 0 and 2 are short; value rows 1 and 3 are 54 pixels, room for the 40-high font that
// OnIoLine sets.
constexpr int kRowHeights[4] = {22, 54, 22, 54};
constexpr int kColumnWidth = 238;
constexpr int kTagRow = 1;
constexpr int kLineRow = 3;
constexpr int32_t kLineFontHeight = 40;
constexpr int32_t kLineFontWidth = 16;
// Bit of the light register that OnLightClicked writes and Refresh reads back into the check box.
constexpr uint8_t kLightOn = 0x80;

// Converts byte for byte with the length given, so every byte of the string, a zero included,
// becomes one character.
QString Latin1Text(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

void SetFixedText(grid::CGridCtrl& grid, int row, const std::string& text) {
  grid::GridItem item;
  item.row = row;
  item.col = 0;
  item.mask = grid::mask::kText | grid::mask::kFormat;
  item.format = 0;
  item.text = text;
  grid.SetCellFromItem(&item);
}

}  // namespace

// files_ is a reference, so the DataFileSet must outlive the dialog; the grid starts with an empty
// rectangle until it is bound to the template's control kGridId.
ReaderTestDialog::ReaderTestDialog(DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kReaderTestTemplate), parent), files_(files), grid_(0, 0, 0, 0) {
  BindControl(kGridId, grid_);
}

bool ReaderTestDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // The list is filled in kLightPatterns order, so list index i selects kLightPatterns[i] in
  // OnLightSelected.
  for (const LightPattern& pattern : kLightPatterns) Combo(kPatternList)->addItem(QString::fromLatin1(pattern.name));
  Combo(kPatternList)->setCurrentIndex(0);
  SetUpGrid();
  // The reader is attached whatever the I/O device; only one I/O link is started, the Pnet one
  // when both exist, the same choice OnReaderState makes.
  if (theIsoReader != nullptr) theIsoReader->Attach(hwnd());
  if (theTarq7PNet != nullptr) {
    SetDlgItemText(kIoGroup, QStringLiteral("Tarq7Pnet"));
    theTarq7PNet->Start(hwnd());
  } else if (theTarq7IO != nullptr) {
    SetDlgItemText(kIoGroup, QStringLiteral("Tarq7IO"));
    theTarq7IO->Start(hwnd());
  } else {
    SetDlgItemText(kIoGroup, QString());
  }
  // The states as they stand now ("Start" while connecting); messages bring the changes.
  OnReaderState();
  // The first refresh comes after kFirstRefreshMs; OnTimer then switches to kRefreshMs.
  SetTimer(kRefreshTimer, kFirstRefreshMs);
  return true;
}

void ReaderTestDialog::SetUpGrid() {
  grid_.SetDefaultCellMargin(0);
  grid_.SetRowCount(4);
  grid_.SetColumnCount(1);
  // With one column that is also the fixed column, every cell sits in a fixed column; row 0 is the
  // fixed header row.
  grid_.SetFixedRowCount(1);
  grid_.SetFixedColumnCount(1);
  for (int row = 0; row < 4; ++row) grid_.SetRowHeight(row, kRowHeights[row]);
  // The one column is fixed and never scrolls: it ends inside the grid's
  // frame (the grid learns its size only when shown), or its last pixels
  // could never be seen.
  const int inside = grid_.width() - 2 * grid::kGridEdge;
  // Example: if the width inside both edges is 230, the column is 230; if it is 300, the column
  // stays 238.
  grid_.SetColumnWidth(0, std::min(kColumnWidth, inside));
  SetFixedText(grid_, 0, "Trans:");
  SetFixedText(grid_, 2, "Weight:");
}

bool ReaderTestDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == kPatternList && code == ui::CBN_SELCHANGE) {
    OnLightSelected();
    return true;
  }
  if (id == kLightCheck && code == ui::BN_CLICKED) {
    OnLightClicked();
    return true;
  }
  if (id == kResetButton && code == ui::BN_CLICKED) {
    OnResetCounter();
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

ui::LRESULT ReaderTestDialog::OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) {
  switch (message) {
    // Each device message only triggers a fresh read from the device; wParam and lParam are not
    // used.
    case ui::WM_READER_STATE: OnReaderState(); return 0;
    case ui::WM_READER_TAG: OnReaderTag(); return 0;
    case ui::WM_IO_LINE: OnIoLine(); return 0;
    default: return Dialog::OnPrivateMessage(message, wParam, lParam);
  }
}

void ReaderTestDialog::OnReaderState() {
  // shown_reader_state_ starts at -1, so the first call with any other state writes the label;
  // later calls write only on a change.
  if (IsoReader* reader = theIsoReader; reader != nullptr && reader->state() != shown_reader_state_) {
    shown_reader_state_ = reader->state();
    // LinkStateText gives no text for some states (the tests show 2 and -1); the label then keeps
    // its old text, while the state is still recorded as shown.
    if (auto text = LinkStateText(shown_reader_state_, [reader] { return reader->GetReaderId(); })) {
      SetDlgItemText(kReaderStatus, Latin1Text(*text));
    }
  }
  // Same preference as OnInitDialog; the cast gives both branches of ?: one pointer type.
  IoLink* link = theTarq7PNet != nullptr ? static_cast<IoLink*>(theTarq7PNet) : theTarq7IO;
  if (link != nullptr && link->state() != shown_io_state_) {
    shown_io_state_ = link->state();
    if (auto text = LinkStateText(shown_io_state_, [link] { return link->GetStatusText(); })) {
      SetDlgItemText(kIoStatus, Latin1Text(*text));
    }
  }
}

void ReaderTestDialog::OnReaderTag() {
  IsoReader* reader = theIsoReader;
  if (reader == nullptr) return;
  // Formatted by the configured tag format, e.g. ISO with high 12 and low 345 gives 000012-00345.
  const std::string tag = TestTagText(files_.settings().reader.tag_format, reader->LastTag());
  reader->ShowText(0, 0, tag, 1);
  if (theTarq7IO != nullptr) reader->ShowText(1, 0, theTarq7IO->line(), 0);
  grid_.SetCellText(kTagRow, 0, tag);
  grid_.RedrawRow(kTagRow);
}

void ReaderTestDialog::OnIoLine() {
  if (theTarq7IO == nullptr) return;
  grid::GridItem item;
  item.row = kLineRow;
  item.col = 0;
  item.mask = grid::mask::kText | grid::mask::kFont;
  item.text = theTarq7IO->line();
  // The font starts from the grid's default cell font when there is one, so only the size changes.
  if (const grid::GridLogFont* font = grid_.GetDefaultCell(false, false)->GetFontDesc()) item.font = *font;
  item.font.height = kLineFontHeight;
  item.font.width = kLineFontWidth;
  grid_.SetCellFromItem(&item);
  grid_.RedrawRow(kLineRow);
}

void ReaderTestDialog::OnLightSelected() {
  IsoReader* reader = theIsoReader;
  // Patterns are sent only once the reader is past kReaderStandby; earlier selections are dropped,
  // not queued.
  if (reader == nullptr || reader->state() <= kReaderStandby) return;
  const int index = Combo(kPatternList)->currentIndex();
  // currentIndex is -1 with no selection; this check keeps the array index in range.
  if (index < 0 || index >= static_cast<int>(kLightPatterns.size())) return;
  reader->SetLight(kLightPatterns[static_cast<size_t>(index)].mode);
}

void ReaderTestDialog::OnLightClicked() {
  const bool on = IsDlgButtonChecked(kLightCheck) != 0;
  // Only after the link has passed kIoLinkAwaitingBanner; the Pnet device takes one byte, kLightOn
  // or 0, in kLightRegister of node kNode.
  if (Tarq7PNet* pnet = theTarq7PNet; pnet != nullptr && pnet->state() > kIoLinkAwaitingBanner) {
    const uint8_t value = on ? kLightOn : 0;
    pnet->WriteRegister(kNode, kLightRegister, 0, std::span<const uint8_t>(&value, 1));
  } else if (Tarq7IO* io = theTarq7IO; io != nullptr && io->state() > kIoLinkAwaitingBanner) {
    // The Tarq7IO device gets two bytes instead: 'Y', then '1' for on or '0' for off.
    io->SendByte('Y');
    io->SendByte(on ? '1' : '0');
  }
}

void ReaderTestDialog::OnResetCounter() {
  // Needs the Pnet link at kIoLinkReady or later, a stricter test than the light's; the four
  // counter bytes are zeroed.
  if (Tarq7PNet* pnet = theTarq7PNet; pnet != nullptr && pnet->state() >= kIoLinkReady) {
    const uint8_t zero[4] = {0, 0, 0, 0};
    pnet->WriteRegister(kNode, kCounterRegister, 0, zero);
  } else if (theTarq7IO != nullptr) {
    theTarq7IO->ResetHeartbeatCount();
  }
}

void ReaderTestDialog::OnTimer(unsigned id) {
  if (id != kRefreshTimer) {
    Dialog::OnTimer(id);
    return;
  }
  // Killing before Refresh and setting again after it replaces the first interval with kRefreshMs
  // and counts the next one from the end of Refresh.
  KillTimer(kRefreshTimer);
  Refresh();
  SetTimer(kRefreshTimer, kRefreshMs);
}

void ReaderTestDialog::Refresh() {
  if (Tarq7PNet* pnet = theTarq7PNet; pnet != nullptr && pnet->state() > kIoLinkAwaitingBanner) {
    uint8_t light = 0;
    // A read counts only when it returns 1; the check box then follows bit kLightOn.
    if (pnet->ReadRegister(kNode, kLightRegister, 0, std::span<uint8_t>(&light, 1)) == 1) {
      CheckDlgButton(kLightCheck, (light & kLightOn) != 0 ? 1 : 0);
    }
    uint8_t counter[4] = {};
    if (pnet->ReadRegister(kNode, kCounterRegister, 0, counter) == 1) {
      // Little-endian: {0x10, 0x27, 0, 0} gives 10000; the top byte is widened to unsigned before
      // its shift, then the whole is taken as signed.
      const int32_t value = static_cast<int32_t>(counter[0] | counter[1] << 8 | counter[2] << 16 |
                                                 static_cast<uint32_t>(counter[3]) << 24);
      SetDlgItemText(kCounter, QString::number(value));
    }
  } else if (Tarq7IO* io = theTarq7IO; io != nullptr && io->state() > kIoLinkAwaitingBanner) {
    // On each refresh the Tarq7IO path shows its heartbeat count, then sends the byte 0xF0.
    SetDlgItemText(kCounter, QString::number(io->heartbeat_count()));
    io->SendByte(0xF0);
  }
}

void ReaderTestDialog::GiveUpLinks() {
  // The timer goes first, so no Refresh runs against a link being stopped.
  KillTimer(kRefreshTimer);
  if (theIsoReader != nullptr) theIsoReader->Detach(false);
  if (theTarq7PNet != nullptr) theTarq7PNet->Stop();
  if (theTarq7IO != nullptr) theTarq7IO->Stop();
}

void ReaderTestDialog::OnOK() {
  GiveUpLinks();
  EndDialog(ui::IDOK);
}

void ReaderTestDialog::OnCancel() {
  // Closed another way: the links are given up all the same.
  GiveUpLinks();
  Dialog::OnCancel();
}

}  // namespace veltrano::trugo
