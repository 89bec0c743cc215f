// Dialog data exchange: moves values between a screen's members and its
// controls, and checks them on the way in. A failed check shows the class
// library's standard message (captioned with the program's name), puts the
// focus on the offending field and stops the exchange; nothing after it runs.
#pragma once

#include <QString>

namespace veltrano::ui {

class Dialog;

class DataExchange {
 public:
  DataExchange(Dialog& dialog, bool save) : dialog_(dialog), save_(save) {}

  // True while controls are read into members (UpdateData(true)).
  bool saving() const { return save_; }
  Dialog& dialog() const { return dialog_; }

  // True once a check failed; the remaining calls then do nothing.
  bool failed() const { return failed_; }

  // Marks the exchange failed with `message`, shown by UpdateData, and the
  // control to focus (the last control exchanged when -1).
  void Fail(const QString& message, int controlId = -1);
  const QString& failure_message() const { return message_; }
  int failure_control() const { return failed_control_; }

  // The control the last DDX call handled; the checks that follow it blame it.
  void set_last_control(int id) { last_control_ = id; }
  int last_control() const { return last_control_; }

 private:
  Dialog& dialog_;
  bool save_;
  bool failed_ = false;
  QString message_;
  int failed_control_ = -1;
  int last_control_ = -1;
};

// The class library's standard texts of the checks.
inline constexpr const char* kParseIntMessage = "Please enter an integer.";
inline constexpr const char* kIntRangeMessage = "Please enter an integer between %d and %d.";
inline constexpr const char* kMaxCharsMessage = "Please enter no more than %d characters.";

// Text of an edit, static, button or combo.
void DDX_Text(DataExchange& dx, int id, QString& value);
// An integer field: an empty or non-numeric text fails with kParseIntMessage.
void DDX_Text(DataExchange& dx, int id, int& value);
// Check box state: 0 clear, 1 ticked, 2 indeterminate.
void DDX_Check(DataExchange& dx, int id, int& value);
// Selected index of a combo or list box (-1 none).
void DDX_CBIndex(DataExchange& dx, int id, int& index);
void DDX_LBIndex(DataExchange& dx, int id, int& index);

// Range check of the integer just exchanged (only while saving).
void DDV_MinMaxInt(DataExchange& dx, int value, int minimum, int maximum);
// Length check of the text just exchanged (only while saving); also limits
// the control while loading.
void DDV_MaxChars(DataExchange& dx, const QString& value, int count);

}  // namespace veltrano::ui
