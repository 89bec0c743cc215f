/*
 * Drives the gilt card dialog: it shows what GiltCardModel holds and passes each user change
 * straight to the model, which writes it to file at once. OnInitDialog picks the starting view and
 * whether the tag reader is used, builds the command bar, then either loads the gilt given by
 * CardGiltIndex or shows an empty card ready for an id search. Refresh redraws master data,
 * status, station fields and the event list. Typed fields commit on Enter through
 * PreTranslateMessage and CommitField, while grid edits go through OnListNotify and a deferred
 * rebuild. Tag reads arrive as private messages, reach OnReaderTag and are resolved by the model;
 * the reader is paused around modal prompts and grid edits and resumed afterwards.
 */
#include "handheld/registers/gilts/gilt_card_dialog.h"

#include <QComboBox>
#include <QLineEdit>

#include "handheld/datastore/day_number.h"
#include "handheld/devices/reader_setup.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/registers/gilts/gilt_labels.h"
#include "handheld/registers/gilts/gilt_display_text.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/images/images.h"
#include "handheld/resources/dialogs/gilt_card_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/pick_list_dialog.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/soft_input_panel.h"
#include "platform/ui/virtual_keys.h"

namespace veltrano::trugo {

namespace {

namespace ids = gilt_card_ids;
namespace card_col = gilt_card_columns;

// Width of the view button, which carries the shown view's name.
constexpr int kViewButtonWidth = 60;
// Timer id used only for the deferred list rebuild after a grid edit; OnTimer tells it apart from
// other timers by this value.
constexpr unsigned kRebuildTimer = 12346;
constexpr int kHeadingRowHeight = 18;
constexpr int kCardRowHeight = 17;

// One static heading control and the row in text table 6 that SetHeadings writes into it.
struct Heading {
  int control;
  int row;  // text table 6
};
// SetHeadings walks this table once at start; a heading control missing from it keeps the
// template's text.
constexpr Heading kHeadings[] = {{1101, 15}, {1102, 116}, {1103, 13}, {1104, 82}, {1105, 14}, {1106, 83},
                                 {1107, 16}, {1108, 67}, {1109, 86}, {1110, 87}, {1111, 88}, {1112, 73},
                                 {1113, 74}, {1114, 47}, {1115, 75}, {1116, 49}, {1117, 48}, {1118, 78},
                                 {1119, 79}, {1120, 76}, {1121, 12}};

// The station fields with their field numbers (0: the rest, shown only).
struct StationControl {
  // Dialog control id of the station edit.
  int control;
  // Station field number passed to StationFieldText; -1 is never stored here, because
  // StationNumberOf uses -1 for controls outside this table.
  int number;
};
// ShowStation shows and fills every control here; 0 for the rest control makes FieldText format
// the rest value instead of a numbered field.
constexpr StationControl kStationEdits[] = {{ids::kStation, 2}, {ids::kCurveDay, 3}, {ids::kPlan, 4},
                                            {ids::kDeviation, 5}, {ids::kRation, 6}, {ids::kRest, 0},
                                            {ids::kHeat, 8},     {ids::kOutMark, 9}};
// Heading controls of the station block, shown whenever the station file is open, even for a gilt
// without a place.
constexpr int kStationHeadings[] = {1112, 1113, 1114, 1115, 1116, 1117, 1118, 1119, 1120};
// Only these controls commit on Enter and get their stored text back on focus loss; other edits,
// such as the curve day and heat, fall through to default handling.
constexpr int kTypedFields[] = {ids::kDyrId,     ids::kPen,  ids::kTransponder, ids::kStatusDay, ids::kStation,
                                ids::kPlan,      ids::kDeviation, ids::kRation, ids::kOutMark};

// Columns of each view: widths (column 0 hidden) and text table 6 headings.
struct ViewColumns {
  // One width per grid column; the count also sets the grid's column count, and the width 0 hides
  // column 0.
  std::vector<int> widths;
  std::vector<int> headings;  // -1: none
};
// Any view other than medicine or visits gets the supplementary columns. The visits layout has
// five columns, matching the five cells RebuildList writes per visit row.
const ViewColumns& ColumnsOf(GiltView view) {
  static const ViewColumns supplementary{{0, 48, 48, 48, 74}, {-1, 12, 30, 31, -1}};
  static const ViewColumns medicine{{0, 48, 34, 54, 42, 60}, {-1, 12, 32, 33, 107, 35}};
  static const ViewColumns visits{{0, 48, 42, 42, 54}, {-1, 12, 106, 48, 74}};
  return view == GiltView::kMedicine ? medicine : view == GiltView::kVisits ? visits : supplementary;
}

// Row in text table 4 naming the view, used for the view button and the view menu.
int ViewNameRow(GiltView view) { return view == GiltView::kMedicine ? 7 : view == GiltView::kVisits ? 10 : 6; }

using gilt_screens::Display;

// Linear scan, called for each key and focus notification; the table has nine entries.
bool IsTypedField(int id) {
  for (int f : kTypedFields) {
    if (f == id) return true;
  }
  return false;
}

// A control the template lacks counts as disabled, so commits and browsing on it are skipped.
bool Enabled(const ui::Dialog& dialog, int id) {
  const QWidget* control = dialog.GetDlgItem(id);
  return control != nullptr && control->isEnabled();
}

// Returns -1 for controls outside kStationEdits, so FieldText shows them only through its own
// cases.
int StationNumberOf(int id) {
  for (const StationControl& s : kStationEdits) {
    if (s.control == id) return s.number;
  }
  return -1;
}

}  // namespace

// Members are built in header declaration order, so prompts_ exists before model_ takes it and
// grid_ before keys_ takes it; reordering the members in the header would hand out unconstructed
// objects. The model's callback pauses the reader before the model shows a tag message.
GiltCardDialog::GiltCardDialog(DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kGiltCardTemplate), parent),
      reader_(*this, files.settings().reader),
      model_(files, prompts_, [this] { reader_.Pause(true); }),
      grid_(0, 0, 0, 0),
      keys_(*this, grid_) {
  BindControl(ids::kList, grid_);
  BindControl(ids::kSex, sex_);
}

