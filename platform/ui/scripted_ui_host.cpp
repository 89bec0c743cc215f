/*
 * Test host that answers each kind of question from its own queue, in the order answers were
 * added, logging every question first. Popups consume menu answers until one ends them: id answers
 * return directly, and character answers go through the request's handler. Running out of answers
 * counts as unexpected; clear resets the log, the queues and the count.
 */
#include "platform/ui/scripted_ui_host.h"

#include "platform/ui/window_messages.h"

namespace veltrano::ui {

namespace {

// Pre-order: a sub-menu's title comes before its items. Separators are skipped and disabled items
// kept.
void CollectTexts(const Menu& menu, std::vector<QString>& texts) {
  for (const MenuItem& item : menu.items()) {
    if (item.separator) continue;
    texts.push_back(item.text);
    if (item.submenu) CollectTexts(*item.submenu, texts);
  }
}

}  // namespace

// install_ is declared last, so it is constructed after every other member and destroyed before
// them.
ScriptedUiHost::ScriptedUiHost() : install_(this) {}
ScriptedUiHost::~ScriptedUiHost() = default;

void ScriptedUiHost::AnswerMessageBox(int result) { message_answers_.push_back(result); }
void ScriptedUiHost::AnswerMenu(int id) { menu_answers_.push_back(MenuAnswer{false, id}); }
void ScriptedUiHost::AnswerMenuChar(int ch) { menu_answers_.push_back(MenuAnswer{true, ch}); }
void ScriptedUiHost::AnswerFile(std::optional<QString> path) { file_answers_.push_back(std::move(path)); }

int ScriptedUiHost::unused_answers() const {
  return static_cast<int>(message_answers_.size() + menu_answers_.size() + file_answers_.size());
}

void ScriptedUiHost::clear() {
  questions_.clear();
  message_answers_.clear();
  menu_answers_.clear();
  file_answers_.clear();
  unexpected_ = 0;
}

int ScriptedUiHost::MessageBox(QWidget*, const QString& text, const QString& caption, unsigned type) {
  Question q{Kind::kMessageBox, text, caption, type, {}, {}, {}};
  questions_.push_back(q);
  if (message_answers_.empty()) {
    ++unexpected_;
    // Unscripted: IDYES for the yes/no types, IDOK for every other type.
    return (type & MB_TYPEMASK) == MB_YESNO || (type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDYES : IDOK;
  }
  const int answer = message_answers_.front();
  message_answers_.pop_front();
  return answer;
}

int ScriptedUiHost::TrackPopupMenu(const PopupRequest& request) {
  Question q{Kind::kPopupMenu, {}, {}, 0, {}, {}, request.position};
  if (request.menu != nullptr) {
    q.menu_ids = request.menu->CommandIds();
    CollectTexts(*request.menu, q.menu_texts);
  }
  questions_.push_back(q);
  while (!menu_answers_.empty()) {
    const MenuAnswer answer = menu_answers_.front();
    menu_answers_.pop_front();
    if (!answer.by_char) return answer.value;
    // A character the handler does not close on leaves the menu open, so the loop goes on: answers
    // 'a' then 5 return 5. Without a handler, character answers are just used up.
    if (request.on_menu_char && request.on_menu_char(answer.value) == MenuCharAction::kClose) return 0;
  }
  ++unexpected_;
  return 0;
}

std::optional<QString> ScriptedUiHost::AnswerFileQuestion(Kind kind, const FileDialogRequest& request) {
  questions_.push_back(Question{kind, request.title, {}, 0, {}, {}, {}});
  if (file_answers_.empty()) {
    ++unexpected_;
    return std::nullopt;
  }
  const bool chosen = file_answers_.front().has_value();
  const QString path = file_answers_.front().value_or(QString());
  file_answers_.pop_front();
  // A queued nullopt is a cancelled dialog and is used up like a path.
  if (!chosen) return std::nullopt;
  return path;
}

std::optional<QString> ScriptedUiHost::GetSaveFileName(const FileDialogRequest& request) {
  return AnswerFileQuestion(Kind::kSaveFile, request);
}

std::optional<QString> ScriptedUiHost::GetOpenFileName(const FileDialogRequest& request) {
  return AnswerFileQuestion(Kind::kOpenFile, request);
}

}  // namespace veltrano::ui
