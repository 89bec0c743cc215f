/*
 * Shows one sow's card: master-data fields, a page grid (cycle pages, list pages or the station
 * page), statistics and, when the herd has feeding files, feeding rows. The constructor opens the
 * card from CardSowIndex and CardOpenMode and hands the editing helper callbacks into this dialog.
 * OnInitDialog sets up labels, grids and the command bar, then loads the sow. LoadSow reads the
 * events and feeding data, and ShowSow picks the page view by page_, then refreshes the removal
 * day and the warning colours. Commands, notifications, keys and timers are dispatched to
 * handlers, and EndCard discards an open field editor before the dialog closes.
 */
#include "handheld/sowcard/sow_card_dialog.h"

#include <algorithm>
#include <utility>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/day_number.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/grid/GridText.h"
#include "handheld/registers/common/screen_reader.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/sow_card_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/function_keys.h"
#include "handheld/shell/handover.h"
#include "handheld/sowcard/card_grids.h"
#include "handheld/sowcard/card_screen_shared.h"
#include "handheld/sowcard/gilt_take_over.h"
#include "handheld/sowcard/pen_screens.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/data_exchange.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {

namespace ids = sow_card_ids;

namespace {

using card_screen::CardText;
using card_screen::kPenScreenMs;

constexpr int kImageStrip = 146;
constexpr int kImageWidth = 17;
constexpr int kPageButtonWidth = 65;
constexpr int kDeleteImage = 0;
// The page grid ends where the statistics begin; the master-data lines sit
// between the command bar and the grid, the feeding rows (when the herd has
// feeding files) below them.
constexpr int kMasterDataBottom = 35;
// Used instead of kMasterDataBottom when HasFeedingRows is true, which leaves room for the feeding
// rows.
constexpr int kFeedingRowsBottom = 69;
// Five rows of 16 pixels inside the grid's edges.
constexpr int kStatisticsTop = 184;
constexpr int kStatisticsHeight = 84;
// A recompute-all run handles one sow per timer tick: the first tick comes after 50 ms, then each
// next sow after 1 ms, so the message loop runs between sows.
constexpr int kRecomputeFirstMs = 50;
constexpr int kRecomputeNextMs = 1;
// 0x70 and 0x71 are the virtual-key codes of F1 and F2, and they are compared against the
// WM_HOTKEY wParam.
constexpr int kHotKeyF1 = 0x70;
constexpr int kHotKeyF2 = 0x71;

}  // namespace

SowCardDialog::SowCardDialog(DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kSowCardTemplate), parent),
      files_(files),
      gilts_(files),
      model_(files),
      record_files_(files),
      feeding_(model_, record_files_),
      editing_(model_, prompts_),
      station_page_(model_, feeding_, record_files_),
      opening_(OpenCard(CardSowIndex, CardOpenMode)),
      event_grid_(0, 0, 0, 0),
      editor_grid_(0, 0, 0, 0),
      stats_grid_(0, 0, 0, 0) {
  // The mode OpenCard leaves behind is stored back in the shared CardOpenMode, and the card shows
  // the sow index and page that OpenCard chose.
  CardOpenMode = opening_.mode_after;
  model_.set_sow_index(opening_.sow_index);
  page_ = opening_.page;
  BindControl(ids::kSowNumber, sow_number_edit_);
  BindControl(ids::kEntry, entry_edit_);
  BindControl(ids::kPen, pen_edit_);
  BindControl(ids::kRemoval, removal_edit_);
  BindControl(ids::kEventGrid, event_grid_);
  BindControl(ids::kEditorGrid, editor_grid_);
  BindControl(ids::kStatsGrid, stats_grid_);
  BindFeedingRowControls();
  // The editing helper reaches the dialog only through these callbacks.
  editing_.set_feeding_applier([this](bool refresh, int kind, int16_t day, int piglets) {
    return ApplyEventToFeeding(refresh, kind, day, piglets);
  });
  editing_.set_rule_names([this](int list) { return RuleNamesOf(list); });
  editing_.set_gilt_check([this](SowRecord& sow, EditorType type, std::string_view old_text,
                                 std::string_view new_text, int32_t old_tag, int32_t new_tag) -> Result<bool> {
    GiltTakeOver take_over(gilts_, files_.settings(), prompts_);
    if (type == EditorType::kIdText) return take_over.ByDyrId(sow, old_text, new_text);
    if (ReaderUsesTextTags(files_.settings().reader.tag_format)) {
      return take_over.ByTextTag(sow, old_text, new_text, false);
    }
    return take_over.ByTag(sow, old_tag, new_tag, false);
  });
  editing_.set_gilt_restore([this](const SowRecord& stored, const SowRecord& dropped) {
    GiltTakeOver take_over(gilts_, files_.settings(), prompts_);
    return take_over.Restore(stored, dropped, ReaderUsesTextTags(files_.settings().reader.tag_format));
  });
  event_grid_.setWindowTitle(QStringLiteral("Sokort"));
  editor_grid_.setWindowTitle(QStringLiteral("RetHaen"));
  stats_grid_.setWindowTitle(QStringLiteral("Statistik"));
}

