/*
 * The user-interface helpers shared by the register screens. DialogPrompts maps message-box
 * answers onto kIdOk and kIdCancel. The grid helpers turn the rules' UTF-8 into grid display text
 * and back, and set a cell's text, data, alignment, lock and edit limit in one SetCellFromItem.
 * The command bar and menu builders follow. RegisterReader wraps the global theIsoReader: most of
 * its calls do nothing when no reader is present, it puts the reader on standby around its message
 * box, and it attaches the screen's window again only while the reader is linked.
 */
#include "handheld/registers/common/register_screen_support.h"

#include "handheld/datastore/animal_id.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridText.h"
#include "handheld/registers/common/screen_reader.h"
#include "handheld/resources/images/images.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/ui_host.h"

namespace veltrano::trugo {

namespace {

// A row of text table 3, used as a printf format with the tag text.
constexpr int kUnknownTag = 16;  // "Transponder %s findes ikke"

// The size is passed explicitly, so the string_view need not end in a terminator.
QString Qt8(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

}  // namespace

int DialogPrompts::Show(std::string_view text, std::string_view caption, PromptButtons buttons) {
  const unsigned type = buttons == PromptButtons::kOkCancel ? ui::MB_OKCANCEL : ui::MB_OK;
  const int answer = ui::MessageBox(owner_, Qt8(text), type, Qt8(caption));
  // Yes counts as OK; any other answer, closing the box included, counts as Cancel.
  return answer == ui::IDOK || answer == ui::IDYES ? kIdOk : kIdCancel;
}

void SetRegisterCell(grid::CGridCtrl& grid, int row, int col, std::string_view utf8, CellLook look, int32_t data) {
  grid::GridItem item;
  item.row = row;
  item.col = col;
  item.mask = 0x01 | 0x04 | 0x08 | 0x10 | 0x40 | 0x200;
  item.text = grid::FromDisplayText(Qt8(utf8));
  item.data = data;
  item.format = look.format | grid::fmt::kVCenter;
  // An editable cell stays writable on white; any other cell is read-only on the locked colour.
  item.state = look.editable ? 0 : grid::state::kReadOnly;
  item.backColour = look.editable ? 0xFFFFFF : grid::kLockedBackColour;
  item.editLimit = static_cast<int16_t>(look.edit_limit);
  grid.SetCellFromItem(&item);
}

std::string RegisterCellText(const grid::CGridCtrl& grid, int row, int col) {
  return grid::ToDisplayText(grid.GetCellText(row, col)).toStdString();
}

void SetUpRegisterGrid(grid::CGridCtrl& grid, std::initializer_list<int> header_rows, std::initializer_list<int> widths,
                       int header_height) {
  grid.SetDefaultCellMargin(0);
  grid.SetColumnCount(static_cast<int>(widths.size()));
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(0);
  // Row 0 must exist before its height and header texts are set.
  if (grid.GetRowCount() < 1) grid.SetRowCount(1);
  grid.SetRowHeight(0, header_height);
  int col = 0;
  for (int width : widths) grid.SetColumnWidth(col++, width);
  col = 0;
  // Each header goes to the next column; -1 leaves that header empty.
  for (int row : header_rows) {
    grid.SetCellText(0, col++, row < 0 ? std::string() : grid::FromDisplayText(Qt8(RegisterText(6, row))));
  }
}

void SetCheckCell(grid::CGridCtrl& grid, int row, int col, bool checked, int32_t data, bool locked) {
  grid.SetCellType(row, col, grid::CGridCellCheck::kClass);
  grid.SetCellState(row, col, grid.GetCellState(row, col) | grid::state::kReadOnly);
  grid.SetCellBackColour(row, col, locked ? grid::kLockedBackColour : 0xFFFFFF);
  grid.SetCellData(row, col, data);
  // The box is set only when the cell really became a check cell; CheckOf likewise answers false
  // for any other cell.
  if (auto* box = dynamic_cast<grid::CGridCellCheck*>(grid.GetCell(row, col))) box->SetCheck(checked ? 1 : 0, false);
}

bool CheckOf(grid::CGridCtrl& grid, int row, int col) {
  auto* box = dynamic_cast<grid::CGridCellCheck*>(grid.GetCell(row, col));
  return box != nullptr && box->GetCheck() != 0;
}

std::unique_ptr<ui::CommandBar> MakeRegisterCommandBar(ui::Dialog& screen) {
  auto bar = std::make_unique<ui::CommandBar>(
      &screen, ui::ImageList::FromStrip(ui::LoadBitmap(kCommandBarBitmap), kCommandBarImageWidth));
  bar->show();
  return bar;
}

void SetButtonText(ui::CommandBar& bar, int index, const QString& text) {
  // The button is replaced as a whole by a copy that carries the new text and keeps its other
  // fields.
  ui::CommandBarButton button = bar.button(index);
  button.text = text;
  bar.ReplaceButton(index, button);
}

std::shared_ptr<ui::Menu> MakeMenu(std::initializer_list<std::pair<int, QString>> items) {
  auto menu = std::make_shared<ui::Menu>();
  for (const auto& [id, text] : items) menu->AppendItem(id, text);
  return menu;
}

// --- Reader -------------------------------------------------------------------

bool RegisterReader::present() const { return theIsoReader != nullptr; }

// Linked counts every state from standby up.
bool RegisterReader::linked() const { return present() && theIsoReader->state() >= kReaderStandby; }

void RegisterReader::AttachIfWanted() {
  if (present() && (settings_.reader.autostart != 0 || linked())) theIsoReader->Attach(screen_.hwnd());
}

void RegisterReader::Standby() {
  if (linked()) theIsoReader->Standby();
}

void RegisterReader::AttachIfLinked() {
  if (linked()) theIsoReader->Attach(screen_.hwnd());
}

void RegisterReader::Detach(bool now) {
  // Detaches only when this screen's window owns the reader, so one screen never drops another
  // screen's attachment.
  if (present() && theIsoReader->owner() == screen_.hwnd()) theIsoReader->Detach(now);
}

int RegisterReader::ButtonImage() const { return ReaderButtonPicture(settings_.reader.autostart != 0); }

void RegisterReader::OnButton() {
  if (!present()) return;
  // Closed attaches the reader. Standby and above show the reader's id, and Cancel detaches at
  // once. Any state in between shows the state and the last tag number.
  const int16_t state = theIsoReader->state();
  if (state == kReaderClosed) {
    theIsoReader->Attach(screen_.hwnd());
  } else if (state >= kReaderStandby) {
    const QString id = QString::fromStdString(theIsoReader->GetReaderId());
    if (screen_.MessageBox(id, ui::MB_OKCANCEL, QStringLiteral("Bluetooth")) == ui::IDCANCEL) {
      theIsoReader->Detach(true);
    }
  } else {
    screen_.MessageBox(QStringLiteral("IsoReader\nState: %1, %2").arg(state).arg(theIsoReader->tag_number()),
                       ui::MB_OK, QStringLiteral("Bluetooth"));
  }
}

int32_t RegisterReader::tag_number() const { return present() ? theIsoReader->tag_number() : 0; }

std::string RegisterReader::tag_text() const {
  if (!present()) return {};
  // The text formats (tag_format 6 or 8) use the reader's own text; the others format the tag
  // number as an animal id.
  return text_tags() ? theIsoReader->tag_text() : FormatAnimalId(theIsoReader->tag_number());
}

void RegisterReader::SetLight(char mode) {
  if (present()) theIsoReader->SetLight(mode);
}

void RegisterReader::ShowUnknownTag() {
  // The tag text is read before standby. The message is shown even with no reader, and the alarm
  // is cleared and the screen reattached only when the reader is still linked afterwards.
  const std::string tag = tag_text();
  if (present()) {
    theIsoReader->Standby();
    theIsoReader->SetAlarmLight('1');
  }
  const std::string text = Format(RegisterText(3, kUnknownTag).c_str(), tag.c_str());
  screen_.MessageBox(Qt8(text), ui::MB_OK, QStringLiteral("IsoReader"));
  if (linked()) {
    theIsoReader->SetAlarmLight('0');
    theIsoReader->Attach(screen_.hwnd());
  }
}

}  // namespace veltrano::trugo