GiltCardDialog::~GiltCardDialog() = default;

bool GiltCardDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SetHeadings();
  grid_.SetDefaultCellMargin(0);
  // A card opened on a gilt disables the id field and the spin; PreTranslateMessage and OnNotify
  // check these controls are enabled, so Up/Down and spin steps cannot leave the gilt.
  if (CardGiltIndex >= 0) {
    // A card opened on a gilt stays on it.
    model_.set_view(CardOpenMode == kCardOpenMedicine ? GiltView::kMedicine : GiltView::kSupplementary);
    EnableControl(ids::kDyrId, false);
    EnableControl(ids::kSpin, false);
  } else {
    // An empty card starts in the medicine view only when opened to wait for a tag; otherwise it
    // starts in the supplementary view.
    model_.set_view(CardOpenMode == kCardOpenWaitForTag ? GiltView::kMedicine : GiltView::kSupplementary);
    // Set only for a card opened without a gilt, and before BuildCommandBar, which adds the reader
    // button only when this is true.
    uses_reader_ = ScreenReader::present();
  }
  // The view is chosen above first because the view button takes its name from the shown view.
  BuildCommandBar();
  if (CardGiltIndex >= 0) {
    ShowGilt(CardGiltIndex);
  } else {
    // With no gilt loaded every field comes out empty, leaving the card ready for a typed id.
    Refresh();
    GotoDlgCtrl(ids::kDyrId);
  }
  if (uses_reader_) reader_.AttachOnOpening();
  return false;
}

void GiltCardDialog::SetHeadings() {
  for (const Heading& h : kHeadings) SetDlgItemText(h.control, Display(TableText(6, h.row)));
  // The give-station-place and assign-tags buttons both take the same text table entry.
  SetDlgItemText(ids::kGiveStationPlace, Display(TableText(1, 26)));
  SetDlgItemText(ids::kAssignTags, Display(TableText(1, 26)));
}