SowCardDialog::~SowCardDialog() = default;

// Either the station-file flag or the pen-sow-file flag is enough to show the feeding rows.
bool SowCardDialog::HasFeedingRows() const {
  return files_.flags().StationFiles != 0 || files_.flags().PenSowFiles != 0;
}

bool SowCardDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetDlgItemText(ids::kSowNumberLabel, CardText(6, 42));
  SetDlgItemText(ids::kPenLabel, CardText(6, 37));
  SetDlgItemText(ids::kEntryLabel, CardText(4, 1));
  SetDlgItemText(ids::kRemovalLabel, CardText(4, 5));
  SetDlgItemText(ids::kPenChanged, CardText(3, 7));
  SetUpStatisticsGrid();
  SetUpFeedingRows();
  // Any positive open mode locks the sow number and its spin. Below kCardOpenLocked the register
  // command is also posted, so it runs once the dialog is up.
  if (CardOpenMode > 0) {
    EnableControl(ids::kSowNumber, false);
    EnableControl(ids::kSowSpin, false);
    if (CardOpenMode < kCardOpenLocked) PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kCmdRegister, 0), 0);
  }
  // Must be set before SetUpCommandBar, which adds the reader button only when this flag is true.
  reader_in_use_ = opening_.await_tag && theIsoReader != nullptr;
  SetUpCommandBar();
  LoadSow(true);
  // Starts a recompute-all run; each tick then goes to RecomputeNext.
  if (opening_.recompute_all) SetTimer(ids::kTimerRecomputeAll, kRecomputeFirstMs);
  return true;
}

void SowCardDialog::SetUpStatisticsGrid() { trugo::SetUpStatisticsGrid(stats_grid_); }

ui::CommandBarButton SowCardDialog::PageButton() const {
  auto menu = std::make_shared<ui::Menu>();
  const int16_t station_files = files_.flags().StationFiles;
  // Menu ids are page + 1, so page 0 has id 1. ShowPageMenu takes a chosen id below 1 as no
  // choice, and SetPage(chosen - 1) maps the id back to the page.
  for (int page = kPageMating; page < kPageStation; ++page) {
    menu->AppendItem(page + 1, CardText(4, PageNameRow(page, station_files)));
  }
  if (OffersStationPage(files_.flags().MainStationKind)) {
    menu->AppendItem(kPageStation + 1, CardText(4, PageNameRow(kPageStation, station_files)));
  }
  // A negative page_ shows the first page's name on the button.
  const int shown = std::clamp<int>(page_, kPageMating, kPageStation);
  return ui::CommandBarButton{-1, ids::kCmdPageMenu, CardText(4, PageNameRow(shown, station_files)), kPageButtonWidth,
                              menu};
}

ui::CommandBarButton SowCardDialog::ReaderButton(int image) const {
  auto menu = std::make_shared<ui::Menu>();
  menu->AppendItem(ids::kCmdReader, QStringLiteral("Reader"));
  return ui::CommandBarButton{image, ids::kCmdReader, QString(), 0, menu};
}

void SowCardDialog::SetUpCommandBar() {
  command_bar_ = std::make_unique<ui::CommandBar>(this, ui::ImageList::FromStrip(ui::LoadBitmap(kImageStrip), kImageWidth));
  // The page button exists only when a page is shown. SetPage checks button 0's command before
  // replacing it, and ShowPageMenu checks it before treating a choice as a page.
  if (page_ >= 0) command_bar_->AddButton(PageButton());
  auto delete_menu = std::make_shared<ui::Menu>();
  delete_menu->AppendItem(ids::kCmdDelete, CardText(1, 13));
  command_bar_->AddButton(ui::CommandBarButton{kDeleteImage, ids::kCmdDelete, QString(), 0, delete_menu});
  if (reader_in_use_) {
    reader_image_ = ReaderImage();
    command_bar_->AddButton(ReaderButton(reader_image_));
    // The reader is attached unless its picture shows it idle.
    if (reader_image_ != kReaderPictureIdle) AttachReader();
  }
  command_bar_->show();
}

