/*
 * Shows one work-list rule in a dialog and passes the user's edits to a WorkListRuleEditor.
 * ShowRule copies the editor's RuleView into the controls and keeps the view's action list in
 * actions_. CheckRule hands that list back so the chosen action index maps to a WorkAction. Typed
 * fields reach the rule only through Commit on Enter, and losing focus puts the stored text back.
 * Changing the list, stepping the spin and OK all run CheckRule first, which either stores the
 * boxes into the current rule or shows a message and stops the move. OK then writes every rule to
 * the settings file.
 */
#include "handheld/registers/worklist/work_list_rule_dialog.h"

#include <QComboBox>
#include <QLineEdit>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/day_number.h"
#include "handheld/registers/worklist/screen_text.h"
#include "handheld/resources/dialogs/dialog_templates.h"
#include "handheld/resources/dialogs/work_list_ids.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/ui/notify.h"
#include "platform/ui/soft_input_panel.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo {
namespace {

namespace ids = work_list_ids;

// These four fields change the rule only through Commit; every other control is read by Choices
// when the rule is checked.
constexpr int kEditFields[] = {ids::kName, ids::kDaysFrom, ids::kDaysTo, ids::kNextDay};

bool IsEditField(int id) { return std::find(std::begin(kEditFields), std::end(kEditFields), id) != std::end(kEditFields); }

}  // namespace

WorkListRuleDialog::WorkListRuleDialog(DataFileSet& files, QWidget* parent)
    : Dialog(DialogTemplateById(kWorkListRuleTemplate), parent),
      files_(files),
      editor_(RunWorkListRules(files.settings()), files.settings(), TodayDayNumber()) {}

bool WorkListRuleDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // The boxes must hold their entries before ShowRule, because ShowRule selects entries by index.
  FillFixedBoxes();
  ShowRule();
  return true;
}

void WorkListRuleDialog::FillFixedBoxes() {
  SetDlgItemText(ids::kNameLabel, ScreenTableText(2, 5));
  SetDlgItemText(ids::kLitterLabel, ScreenTableText(2, 20));
  SetDlgItemText(ids::kIntervalLabel, ScreenTableText(2, 7));
  SetDlgItemText(ids::kAtWeekdayLabel, ScreenTableText(2, 25));
  SetDlgItemText(ids::kActionLabel, ScreenTableText(2, 19));
  SetDlgItemText(ids::kRepeatLabel, ScreenTableText(2, 9));
  SetDlgItemText(ids::kWeekdayGroup, ScreenTableText(2, 10));
  SetDlgItemText(ids::kNextDayLabel, ScreenTableText(2, 18));
  for (int i = 0; i < 7; ++i) SetDlgItemText(ids::kWeekdayLabels[i], ScreenTableText(2, 11 + i));
  QComboBox* lists = Combo(ids::kListChooser);
  // Only lists 1..4 are offered, at indexes 0..3, so a box index is always list - 1.
  for (int l = 1; l <= 4; ++l) lists->addItem(ScreenTableText(4, l));
  QComboBox* litter = Combo(ids::kLitter);
  litter->addItem(ScreenTableText(2, 0));
  // Index 0..4 matches the LitterFilter values kLitterNone..kLitterEven that Show clamps to.
  for (int r = 21; r <= 24; ++r) litter->addItem(ScreenTableText(2, r));
  QComboBox* at = Combo(ids::kAtWeekday);
  at->addItem(ScreenTableText(2, 26));
  // Index 0 means always and 1..7 Monday..Sunday, the same values the rule's AtWeekday holds.
  for (int r = 11; r <= 17; ++r) at->addItem(ScreenTableText(2, r));
  QComboBox* repeat = Combo(ids::kRepeat);
  // Indexes 0..2 are the RepeatMode values kRepeatNotTracked..kRepeatDaily.
  for (int r = 42; r <= 44; ++r) repeat->addItem(ScreenTableText(2, r));
  QComboBox* reader = Combo(ids::kReader);
  reader->addItem(QStringLiteral("- - - - - -"));
  reader->addItem(QStringLiteral("MultiReader"));
}

void WorkListRuleDialog::ShowRule() {
  const RuleView view = editor_.Show();
  // The chooser's signals are blocked while its index is set, so showing a rule is not taken as
  // the user picking a list.
  const QSignalBlocker block(Combo(ids::kListChooser));
  Combo(ids::kListChooser)->setCurrentIndex(editor_.list() - 1);
  SetDlgItemText(ids::kName, ScreenText(view.name));
  SetDlgItemText(ids::kDaysFrom, QString::fromStdString(view.days_from));
  SetDlgItemText(ids::kDaysTo, QString::fromStdString(view.days_to));
  SetDlgItemText(ids::kNextDay, QString::fromStdString(view.next_day));
  // The free slot leaves every box unselected (-1); Choices reads -1 back as 0.
  Combo(ids::kLitter)->setCurrentIndex(view.free_slot ? -1 : view.litter);
  Combo(ids::kAtWeekday)->setCurrentIndex(view.free_slot ? -1 : view.at_weekday);
  Combo(ids::kRepeat)->setCurrentIndex(view.free_slot ? -1 : view.repeat);
  Combo(ids::kReader)->setCurrentIndex(view.free_slot ? -1 : view.reader);
  // The action list depends on the rule's list and day window, so it is kept for CheckRule to map
  // the selected index against the same entries that are shown.
  actions_ = view.actions;
  QComboBox* action = Combo(ids::kAction);
  action->clear();
  for (const RuleActionEntry& e : actions_) action->addItem(ScreenText(e.text));
  action->setCurrentIndex(view.action_index);
  // Bit i of the weekday mask drives box i; bit 0 is Monday.
  for (int i = 0; i < 7; ++i) CheckDlgButton(ids::kWeekdayBoxes[i], (view.weekdays >> i) & 1);
}

