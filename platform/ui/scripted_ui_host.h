// A UiHost for tests: answers message boxes, pop-up menus and file dialogs
// from a queue of scripted answers and records every question it was asked.
// A question without a scripted answer gets the harmless default (the first
// button of a message box, no menu choice, a cancelled file dialog) and is
// counted as unexpected.
#pragma once

#include <QPoint>
#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "platform/ui/ui_host.h"

namespace veltrano::ui {

class ScriptedUiHost : public UiHost {
 public:
  enum class Kind { kMessageBox, kPopupMenu, kSaveFile, kOpenFile };

  struct Question {
    Kind kind;
    QString text;            // message text, or the file dialog's title
    QString caption;         // message box caption
    unsigned type = 0;       // message box type
    std::vector<int> menu_ids;      // popup: enabled command ids in order
    std::vector<QString> menu_texts;  // popup: texts of all items in order (sub-menu titles too)
    QPoint position;         // popup position
  };

  ScriptedUiHost();
  ~ScriptedUiHost() override;

  // Answers, used in order by the next questions of their kind.
  void AnswerMessageBox(int result);
  // The popup returns `id` (0 = nothing chosen).
  void AnswerMenu(int id);
  // The popup is closed by typing `ch` (WM_MENUCHAR): the request's handler
  // runs; when it closes the menu the popup returns 0.
  void AnswerMenuChar(int ch);
  void AnswerFile(std::optional<QString> path);

  const std::vector<Question>& questions() const { return questions_; }
  int unexpected() const { return unexpected_; }
  // Scripted answers nobody asked for.
  int unused_answers() const;
  void clear();

  int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type) override;
  int TrackPopupMenu(const PopupRequest& request) override;
  std::optional<QString> GetSaveFileName(const FileDialogRequest& request) override;
  std::optional<QString> GetOpenFileName(const FileDialogRequest& request) override;

 private:
  struct MenuAnswer {
    bool by_char = false;
    int value = 0;
  };
  std::optional<QString> AnswerFileQuestion(Kind kind, const FileDialogRequest& request);

  std::vector<Question> questions_;
  std::deque<int> message_answers_;
  std::deque<MenuAnswer> menu_answers_;
  std::deque<std::optional<QString>> file_answers_;
  int unexpected_ = 0;
  ScopedUiHost install_;
};

}  // namespace veltrano::ui