void SowCardDialog::OnSize(int width, int height) {
  Dialog::OnSize(width, height);
  // Sizes of one pixel or less are ignored, so the grids never get a negative area.
  if (width <= 1 || height <= 1) return;
  // The page area runs from under the master data, or under the feeding rows, down to
  // kStatisticsTop; its height is kStatisticsTop - top. It starts one pixel left of the dialog and
  // ends two pixels past its right edge. Both page grids share this area.
  const int top = ui::CommandBar::kHeight + (HasFeedingRows() ? kFeedingRowsBottom : kMasterDataBottom);
  const QRect page_area(-1, top, width + 3, kStatisticsTop - top);
  event_grid_.setGeometry(page_area);
  editor_grid_.setGeometry(page_area);
  stats_grid_.setGeometry(0, kStatisticsTop, width, kStatisticsHeight);
}

void SowCardDialog::DoDataExchange(ui::DataExchange& dx) {
  ui::DDX_Text(dx, ids::kSowNumber, sow_number_text_);
  ui::DDX_Text(dx, ids::kEntry, entry_text_);
  ui::DDX_Text(dx, ids::kPen, pen_text_);
  ui::DDX_Text(dx, ids::kRemoval, removal_text_);
  ui::DDX_Text(dx, ids::kBreed, breed_text_);
  ui::DDX_Check(dx, ids::kPenOrder, pen_order_mode_);
}

// Texts come from row 6 at column 12 + n; for example, n = 3 uses column 15.
void SowCardDialog::SetLabel(int control, int n) { SetDlgItemText(control, CardText(6, 12 + n)); }

// --- Loading and showing -----------------------------------------------

void SowCardDialog::LoadSow(bool scroll) {
  // Events are reported on failure, yet loading goes on, so the card still shows what it has.
  if (Status loaded = model_.LoadEvents(page_ >= 0); !loaded.ok()) ShowWriteError(loaded);
  if (HasFeedingRows()) {
    if (Status fed = feeding_.Load(); !fed.ok()) ShowWriteError(fed);
  }
  removal_text_.clear();
  removal_shown_ = false;
  FillMasterDataTexts();
  ShowSow(scroll);
}

void SowCardDialog::ShowSow(bool scroll) {
  // std::exchange clears edited_cell_, so a later ShowSow does not reuse the cell of an earlier
  // edit.
  const std::optional<EditedCell> edited = std::exchange(edited_cell_, std::nullopt);
  model_.RecomputeLastPosition();
  if (HasFeedingRows()) ShowFeedingRows();
  // The statistics belong to the cycle grid: the list and station pages
  // hide them, and the cycle grid fills them again for the sow it shows.
  stats_grid_.setVisible(page_ <= kPageOverview);
  // A negative page_ hides the grid. Pages up to kPageOverview use the cycle grid, pages below
  // kPageStation use a list page, and all others use the station page.
  if (page_ < 0) {
    event_grid_.hide();
  } else if (page_ <= kPageOverview) {
    BuildCycleGrid(scroll, true);
  } else if (page_ < kPageStation) {
    ShowListPage(scroll, edited);
  } else {
    ShowStationPage(scroll);
  }
  ShowRemovalDay();
  UpdateData(false);
  // The sow number turns red while the must-be-culled mark is set, and the removal field turns red
  // while removal_shown_ is true.
  SetControlColours(ids::kSowNumber, std::nullopt,
                    model_.has_sow() && (model_.sow().marks() & kSowMustBeCulled) != 0
                        ? std::optional<QColor>(QColor(255, 0, 0))
                        : std::nullopt);
  SetControlColours(ids::kRemoval, std::nullopt,
                    model_.has_sow() && removal_shown_ ? std::optional<QColor>(QColor(255, 0, 0)) : std::nullopt);
}