RuleChoices WorkListRuleDialog::Choices() const {
  RuleChoices c;
  // An unselected box (-1) counts as its first entry. The action index is not raised to 0, and
  // CheckAndStore stores sign off for an index outside the list.
  c.litter = std::max(Combo(ids::kLitter)->currentIndex(), 0);
  c.at_weekday = std::max(Combo(ids::kAtWeekday)->currentIndex(), 0);
  c.action_index = Combo(ids::kAction)->currentIndex();
  c.repeat = std::max(Combo(ids::kRepeat)->currentIndex(), 0);
  c.reader = std::max(Combo(ids::kReader)->currentIndex(), 0);
  for (int i = 0; i < 7; ++i) {
    if (IsDlgButtonChecked(ids::kWeekdayBoxes[i])) c.weekdays = static_cast<uint8_t>(c.weekdays | (1 << i));
  }
  return c;
}

bool WorkListRuleDialog::CheckRule() {
  // kOk maps to -1, kGaps to row 0 and kNoWeekday to row 1 of text table 3.
  const int row = WeekdayCheckMessageRow(editor_.CheckAndStore(Choices(), actions_));
  if (row < 0) return true;
  MessageBox(ScreenTableText(3, row), ui::MB_OK, ScreenTableText(2, 1));
  return false;
}

void WorkListRuleDialog::Commit(int id) {
  const std::string typed = RecordText(GetDlgItemText(id));
  switch (id) {
    // The placeholder is passed so that confirming the free slot's own name "Create" does not add
    // a rule.
    case ids::kName: editor_.CommitName(typed, TableText(1, 11)); break;
    case ids::kDaysFrom: editor_.CommitFrom(typed); break;
    case ids::kDaysTo: editor_.CommitTo(typed); break;
    case ids::kNextDay: editor_.CommitNextDay(typed); break;
    default: return;
  }
  // A commit can change more than its field: TakeWindow moves the other day bound, the repeat mode
  // and the weekdays, a new window changes the action list, and a name can add a rule.
  ShowRule();
  // Moving focus on raises EN_KILLFOCUS, which puts the now-stored value back into the field.
  NextDlgCtrl();
}

bool WorkListRuleDialog::PreTranslateMessage(const ui::Message& msg) {
  if (msg.message == ui::WM_KEYDOWN && msg.wParam == ui::VK_RETURN) {
    // Enter commits the edit field it is typed in and never closes the editor.
    const int focus = GetFocusId();
    if (IsEditField(focus)) Commit(focus);
    // Enter is consumed in every control, not only in the edit fields.
    return true;
  }
  // The counter grows only on F2 hotkeys because of the && order, so only every second F2 press
  // (2nd, 4th, ...) moves focus; odd presses go on to the base dialog.
  if (msg.message == ui::WM_HOTKEY && msg.wParam == ui::VK_F2 && ++f2_presses_ % 2 == 0) {
    NextDlgCtrl();
    return true;
  }
  return Dialog::PreTranslateMessage(msg);
}

bool WorkListRuleDialog::OnCommand(int id, int code, ui::LPARAM lParam) {
  if (id == ids::kListChooser && code == ui::CBN_SELCHANGE) {
    const int chosen = Combo(ids::kListChooser)->currentIndex() + 1;
    if (chosen != editor_.list()) {
      // On a failed check the list stays, and ShowRule still runs to set the chooser back to the
      // editor's list.
      if (CheckRule()) editor_.ChangeList(chosen);
      ShowRule();
    }
    return true;
  }
  if (IsEditField(id) && code == ui::EN_SETFOCUS) {
    ui::SoftInputPanel::Raise(GetDlgItem(id));
    return true;
  }
  if (IsEditField(id) && code == ui::EN_KILLFOCUS) {
    // Typing alone changes nothing: the stored value comes back.
    const RuleView view = editor_.Show();
    // Only the four edit fields reach this point, so the last branch is the next-day field.
    const std::string stored = id == ids::kName       ? view.name
                               : id == ids::kDaysFrom ? view.days_from
                               : id == ids::kDaysTo   ? view.days_to
                                                      : view.next_day;
    SetDlgItemText(id, ScreenText(stored));
    return true;
  }
  return Dialog::OnCommand(id, code, lParam);
}

ui::LRESULT WorkListRuleDialog::OnNotify(int id, ui::NotifyHeader* header) {
  if (id == ids::kSpin && header != nullptr && header->code == ui::UDN_DELTAPOS) {
    const auto* step = static_cast<const ui::UpDownNotify*>(header);
    // A failed check keeps the current rule on screen, with its message shown.
    if (CheckRule()) {
      editor_.Step(step->iDelta);
      ShowRule();
    }
    return 1;  // the spin keeps no position of its own
  }
  return Dialog::OnNotify(id, header);
}

void WorkListRuleDialog::OnOK() {
  // Only the rule shown is checked; rules that were not revisited are saved as they are.
  if (!CheckRule()) return;
  const Status saved = editor_.Save(files_.settings_file());
  // On a write failure the dialog stays open and the edits stay in memory.
  if (!saved.ok()) {
    MessageBox(QString::fromStdString(saved.message()), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return;
  }
  EndDialog(ui::IDOK);
}

}  // namespace veltrano::trugo