void GiltCardDialog::BuildCommandBar() {
  bar_ = std::make_unique<ui::CommandBar>(
      this, ui::ImageList::FromStrip(ui::LoadBitmap(kCommandBarBitmap), kCommandBarImageWidth));
  // The view button must stay button 0: CommandBarButtonWithMenu and OpenViewMenu address it by
  // that index.
  bar_->AddButton({-1, ids::kViewCommand, Display(TableText(4, ViewNameRow(model_.shown_view()))), kViewButtonWidth});
  bar_->AddButton({-1, ids::kDeleteCommand, Display(TableText(1, 13))});
  // The returned button index is kept so reader messages in OnPrivateMessage can update that
  // button.
  if (uses_reader_) reader_button_ = bar_->AddButton({reader_.ButtonImage(), ids::kReaderCommand});
  bar_->show();
}

void GiltCardDialog::ShowGilt(int index) {
  // A failed load is reported, and the card still redraws from whatever the model then holds.
  Report(model_.Load(index));
  Refresh();
}

void GiltCardDialog::Refresh() {
  // While filling_ is set, the status combo's selection changes raised by ShowStatus are ignored
  // by OnCommand, so redrawing never writes a status back.
  filling_ = true;
  ShowMasterData();
  ShowStatus();
  ShowStation();
  RebuildList();
  filling_ = false;
}

// Returns the stored value of a typed or station field as text, empty when no gilt is loaded, so
// ShowField can both draw a field and throw away unsaved typing.
std::string GiltCardDialog::FieldText(int id) const {
  const GiltRecord& g = model_.gilt();
  const int herd_base = model_.set().settings().HerdDayBase;
  if (!model_.has_gilt()) return {};
  switch (id) {
    case ids::kDyrId: return g.dyr_id();
    case ids::kPen: return g.pen();
    case ids::kTransponder: return model_.TransponderText();
    case ids::kStatusDay:
      // A status day of 0 or less means none is stored and shows blank.
      return model_.StatusDay() > 0 ? std::string(FormatDayNumber(model_.StatusDay(), herd_base).view()) : "";
    default: break;
  }
  const int number = StationNumberOf(id);
  // Station fields stay empty when this gilt has no station place; number 0 (the rest) passes the
  // test and is formatted by the model.
  return number >= 0 && model_.has_station_place() ? model_.StationFieldText(number) : std::string();
}

void GiltCardDialog::ShowField(int id) { SetDlgItemText(id, Display(FieldText(id))); }

void GiltCardDialog::ShowMasterData() {
  const bool has = model_.has_gilt();
  const GiltRecord& g = model_.gilt();
  for (int id : {ids::kDyrId, ids::kPen, ids::kTransponder}) ShowField(id);
  SetDlgItemText(ids::kBirthDay, has ? Display(FormatDayNumber(g.birth_day(), model_.set().settings().HerdDayBase).view())
                                     : QString());
  SetDlgItemText(ids::kAge, has ? QString::number(model_.AgeWeeks()) : QString());
  SetDlgItemText(ids::kBreed, has ? Display(g.breed()) : QString());
  SetDlgItemText(ids::kSex, has ? Display(GiltSexText(g.sex())) : QString());
  SetDlgItemText(ids::kFirstCard, has ? QString::number(g.first_card()) : QString());
  // This control holds the second card number for a gilt and falls back to a heading from text
  // table 6 when the card is empty.
  SetDlgItemText(ids::kIndexHeading, has ? QString::number(g.second_card()) : Display(TableText(6, 16)));
  SetDlgItemText(ids::kMother, has ? Display(g.mother()) : QString());
  SetDlgItemText(ids::kFather, has ? Display(g.father()) : QString());
}