void SowCardDialog::ShowRemovalDay() {
  removal_text_.clear();
  removal_shown_ = false;
  // With no sow shown, the pen fields are cleared only when pen order is off.
  if (!model_.has_sow()) {
    // With pen order on, the typed pen stays for the next sow.
    if (!pen_order_mode_) {
      sow_pen_text_.clear();
      pen_text_.clear();
    }
    return;
  }
  const SowRecord& sow = model_.sow();
  // sow_pen_text_ keeps the stored pen, so OpenPenScreen uses it even after pen_text_ has been
  // typed over.
  sow_pen_text_ = pen_text_ = grid::ToDisplayText(sow.current_pen());
  const int base = files_.settings().HerdDayBase;
  const EventRowList& main = model_.lists().main;
  // For a removed sow, the day of the last main row is shown, and it is marked only when that day
  // is on or before the deadline. Otherwise the deadline is shown, cut to 4 characters, while
  // today is on or before it.
  if (model_.status() == kStatusRemoved && !main.empty()) {
    const int day = main.rows.back().day();
    removal_text_ = QString::fromLatin1(FormatDayNumber(day, base).view());
    removal_shown_ = day <= sow.deadline_day();
  } else if (TodayDayNumber() <= sow.deadline_day()) {
    removal_text_ = QString::fromLatin1(FormatDayNumber(sow.deadline_day(), base).view()).left(4);
    removal_shown_ = true;
  }
}

void SowCardDialog::BuildCycleGrid(bool scroll, bool rebuild) {
  const int page = std::clamp<int>(page_, kPageMating, kPageOverview);
  CycleGridLayout layout;
  // Passing nullptr asks DeriveCycle for the cycle values without a new layout.
  if (Status derived = model_.DeriveCycle(page, rebuild ? &layout : nullptr); !derived.ok()) ShowWriteError(derived);
  if (rebuild) {
    cycle_layout_ = std::move(layout);
    FillCycleGrid(event_grid_, cycle_layout_, scroll);
    event_grid_.show();
  } else if (page_ >= kPageMating && page_ <= kPageOverview) {
    UpdatePigletCell(event_grid_, cycle_layout_, model_.cycle().piglets);
  }
  FillStatistics(stats_grid_, FormatStatistics(model_.cycle().statistics));
}

void SowCardDialog::SetPage(int page) {
  page = std::clamp(page, static_cast<int>(kPageMating), static_cast<int>(kPageStation));
  // Choosing the current page again changes nothing.
  if (page == page_) return;
  page_ = static_cast<int16_t>(page);
  if (command_bar_ != nullptr && command_bar_->button_count() > 0 && command_bar_->button(0).command == ids::kCmdPageMenu) {
    command_bar_->ReplaceButton(0, PageButton());
  }
  // List and station pages scroll; cycle pages do not.
  ShowSow(page_ > kPageOverview);
}

void SowCardDialog::ShowWriteError(const Status& status) {
  MessageBox(QString::fromStdString(status.message()), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

// --- Page menu ---------------------------------------------------------

bool SowCardDialog::AnyGridEditing() const { return event_grid_.m_bEditInProgress || editor_grid_.m_bEditInProgress; }

void SowCardDialog::ShowPageMenu() {
  // No menu opens while a grid cell is being edited.
  if (AnyGridEditing() || command_bar_ == nullptr) return;
  int button = 0;
  next_menu_ = -1;
  while (button < command_bar_->button_count()) {
    const int chosen = command_bar_->TrackButtonMenu(button, [this](int ch) {
      const int number = ch - '0';
      // The digits 1 to 4 close the open menu and name the button whose menu opens next. Pressing
      // '2' in button 0's menu sets next_menu_ to 1; TrackButtonMenu then returns below 1, and the
      // loop opens button 1's menu.
      if (number < 1 || number > 4 || number > command_bar_->button_count()) return ui::MenuCharAction::kIgnore;
      next_menu_ = number - 1;
      return ui::MenuCharAction::kClose;
    });
    if (chosen < 1) {
      // A menu closed without a choice or digit ends the loop.
      if (next_menu_ < 0) return;
      button = next_menu_;
      next_menu_ = -1;
      continue;
    }
    if (command_bar_->button(button).command == ids::kCmdPageMenu) {
      SetPage(chosen - 1);
    } else {
      // A choice from any other menu is posted as its own command id.
      PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(static_cast<std::uint16_t>(chosen), 0), 0);
    }
    return;
  }
}

// --- Commands, notifications, keys, timers -------------------------------

bool SowCardDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  // Fixed command ids are handled first. The master-data and feeding handlers then get the id in
  // turn, and each returns true when it takes it.
  switch (id) {
    case ids::kCmdPageMenu:
      ShowPageMenu();
      return true;
    case ids::kCmdReader:
      OnReaderCommand();
      return true;
    case ids::kCmdRegister:
      RegisterAtOnce();
      return true;
    case ids::kCmdDelete:
      DeleteEntry();
      return true;
    case ids::kCmdShowPage:
      ShowSow(false);
      return true;
    case ids::kCmdFillEditor:
      FillFieldEditor();
      return true;
    default:
      break;
  }
  if (OnMasterDataCommand(id, code)) return true;
  if (OnFeedingCommand(id, code)) return true;
  return Dialog::OnCommand(id, code, lParam);
}

