/*
 * Runs the climate screen as a timer-driven loop over ClimateBarn. BuildView picks a view, sets
 * the grid's columns and starts kPollTimer. Each tick, RefreshNow takes one step from the barn: it
 * draws the weather and one controller row, or trims the grid when the list ends, then re-arms the
 * timer with the barn's delay. An edit stops the timer at GRIDN_BEGINEDIT and saves the old text;
 * GRIDN_ENDEDIT writes the typed value, asking first for some changes, and polls again after
 * kWrittenMs. Tap-and-hold reads and acknowledges a controller's message or toggles its mode.
 */
#include "handheld/feeding/screens/climate_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <chrono>
#include <cstdio>
#include <thread>

#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/feeding_screen_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/codepage/codepage.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {

namespace ids = feeding_ids;

namespace {
constexpr grid::COLORREF kReadOnlyGrey = grid::Rgb(191, 191, 191);
constexpr grid::COLORREF kAlarmRed = grid::Rgb(221, 0, 0);
constexpr grid::COLORREF kWhite = grid::Rgb(255, 255, 255);
constexpr int kHeaderHeight = 32;
constexpr int kRowHeight = 17;
constexpr QRect kGridPlace(0, 42, 242, 150);
constexpr QPoint kCompassPlace(200, 10);
constexpr QSize kWindLabelSize(20, 12);
constexpr unsigned kWrittenMs = 1000;
// "Ønsker du at ændre værdien %s til %s" in code page 1252.
constexpr const char* kConfirmFormat = "\xD8nsker du at \xE6ndre v\xE6rdien %s til %s";

// The view's own texts (headers, view and wind names, the weather lines,
// the question) and the controllers' texts (Western letters once
// CopyOemText has them) are Western 8-bit text, code page 1252, in every
// language: read with the language's code page their degree sign and
// Danish letters would turn into letters of that language.
QString ClimateText(std::string_view bytes) {
  return QString::fromStdString(codepage::ToUtf8(bytes, codepage::CodePage::kCp1252));
}

// A climate text as a grid cell holds it: in the code page the grids show
// (a character that page lacks becomes '?').
std::string ClimateCellText(std::string_view bytes) { return grid::FromDisplayText(ClimateText(bytes)); }
}  // namespace

// barn_ is declared, and so built, before names_ and pause_. The default pause sleeps the calling
// thread, so the screen blocks while a time value is written.
ClimateDialog::ClimateDialog(feednet::FeedNetLink& link, int configured_node, BarnScreenNames names,
                             QWidget* parent)
    : Dialog(DialogTemplateById(kClimateTemplate), parent),
      barn_(link, configured_node),
      names_(std::move(names)),
      pause_([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }) {
  BindControl(ids::kGrid, grid_);
}

bool ClimateDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  QComboBox* views = Combo(ids::kViewCombo);
  // Entry 0 is a UTF-8 table text, and entries 1 onward are code-page-1252 view names. The combo
  // index therefore equals the view number that OnCommand compares with barn_.view().
  views->addItem(QString::fromStdString(TableTextUtf8(4, 0)));
  for (int v = 1; v < kClimateViews; ++v) views->addItem(ClimateText(ClimateFixedViewName(v)));
  views->setCurrentIndex(0);
  grid_.setGeometry(kGridPlace);
  grid_.SetDefaultCellMargin(0);
  // One header row plus one row per possible controller, so step rows 1 to kClimateMaxControllers
  // each land on their own grid row.
  grid_.SetRowCount(kClimateMaxControllers + 1);
  grid_.SetFixedRowCount(1);
  grid_.SetFixedColumnCount(1);
  grid_.SetRowHeight(0, kHeaderHeight);
  for (int r = 1; r <= kClimateMaxControllers; ++r) grid_.SetRowHeight(r, kRowHeight);
  grid_.SetSortOnHeaderClick(false);
  GetDlgItem(ids::kCompass)->setGeometry(QRect(kCompassPlace, QSize(22, 22)));
  BuildView(0);
  ShowBarnCaption(*this, names_);
  return true;
}

// The barn's view is rebuilt first so that ClimateColumns(barn_.view()) returns the new column
// set. Only header row 0 is written here; data rows fill as RefreshNow reaches them. The short
// kSearchMs timer starts the first step almost at once.
void ClimateDialog::BuildView(int view) {
  barn_.BuildView(view);
  const std::span<const ClimateColumn> columns = ClimateColumns(barn_.view());
  grid_.SetColumnCount(static_cast<int>(columns.size()));
  for (size_t c = 0; c < columns.size(); ++c) {
    const int col = static_cast<int>(c);
    grid_.SetCellFormat(0, col, grid::fmt::kCenter | grid::fmt::kWordBreak);
    grid_.SetCellText(0, col, ClimateCellText(columns[c].header));
    grid_.SetColumnWidth(col, columns[c].width);
  }
  SetTimer(kPollTimer, kSearchMs);
}

