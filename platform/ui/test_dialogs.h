// A small template and dialog used by the layer's own tests.
#pragma once

#include <vector>

#include "platform/ui/dialog.h"

namespace veltrano::ui::testing {

// A template with the layer's common control kinds, sized 194 x 154 dialog units; RecordingDialog
// uses it by default. Its OK (id 1) is hidden, so the title bar shows its own "ok" in its place,
// and its caption "Sample" is the title the title bar starts with.
inline DialogTemplate SampleTemplate() {
  DialogTemplate t;
  t.id = 900;
  t.caption = "Sample";
  t.cx = 194;
  t.cy = 154;
  // The spin follows edit 1004 directly, since an up-down control attaches to the edit before it;
  // Cancel (id 2) comes last.
  t.controls = {
      {ControlKind::kButton, 1, "OK", 0, 0, 30, 12, kHidden | kDefault},
      {ControlKind::kStatic, 1101, "Sonr.", 4, 4, 40, 10, 0},
      {ControlKind::kEdit, 1004, "", 50, 4, 40, 12, kTabStop, 0, 6},
      {ControlKind::kSpin, 1006, "", 0, 0, 0, 0, kAutoBuddy | kSetBuddyInt},
      {ControlKind::kEdit, 1005, "", 50, 20, 40, 12, kTabStop},
      {ControlKind::kCheckBox, 1000, "Ret", 4, 36, 60, 10, kTabStop},
      {ControlKind::kComboBox, 1067, "", 4, 50, 60, 40, kTabStop},
      {ControlKind::kListBox, 1034, "", 100, 50, 80, 40, 0},
      {ControlKind::kProgress, 1003, "", 12, 64, 136, 6, kHidden},
      {ControlKind::kBitmap, 1051, "", 12, 100, 16, 15, kBorder | kCenterImage | kNotify, 154},
      {ControlKind::kCustom, 1002, "Sokort", 0, 110, 194, 40, 0, 0, 0, "HerdGrid"},
      {ControlKind::kButton, 2, "Cancel", 150, 4, 40, 12, kTabStop},
  };
  return t;
}

// Records what reaches the handlers.
class RecordingDialog : public Dialog {
 public:
  // Each handler below appends what it receives to these public members, so a test can check what
  // reached the dialog and in what order.
  explicit RecordingDialog(const DialogTemplate& t = SampleTemplate(), QWidget* parent = nullptr) : Dialog(t, parent) {}

  std::vector<Message> pretranslated;
  std::vector<std::pair<int, int>> commands;  // id, code
  std::vector<std::pair<int, int>> notifies;  // id, code
  std::vector<unsigned> timers;
  std::vector<std::uint32_t> private_messages;
  // Whatever this holds is what PreTranslateMessage returns for every message it sees.
  bool consume_keys = false;
  // When set, OnTimer kills the timer that just fired, so a test can stop a timer from inside its
  // own handler.
  bool kill_timer_in_handler = false;
  // Returned from OnNotify for every notification.
  LRESULT notify_answer = 0;

  using Dialog::DispatchDirect;

 protected:
  bool PreTranslateMessage(const Message& msg) override {
    pretranslated.push_back(msg);
    return consume_keys;
  }
  // Records the command and then passes it on to Dialog::OnCommand, so the base handling still
  // runs; the title bar tests rely on this to see an OK click end the dialog.
  bool OnCommand(int id, int code, LPARAM lParam) override {
    commands.emplace_back(id, code);
    return Dialog::OnCommand(id, code, lParam);
  }
  // Does not call the base handler: the recorded answer is the whole reply.
  LRESULT OnNotify(int id, NotifyHeader* header) override {
    notifies.emplace_back(id, header->code);
    return notify_answer;
  }
  void OnTimer(unsigned id) override {
    timers.push_back(id);
    if (kill_timer_in_handler) KillTimer(id);
  }
  LRESULT OnPrivateMessage(std::uint32_t message, WPARAM, LPARAM) override {
    private_messages.push_back(message);
    return 0;
  }
};

}  // namespace veltrano::ui::testing