ui::LRESULT SowCardDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (header == nullptr) return Dialog::OnNotify(id, header);
  if (id == ids::kSowSpin && header->code == ui::UDN_DELTAPOS) {
    // The spin is ignored while a cell of the page grid is being edited; a positive delta passes
    // true to StepSow.
    if (!event_grid_.m_bEditInProgress) {
      StepSow(static_cast<const ui::UpDownNotify*>(header)->iDelta > 0, true);
    }
    return -1;  // the spin keeps its own position
  }
  if (id == ids::kEventGrid && header->code == grid::GRIDN_BEGINEDIT) {
    editing_.BeginEdit();
    // The reader goes to standby while a page-grid cell is edited.
    if (reader_in_use_) ReaderToStandby(false);
    return 0;
  }
  if (id == ids::kEventGrid && header->code == grid::GRIDN_ENDEDIT) {
    const auto* notify = static_cast<const grid::GridNotify*>(header);
    return OnPageGridEndEdit(notify->iRow, notify->iColumn);
  }
  if (id == ids::kEditorGrid && header->code == grid::GRIDN_BEGINEDIT) {
    OnEditorGridBeginEdit();
    return 0;
  }
  if (id == ids::kEditorGrid && header->code == grid::GRIDN_ENDEDIT) {
    const auto* notify = static_cast<const grid::GridNotify*>(header);
    return OnEditorGridEndEdit(notify->iRow, notify->iColumn);
  }
  if ((id == ids::kEventGrid || id == ids::kEditorGrid) && header->code == grid::GRIDN_ACTIVATE) {
    const auto* notify = static_cast<const grid::GridNotify*>(header);
    if (id == ids::kEventGrid) {
      OnPageGridActivate(notify->iRow, notify->iColumn);
    } else {
      OnEditorGridActivate(notify->iRow);
    }
    return 0;
  }
  switch (header->code) {
    case kHoldActivateCode:
      if (id == ids::kEntry) EditMasterData();
      if (id == ids::kRemoval) EditRemoval();
      // The pen screen is opened from a timer, so the modal screen runs after this notification
      // has returned.
      if (id == ids::kPen && model_.has_sow()) SetTimer(ids::kTimerPenScreen, kPenScreenMs);
      // OnFeedingHold gets every hold, whichever control sent it.
      OnFeedingHold(id);
      return 0;
    case grid::GRIDN_ESCAPE:
      // Escape in the editor grid goes through OnOK, which confirms the open field editor.
      if (id == ids::kEditorGrid) OnOK();
      if (id == ids::kEventGrid) SelectSowNumberText();
      return 0;
    case grid::GRIDN_UPFROMTOP:
      if (id == ids::kEventGrid) SelectSowNumberText();
      return 0;
    default:
      return Dialog::OnNotify(id, header);
  }
}

void SowCardDialog::OnTimer(unsigned id) {
  // Each timer is one-shot: it is killed first, and RecomputeNext re-arms its own timer.
  KillTimer(id);
  switch (id) {
    case ids::kTimerHidePenButton:
      ShowControl(ids::kPenChanged, false);
      break;
    case ids::kTimerPenScreen:
      OpenPenScreen();
      break;
    case ids::kTimerRecomputeAll:
      RecomputeNext();
      break;
    case ids::kTimerScrollToEnd:
      ScrollToEnd();
      break;
    case ids::kTimerDm5020PenScreen:
    case ids::kTimerFunkiPenScreen:
      // Both sow-pen timers share one handler, and the flag tells which screen to open.
      OpenSowPenScreen(id == ids::kTimerFunkiPenScreen, true);
      break;
    default:
      break;
  }
}

void SowCardDialog::ScrollToEnd() {
  if (event_grid_.GetRowCount() > 0) event_grid_.EnsureVisible(event_grid_.GetRowCount() - 1, 0);
}