void ClimateDialog::ShowWeather(const ClimateWeather& weather) {
  SetDlgItemText(ids::kOutdoor, ClimateText(weather.outdoor));
  SetDlgItemText(ids::kWind, ClimateText(weather.wind));
  // The sector picks both the wind label's place around the compass and the bitmap id,
  // kCompassBitmapBase plus the sector.
  const LabelPlace place = WindLabelPlace(weather.sector);
  GetDlgItem(ids::kWindLabel)->setGeometry(QRect(QPoint(place.x, place.y), kWindLabelSize));
  SetDlgItemText(ids::kWindLabel, ClimateText(WindName(weather.sector)));
  if (auto* compass = Item<QLabel>(ids::kCompass)) {
    compass->setPixmap(ui::LoadBitmap(kCompassBitmapBase + weather.sector));
  }
}

void ClimateDialog::ShowRow(const ClimateStep& step) {
  const int r = step.row;
  // A step for a row the grid no longer has is ignored. The grid shrinks when the list ends.
  if (r >= grid_.GetRowCount()) return;
  const std::span<const ClimateColumn> columns = ClimateColumns(barn_.view());
  // The loop stops at the shorter of the view's columns and the step's cells, so a short value
  // list leaves the rest of the row as it was.
  for (size_t c = 0; c < columns.size() && c < step.values.cells.size(); ++c) {
    const int col = static_cast<int>(c);
    // In curve mode the remembered column is locked like a read-only one. With curve on and
    // remembered_column 3, column 3 turns grey and refuses edits even where the view allows them.
    const bool curve_locked = step.values.curve && col == step.values.remembered_column;
    const bool read_only = columns[c].read_only != 0 || curve_locked;
    grid_.SetCellText(r, col, ClimateCellText(step.values.cells[c]));
    uint32_t state = grid_.GetCellState(r, col);
    // The read-only bit is set or cleared on every call, so a cell becomes editable again once the
    // curve lock moves off it.
    grid_.SetCellState(r, col, read_only ? state | grid::state::kReadOnly : state & ~grid::state::kReadOnly);
    grid::COLORREF back = read_only ? kReadOnlyGrey : kWhite;
    // An alarm paints only column 0 red, over the grey or white chosen above.
    if (col == 0 && step.values.alarm) back = kAlarmRed;
    grid_.SetCellBackColour(r, col, back);
  }
  grid_.RedrawRow(r);
}

void ClimateDialog::RefreshNow() {
  // The timer is killed before the request so no second tick can start meanwhile. Every path
  // re-arms it except Cancel in RetryOrClose.
  KillTimer(kPollTimer);
  const Result<ClimateStep> step = barn_.Refresh();
  if (!step.ok() || step->kind == ClimateStep::kNoController) {
    RetryOrClose(*this, names_, kRetryMs);
    return;
  }
  if (step->kind == ClimateStep::kListEnded) {
    // Keeps rows 0 to step->row - 1. With row 4, the header and controller rows 1 to 3 remain.
    grid_.SetRowCount(step->row);
    grid_.InvalidateGrid();
  } else {
    if (step->weather) ShowWeather(*step->weather);
    ShowRow(*step);
  }
  // The pace between steps comes from the barn, not from a constant here.
  SetTimer(kPollTimer, static_cast<unsigned>(barn_.NextDelayMs()));
}

void ClimateDialog::OnTimer(unsigned id) {
  if (id != kPollTimer) return Dialog::OnTimer(id);
  RefreshNow();
}

