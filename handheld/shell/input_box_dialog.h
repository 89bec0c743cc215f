// The input box (template 114): one or two short values, an optional option
// and, behind the first field, a pick list of codes or journal entries that
// a tap-and-hold opens. The caller prepares it, runs it and reads its
// buffers after IDOK; Cancel writes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "handheld/shell/hold_notify_wnd.h"
#include "platform/ui/dialog.h"

namespace veltrano::trugo {

class DataFileSet;

// What a tap-and-hold on the first field lists: nothing (0 or less), the
// codes (1), the journal entries (2 or more).
inline constexpr int16_t kInputPickCode = 1;
inline constexpr int16_t kInputPickJournal = 2;

class InputBoxDialog : public ui::Dialog {
 public:
  explicit InputBoxDialog(const DataFileSet& files, QWidget* parent = nullptr);

  // Labels are 8-bit texts; `label2`/`buffer2` and `check_label`/
  // `check_result` may be null, which leaves the second field or the option
  // out. The fields and the option start as the buffers hold them. After IDOK the buffers hold the fields' 8-bit texts (at most 8
  // bytes each) and *check_result is 1 when the option was ticked, else 0.
  void Prepare(const char* label1, std::string* buffer1, const char* label2 = nullptr,
               std::string* buffer2 = nullptr, int16_t pick_mode = 0, const char* check_label = nullptr,
               uint8_t* check_result = nullptr);

  // Opens the pick list for the first field (what a tap-and-hold does).
  void PickForFirstField();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  bool OnCommand(int id, int code, ui::LPARAM lParam) override;
  ui::LRESULT OnNotify(int id, ui::NotifyHeader* header) override;
  void OnOK() override;

 private:
  const DataFileSet& files_;
  const char* label1_ = nullptr;
  const char* label2_ = nullptr;
  const char* check_label_ = nullptr;
  std::string* buffer1_ = nullptr;
  std::string* buffer2_ = nullptr;
  uint8_t* check_result_ = nullptr;
  int16_t pick_mode_ = 0;

  QString first_;
  QString second_;
  int check_ = 0;
  HoldNotifyWnd first_edit_;
};

}  // namespace veltrano::trugo