void GiltCardDialog::ShowStatus() {
  const GiltStatusChoice choice = model_.status_choice();
  QComboBox* status = Combo(ids::kStatus);
  // The combo is rebuilt from scratch every time, because the offered statuses depend on the
  // gilt's order and current status.
  status->clear();
  if (model_.has_gilt()) {
    for (int row : choice.rows) status->addItem(Display(TableText(6, row)));
    // Example: a gilt with an order gets five entries with entry 4 selected, as built by
    // StatusChoiceOf.
    status->setCurrentIndex(choice.selected);
  }
  // A single-entry choice (delivered or transferred) is shown but disabled, so it cannot be
  // changed here.
  EnableControl(ids::kStatus, model_.has_gilt() && choice.enabled);
  const std::string order = model_.OrderText();
  SetDlgItemText(ids::kOrder, Display(order));
  ShowControl(ids::kOrder, model_.has_gilt() && model_.gilt().order() >= 0);
  // The selected index is checked first because an empty choice leaves nothing to index.
  const bool dead = model_.has_gilt() && choice.selected >= 0 &&
                    choice.rows[static_cast<size_t>(choice.selected)] == gilt_rows::kDead;
  ShowControl(ids::kDayHeading, dead);
  ShowControl(ids::kStatusDay, dead);
  // The day text is refreshed even while hidden, so it is current when the status becomes dead.
  ShowField(ids::kStatusDay);
}

void GiltCardDialog::ShowStation() {
  const bool file = model_.has_station_file();
  const bool place = model_.has_gilt() && model_.has_station_place();
  // Headings follow the station file; the edits and the check box below follow the gilt's own
  // place.
  for (int id : kStationHeadings) ShowControl(id, file);
  ShowControl(ids::kStationCheck, place);
  for (const StationControl& s : kStationEdits) {
    ShowControl(s.control, place);
    ShowField(s.control);
  }
  // With the file open but no place for this gilt, the cover control is shown and the station
  // edits are hidden.
  ShowControl(ids::kStationCover, file && !place);
  ShowControl(ids::kGiveStationPlace, model_.offers_station_place());
  // Without a place the station record holds nothing to show, so the rest of this method is
  // skipped.
  if (!place) return;
  CheckDlgButton(ids::kStationCheck, model_.station().Get(trans_layout::kFieldInStation) == 1 ? 1 : 0);
  // A plan of 1 or more shows the deviation field and enables the ration field; plan 0 hides and
  // disables them.
  const bool plan = model_.station().Get(trans_layout::kFieldPlan) >= 1;
  ShowControl(ids::kDeviation, plan);
  EnableControl(ids::kRation, plan);
  SetDlgItemText(ids::kRestHeading, Display(model_.RestHeading()));
}

void GiltCardDialog::RebuildList() {
  const GiltView view = model_.shown_view();
  const ViewColumns& columns = ColumnsOf(view);
  // Redraw stays off until every row is built, so the grid is drawn once at the end.
  grid_.SetRedraw(false);
  // Cutting the grid to the heading row first drops every old row before the new count is set.
  grid_.SetRowCount(1);
  grid_.SetFixedRowCount(1);
  grid_.SetFixedColumnCount(0);
  grid_.SetColumnCount(static_cast<int>(columns.widths.size()));
  grid_.SetRowHeight(0, kHeadingRowHeight);
  for (size_t c = 0; c < columns.widths.size(); ++c) {
    const int column = static_cast<int>(c);
    grid_.SetColumnWidth(column, columns.widths[c]);
    grid_.SetCellText(0, column, columns.headings[c] < 0 ? std::string() : std::string(TableText(6, columns.headings[c])));
  }
  int rows = 0;
  std::vector<VisitCell> visits;
  if (view == GiltView::kVisits) {
    // A failed visits read leaves the list empty without a message.
    Result<std::vector<VisitCell>> read = model_.Visits();
    if (read.ok()) visits = std::move(*read);
    rows = static_cast<int>(visits.size());
  } else {
    // Example: three supplementary events and a gilt that allows a new row give 4 list rows and a
    // grid of 5 rows, where row 4 is the empty row for a new event.
    rows = static_cast<int>(model_.rows(view).size()) + (model_.has_new_row() ? 1 : 0);
  }
  grid_.SetRowCount(rows + 1);
  for (int r = 1; r <= rows; ++r) {
    grid_.SetRowHeight(r, kCardRowHeight);
    if (view != GiltView::kVisits) {
      FillRow(r);
      continue;
    }
    const VisitCell& v = visits[static_cast<size_t>(r - 1)];
    // The first text is for the hidden column 0.
    const std::string texts[] = {"", v.DateText(), v.TimeText(), v.FeedText(), v.StationText()};
    for (int c = 0; c < 5; ++c) {
      grid_.SetCellText(r, c, texts[c]);
      // Visit rows are only shown: every cell is made read-only and greyed.
      grid_.SetCellState(r, c, grid_.GetCellState(r, c) | grid::state::kReadOnly);
      grid_.SetCellBackColour(r, c, grid::kLockedBackColour);
    }
  }
  grid_.SetRedraw(true, true);
  // Scrolls to the last row so the newest entries are in view.
  if (rows > 0) grid_.EnsureVisible(rows, 1);
}