bool ClimateDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == ids::kViewCombo && code == ui::CBN_SELCHANGE) {
    QComboBox* views = Combo(ids::kViewCombo);
    // A view change is refused while a cell edit is open: the combo goes back to the current view,
    // whose number equals its index.
    if (grid_.m_bEditInProgress) {
      views->setCurrentIndex(barn_.view());
    } else if (views->currentIndex() != barn_.view()) {
      BuildView(views->currentIndex());
    }
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

// Runs on GRIDN_ENDEDIT, after GRIDN_BEGINEDIT has stopped polling. Every return re-arms
// kPollTimer after kWrittenMs. Returning -1 brings the old text back; 0 keeps the typed text.
ui::LRESULT ClimateDialog::EndEdit(int row, int column) {
  if (!grid_.m_bLastEditAccepted) {
    SetTimer(kPollTimer, kWrittenMs);
    return 0;
  }
  // The typed text is cut to 40 bytes, like the old text saved at GRIDN_BEGINEDIT, so
  // NeedsConfirmation compares texts of the same limit.
  const std::string typed = grid_.GetCellText(row, column).substr(0, 40);
  const std::span<const ClimateColumn> columns = ClimateColumns(barn_.view());
  if (column < 0 || column >= static_cast<int>(columns.size())) return 0;
  // Only columns of type 5 may ask for confirmation, and NeedsConfirmation decides from the old
  // and typed texts.
  if (columns[static_cast<size_t>(column)].type == 5 && NeedsConfirmation(edit_old_text_, typed)) {
    char question[160];
    // With both texts at most 40 bytes, the formatted question fits the 160-byte buffer; snprintf
    // would cut anything longer.
    std::snprintf(question, sizeof question, kConfirmFormat, edit_old_text_.c_str(), typed.c_str());
    if (MessageBox(ClimateText(question), ui::MB_OKCANCEL, "Trugo") != ui::IDOK) {
      SetTimer(kPollTimer, kWrittenMs);
      return -1;
    }
  }
  // pause_ is passed on for the wait between the two writes of a time value.
  const Status written = barn_.WriteCell(row, column, typed, pause_);
  if (!written.ok()) {
    // A value the controller's field cannot hold is refused quietly; a
    // controller that does not answer is reported. Either way the old text
    // comes back.
    if (written.kind() != StatusKind::kInvalidArgument) ShowNoConnection(*this, names_);
    SetTimer(kPollTimer, kWrittenMs);
    return -1;
  }
  // After a good write the barn is told the edited row before polling resumes.
  barn_.ContinueAfter(row);
  SetTimer(kPollTimer, kWrittenMs);
  return 0;
}

// Row 0 is the header and is ignored. Column 0 shows the controller's message and acknowledges it
// on OK; column 6 in view 0 toggles the mode; any other cell does nothing. Cancelling the message
// box still counts as success: the row becomes current and is polled again after kAfterActivateMs.
void ClimateDialog::Activate(int row, int column) {
  if (row < 1) return;
  Status done = Status::Ok();
  if (column == 0) {
    const Result<std::string> message = barn_.ReadMessage(row);
    if (message.ok()) {
      if (MessageBox(ClimateText(*message), ui::MB_OKCANCEL, "Trugo") == ui::IDOK) {
        done = barn_.AcknowledgeMessage(row);
      }
    } else {
      done = message.status();
    }
  } else if (barn_.view() == 0 && column == 6) {
    done = barn_.ToggleMode(row);
  } else {
    return;
  }
  // On failure the box is shown and the current row and timer are left unchanged.
  if (!done.ok()) {
    ShowNoConnection(*this, names_);
    return;
  }
  barn_.SetCurrentRow(row);
  SetTimer(kPollTimer, kAfterActivateMs);
}

ui::LRESULT ClimateDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (id != ids::kGrid || header == nullptr) return Dialog::OnNotify(id, header);
  // The cast is made only after the id check above has matched the grid.
  const auto* notify = static_cast<const grid::GridNotify*>(header);
  switch (header->code) {
    case grid::GRIDN_BEGINEDIT:
      // Polling stops for the whole edit, and EndEdit restarts it.
      KillTimer(kPollTimer);
      edit_old_text_ = grid_.GetCellText(notify->iRow, notify->iColumn).substr(0, 40);
      return 0;
    case grid::GRIDN_ENDEDIT:
      return EndEdit(notify->iRow, notify->iColumn);
    case grid::GRIDN_ACTIVATE:
      Activate(notify->iRow, notify->iColumn);
      return 0;
    default:
      return Dialog::OnNotify(id, header);
  }
}

bool ClimateDialog::PreTranslateMessage(const ui::Message& msg) {
  // Enter goes to the grid; Escape too while an edit is open (otherwise it
  // closes the screen).
  const bool to_grid = msg.wParam == ui::VK_RETURN || (msg.wParam == ui::VK_ESCAPE && grid_.m_bEditInProgress);
  if (msg.message == ui::WM_KEYDOWN && to_grid) {
    DispatchDirect(msg);
    return true;
  }
  return Dialog::PreTranslateMessage(msg);
}

}  // namespace veltrano::trugo