void SowCardDialog::RecomputeNext() {
  // The run follows the status fields stored in the sow record.
  if (model_.has_sow()) {
    if (Status fed = feeding_.ApplyStoredStatus(); !fed.ok()) ShowWriteError(fed);
  }
  // Moves to the next sow by index. Past the last sow, the run ends by closing the card with IDOK.
  model_.set_sow_index(model_.sow_index() + 1);
  if (!model_.has_sow()) {
    EndCard(ui::IDOK);
    return;
  }
  LoadSow(true);
  SetTimer(ids::kTimerRecomputeAll, kRecomputeNextMs);
}

void SowCardDialog::OpenPenScreen() {
  // An empty pen gives 0, and atoi gives 0 for text that is not a number; either way nothing
  // opens.
  PenScreenPen = grid::FromDisplayText(sow_pen_text_).empty() ? 0 : std::atoi(grid::FromDisplayText(sow_pen_text_).c_str());
  if (PenScreenPen <= 0) return;
  // The card's sow index and the pen-screen mode are both set to -1 before the pen screen runs.
  CardSowIndex = -1;
  PenScreenMode = -1;
  RunPenScreenFor(files_.flags().PenFiles, PenScreenPen, this);
}

bool SowCardDialog::PreTranslateMessage(const ui::Message& msg) {
  const bool editing = AnyGridEditing();
  // Hot keys are ignored while a grid cell is being edited.
  if (msg.message == ui::WM_HOTKEY && !editing) {
    if (msg.wParam == kHotKeyF1) {
      // F1, like '#', posts the page-menu command, so the menu opens after this message is done.
      PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kCmdPageMenu, 0), 0);
      return true;
    }
    if (msg.wParam == kHotKeyF2) {
      // F2 toggles; only the turn to true moves the focus, by a Tab key press in the focused grid
      // or to the next dialog control.
      HotKeyToggle = !HotKeyToggle;
      if (HotKeyToggle) {
        const int focus = GetFocusId();
        if (focus == ids::kEventGrid || focus == ids::kEditorGrid) {
          grid::CGridCtrl& grid = focus == ids::kEventGrid ? event_grid_ : editor_grid_;
          grid.PostMessage(ui::WM_KEYDOWN, ui::VK_TAB, 0);
          grid.PostMessage(ui::WM_KEYUP, ui::VK_TAB, 0);
        } else {
          NextDlgCtrl();
        }
      }
      return true;
    }
  }
  if (msg.message == ui::WM_CHAR && msg.wParam == '#' && !editing) {
    PostMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ids::kCmdPageMenu, 0), 0);
    return true;
  }
  // Function keys are tried before the master-data and feeding key handlers.
  if (TranslateFunctionKey(msg, reader_in_use_)) return true;
  if (msg.message == ui::WM_KEYDOWN) {
    if (OnMasterDataKey(GetDlgCtrlID(msg.target), static_cast<int>(msg.wParam))) return true;
    if (OnFeedingKey(GetDlgCtrlID(msg.target), static_cast<int>(msg.wParam))) return true;
    if (msg.wParam == ui::VK_RETURN || msg.wParam == ui::VK_ESCAPE) {
      // Neither confirms nor cancels the card: they belong to the control.
      DispatchDirect(msg);
      return true;
    }
  }
  return Dialog::PreTranslateMessage(msg);
}

ui::LRESULT SowCardDialog::OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) {
  switch (message) {
    case ui::WM_READER_TAG:
      OnReaderTag();
      return 0;
    case ui::WM_READER_STATE:
      OnReaderState();
      return 0;
    default:
      return Dialog::OnPrivateMessage(message, wParam, lParam);
  }
}

// --- Closing -------------------------------------------------------------

void SowCardDialog::OnCancel() { EndCard(ui::IDCANCEL); }

void SowCardDialog::EndCard(int result) {
  // A field editor still open goes unstored: what its master data took
  // from the gilts goes back.
  if (editing_.editor_open()) {
    // A failure to discard is shown, but the card still closes.
    if (Status discarded = editing_.DiscardEditor(); !discarded.ok()) ShowWriteError(discarded);
  }
  EndDialog(result);
}

void SowCardDialog::OnOK() {
  // While a field editor is open, OK confirms the editor and the card stays open.
  if (editing_.editor_open()) {
    ConfirmFieldEditor();
    return;
  }
  // An edit in progress in the page grid blocks closing.
  if (event_grid_.m_bEditInProgress) return;
  // The reader is detached before the card closes with IDOK.
  if (reader_in_use_ && theIsoReader != nullptr) theIsoReader->Detach(false);
  EndCard(ui::IDOK);
}

}  // namespace veltrano::trugo