// Fills one event row; grid row r shows list row r - 1 because grid row 0 holds the headings, and
// the hidden column 0 is skipped.
void GiltCardDialog::FillRow(int grid_row) {
  const int columns = grid_.GetColumnCount();
  for (int c = 1; c < columns; ++c) {
    grid_.SetCellText(grid_row, c, model_.CellText(grid_row - 1, c));
    const bool read_only = model_.CellReadOnly(grid_row - 1, c);
    const uint32_t state = grid_.GetCellState(grid_row, c);
    // The read-only bit is set or cleared explicitly because rows are reused between rebuilds and
    // may keep a state from an earlier view.
    grid_.SetCellState(grid_row, c, read_only ? state | grid::state::kReadOnly : state & ~grid::state::kReadOnly);
    // Only read-only cells of stored events are greyed; the new row's locked cells stay white.
    // Example: with 3 events, grid row 4 maps to list row 3, which is not below 3, so it is white.
    const bool grey = read_only && !(grid_row - 1 >= static_cast<int>(model_.rows(model_.shown_view()).size()));
    grid_.SetCellBackColour(grid_row, c, grey ? grid::kLockedBackColour : grid::Rgb(255, 255, 255));
  }
}

void GiltCardDialog::ChooseView(GiltView view) {
  // A view change while the grid editor is open is ignored, so the editor's pending value is not
  // lost by a rebuild.
  if (grid_.m_bEditInProgress) return;
  model_.set_view(view);
  // Replaces the view button with one carrying no menu, which also puts the new view's name on it.
  CommandBarButtonWithMenu(nullptr);
  RebuildList();
}

void GiltCardDialog::CommandBarButtonWithMenu(std::shared_ptr<ui::Menu> menu) {
  bar_->ReplaceButton(0, {-1, ids::kViewCommand, Display(TableText(4, ViewNameRow(model_.shown_view()))),
                          kViewButtonWidth, std::move(menu)});
}

void GiltCardDialog::OpenViewMenu() {
  auto menu = std::make_shared<ui::Menu>();
  // Menu ids are the view value + 1, so a dismissed menu (0) is told apart from the first view;
  // the last argument flags the shown view.
  for (GiltView v : model_.views()) {
    menu->AppendItem(static_cast<int>(v) + 1, Display(TableText(4, ViewNameRow(v))), true, v == model_.shown_view());
  }
  CommandBarButtonWithMenu(menu);
  // The menu is attached to button 0 first and then tracked from it.
  const int chosen = bar_->TrackButtonMenu(0);
  if (chosen > 0) ChooseView(static_cast<GiltView>(chosen - 1));
}

void GiltCardDialog::DeleteFocusedRow() {
  // The grid's focus row minus the heading row gives the list row; CanDelete refuses anything but
  // the last event added on the handheld.
  const int row = grid_.GetFocusCell().row - 1;
  if (!model_.CanDelete(row)) return;
  // The reader is paused for the confirmation box and resumed afterwards, whether the delete was
  // confirmed or not.
  if (uses_reader_) reader_.Pause(false);
  if (MessageBox(Display(TableText(3, 2)), ui::MB_OKCANCEL, Display(TableText(1, 13))) == ui::IDOK) {
    Report(model_.DeleteRow(row));
    RebuildList();
  }
  if (uses_reader_) reader_.Resume();
}

void GiltCardDialog::Report(const Status& status) {
  // Only failures show a box; a successful status stays silent.
  if (!status.ok()) MessageBox(QString::fromStdString(status.message()), ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

// Returns false for a control that is not a typed field or is disabled, so PreTranslateMessage
// passes the Enter key on to default handling.
bool GiltCardDialog::CommitField(int id) {
  if (!IsTypedField(id) || !Enabled(*this, id)) return false;
  const std::string text = grid::FromDisplayText(GetDlgItemText(id));
  switch (id) {
    case ids::kDyrId: {
      // An id that is not found has already been reported by the model through its own prompt;
      // focus moves on only when a gilt was found.
      Result<int> found = model_.Search(text);
      Report(found.status());
      if (found.ok() && *found >= 0) {
        ShowGilt(*found);
        NextDlgCtrl();
      }
      return true;
    }
    case ids::kPen:
      Report(model_.SetPen(text));
      // The field is redrawn whether the pen was stored or not, showing the value the model now
      // holds.
      ShowField(id);
      PrevDlgCtrl();
      break;
    case ids::kTransponder: {
      Result<bool> stored = model_.SetTransponder(text);
      Report(stored.status());
      // When the transponder is not stored, the typed text stays so it can be corrected. A stored
      // one redraws the station block, because offering a station place depends on the gilt having
      // a transponder.
      if (stored.ok() && *stored) {
        ShowField(id);
        ShowStation();
        PrevDlgCtrl();
      }
      break;
    }
    case ids::kStatusDay: {
      Result<bool> stored = model_.SetStatusDay(text);
      Report(stored.status());
      // A stored status day can append a supplementary event, so the list is rebuilt along with
      // the status block.
      if (stored.ok() && *stored) {
        ShowStatus();
        RebuildList();
        PrevDlgCtrl();
      }
      break;
    }
    default: {
      // Only station edits from kTypedFields reach here; after the out-mark field focus moves
      // back, after any other it moves on.
      const int number = StationNumberOf(id);
      Report(model_.CommitStationField(number, text).status());
      ShowStation();
      if (number == trans_layout::kFieldOutMark) {
        PrevDlgCtrl();
      } else {
        NextDlgCtrl();
      }
      break;
    }
  }
  // The soft input panel raised on focus is lowered once the field is committed.
  ui::SoftInputPanel::Lower(GetDlgItem(id));
  return true;
}

bool GiltCardDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (IsTypedField(id) && (code == ui::EN_SETFOCUS || code == ui::EN_KILLFOCUS)) {
    // A value left without Enter is dropped: the stored one comes back.
    if (code == ui::EN_SETFOCUS) ui::SoftInputPanel::Raise(GetDlgItem(id));
    if (code == ui::EN_KILLFOCUS) ShowField(id);
    return true;
  }
  if (code == ui::BN_CLICKED) {
    switch (id) {
      case ids::kStationCheck:
        // The check box is stored as the in-station field with the text "1" or "0", then the
        // station block is redrawn.
        Report(model_.CommitStationField(trans_layout::kFieldInStation, IsDlgButtonChecked(id) ? "1" : "0").status());
        ShowStation();
        return true;
      case ids::kGiveStationPlace:
        Report(model_.GiveStationPlace());
        ShowStation();
        return true;
      case ids::kAssignTags:
        // No command to run on this click; the check box state is read when a tag arrives.
        return true;  // read when a tag arrives
      default:
        break;
    }
  }
  if (id == ids::kStatus && code == ui::CBN_SELCHANGE) {
    // The model turns the combo position into a status; the card is redrawn after the change,
    // whether it was stored or not.
    if (!filling_) {
      Report(model_.ChooseStatus(Combo(ids::kStatus)->currentIndex()));
      Refresh();
    }
    return true;
  }
  switch (id) {
    case ids::kViewCommand:
      OpenViewMenu();
      return true;
    case ids::kDeleteCommand:
      DeleteFocusedRow();
      return true;
    case ids::kReaderCommand:
      // The reader button does nothing on a card that does not use the reader.
      if (uses_reader_) reader_.OnButton();
      return true;
    default:
      return Dialog::OnCommand(id, code, lParam);
  }
}

ui::LRESULT GiltCardDialog::OnNotify(int id, ui::NotifyHeader* header) {
  // A null header is answered with 0 and passed nowhere.
  if (header == nullptr) return 0;
  // A hold on the sex control switches the gilt's sex between the two values.
  if (id == ids::kSex && header->code == kHoldActivateCode) {
    Report(model_.ToggleSex());
    Refresh();
    return 0;
  }
  if (id == ids::kSpin && header->code == ui::UDN_DELTAPOS) {
    const auto* step = static_cast<const ui::UpDownNotify*>(header);
    // A positive step goes to the next gilt, any other step to the previous one.
    if (Enabled(*this, ids::kSpin)) ShowGilt(step->iDelta > 0 ? model_.NextIndex() : model_.PreviousIndex());
    return 1;  // the spin's own position stays
  }
  if (id == ids::kList) return OnListNotify(*static_cast<const grid::GridNotify*>(header));
  return Dialog::OnNotify(id, header);
}

ui::LRESULT GiltCardDialog::OnListNotify(const grid::GridNotify& notify) {
  // The grid's row minus the heading row gives the list row; -1 for the heading row.
  const int row = notify.iRow - 1;
  switch (notify.code) {
    case grid::GRIDN_BEGINEDIT:
      if (uses_reader_) reader_.Pause(false);
      return 0;
    case grid::GRIDN_ENDEDIT: {
      // An edit the grid itself rejected changes nothing in the model.
      if (!grid_.m_bLastEditAccepted) return 0;
      const Result<GiltCardModel::EditResult> edited =
          model_.EditCell(row, notify.iColumn, grid_.GetCellText(notify.iRow, notify.iColumn));
      Report(edited.status());
      // A refused or failed edit answers -1 and skips the rebuild and the reader resume.
      if (!edited.ok() || *edited == GiltCardModel::EditResult::kRefused) return -1;
      // The list is filled again once the grid has closed its editor.
      SetTimer(kRebuildTimer, 0);
      if (uses_reader_) reader_.Resume();
      return 0;
    }
    case grid::GRIDN_ACTIVATE: {
      const GiltView view = model_.shown_view();
      // Only the code column of a stored supplementary or medicine event opens the pick list; the
      // new row and the visits view do not.
      if (notify.iColumn != card_col::kCode || view == GiltView::kVisits || row < 0 ||
          row >= static_cast<int>(model_.rows(view).size())) {
        return 0;
      }
      if (uses_reader_) reader_.Pause(false);
      PickListDialog pick(model_.set(), this);
      const EventRecord& e = model_.rows(view)[static_cast<size_t>(row)].record;
      std::string code = e.code();
      int32_t journal = e.journal_number();
      // The pick list starts at the event's current code or journal number and writes the choice
      // back into the same variable.
      if (view == GiltView::kSupplementary) pick.PickCode(&code); else pick.PickJournal(&journal);
      if (pick.DoModal() == ui::IDOK) {
        const Result<GiltCardModel::EditResult> chosen =
            view == GiltView::kSupplementary ? model_.ChooseCode(row, code) : model_.ChooseJournal(row, journal);
        Report(chosen.status());
        // After a stored choice the list is rebuilt and focus goes back to the grid.
        if (chosen.ok() && *chosen != GiltCardModel::EditResult::kRefused) {
          RebuildList();
          grid_.setFocus();
        }
      }
      if (uses_reader_) reader_.Resume();
      return 0;
    }
    case grid::GRIDN_ESCAPE:
      GotoDlgCtrl(ids::kDyrId);
      // Selecting the whole id text lets the next typed id replace it.
      if (QLineEdit* edit = Edit(ids::kDyrId)) edit->selectAll();
      return 0;
    default:
      return 0;
  }
}

void GiltCardDialog::OnTimer(unsigned id) {
  // The timer is killed first, so every timer id fires only once per SetTimer.
  KillTimer(id);
  if (id != kRebuildTimer) return Dialog::OnTimer(id);
  const grid::CellId focus = grid_.GetFocusCell();
  RebuildList();
  // The focus goes back to the same cell if that row still exists. Example: editing the day of the
  // new row at grid row 4 appends an event there, so row 4 becomes that event and the new row
  // moves to 5.
  if (focus.row > 0 && focus.row < grid_.GetRowCount()) grid_.SetFocusCell(focus.row, focus.col);
}

bool GiltCardDialog::PreTranslateMessage(const ui::Message& msg) {
  // The register keys get each message first, told whether the grid is editing; anything they
  // handle goes no further.
  if (keys_.Translate(msg, grid_.m_bEditInProgress)) return true;
  if (msg.message == ui::WM_KEYDOWN) {
    const int focus = GetFocusId();
    switch (static_cast<int>(msg.wParam)) {
      case ui::VK_RETURN:
        // Enter commits a typed field; on any other control the key is dispatched directly.
        if (CommitField(focus)) return true;
        DispatchDirect(msg);
        return true;
      case ui::VK_ESCAPE:
        DispatchDirect(msg);
        return true;
      case ui::VK_UP:
      case ui::VK_DOWN:
        // Up and Down on the enabled id field browse gilts: Down to the next, Up to the previous;
        // with no gilt loaded, Up goes to the last gilt in the file.
        if (focus == ids::kDyrId && Enabled(*this, ids::kDyrId)) {
          ShowGilt(msg.wParam == static_cast<ui::WPARAM>(ui::VK_DOWN) ? model_.NextIndex() : model_.PreviousIndex());
          return true;
        }
        break;
      default:
        break;
    }
  }
  return Dialog::PreTranslateMessage(msg);
}

ui::LRESULT GiltCardDialog::OnPrivateMessage(std::uint32_t message, ui::WPARAM wParam, ui::LPARAM lParam) {
  // The reader gets the first look at each private message and calls OnReaderTag when a tag was
  // read; other messages go to the base dialog.
  if (reader_.OnMessage(message, *bar_, reader_button_, [this] { OnReaderTag(); })) return 0;
  return Dialog::OnPrivateMessage(message, wParam, lParam);
}

void GiltCardDialog::OnReaderTag() {
  // Tags are ignored on a card that does not use the reader or when no reader exists.
  if (!uses_reader_ || theIsoReader == nullptr) return;
  const ReaderTag tag = theIsoReader->LastTag();
  const Result<GiltCardModel::TagOutcome> outcome =
      model_.TagRead(tag.number, tag.text, IsDlgButtonChecked(ids::kAssignTags) != 0);
  Report(outcome.status());
  if (!outcome.ok()) return;
  // A loaded gilt or a newly assigned tag redraws the card. For a tag owned by another gilt or
  // unknown, the reader was paused before the model's message, so it is resumed here; the current
  // gilt's tag and an empty read change nothing.
  switch (*outcome) {
    case GiltCardModel::TagOutcome::kLoaded:
    case GiltCardModel::TagOutcome::kAssigned:
      Refresh();
      break;
    case GiltCardModel::TagOutcome::kOwnedByOther:
    case GiltCardModel::TagOutcome::kUnknown:
      reader_.Resume();
      break;
    default:
      break;
  }
}

void GiltCardDialog::OnOK() {
  // Closing is refused while the grid editor is open.
  if (grid_.m_bEditInProgress) return;
  if (uses_reader_) reader_.Detach(false);
  EndDialog(ui::IDOK);
}

}  // namespace veltrano::trugo
