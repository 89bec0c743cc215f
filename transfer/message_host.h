// Message boxes of the transfer server go through one injectable host, so a
// window front shows them (QMessageBox) and tests answer them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrano::transfer {

// Windows message-box flags and button identifiers, kept because callers of
// MsgBox pass and read them.
inline constexpr int kMbOk = 0x0;
inline constexpr int kMbOkCancel = 0x1;
inline constexpr int kMbAbortRetryIgnore = 0x2;
inline constexpr int kMbYesNoCancel = 0x3;
inline constexpr int kMbYesNo = 0x4;
inline constexpr int kMbRetryCancel = 0x5;
inline constexpr int kMbTypeMask = 0xF;
inline constexpr int kMbIconHand = 0x10;
inline constexpr int kMbIconQuestion = 0x20;
inline constexpr int kMbIconExclamation = 0x30;
inline constexpr int kMbIconAsterisk = 0x40;
inline constexpr int kMbIconMask = 0xF0;
inline constexpr int kMbDefButtonMask = 0xF00;

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

class MessageHost {
 public:
  virtual ~MessageHost() = default;
  // Shows `text` (UTF-8) captioned `caption` with the buttons and icon of
  // `flags`; returns the identifier of the button pressed.
  virtual int Show(const std::string& text, const std::string& caption, int flags) = 0;

  // The dial-up entry chooser: a modal dialog with an editable list of
  // `entries`, `selected` pre-selected (-1: none). Returns the list's text on
  // OK, nullopt on Cancel or close. The default answers Cancel.
  virtual std::optional<std::string> ChooseConnection(const std::string& caption, const std::string& label,
                                                      const std::vector<std::string>& entries, int selected);
};

// The host in force. Without an installed host every box answers its first
// button (IDOK for OK boxes, IDYES for yes/no boxes) and is written to the
// standard error, so a server without a front never blocks.
MessageHost& CurrentMessageHost();

// Installs a host for the rest of the process (or until replaced); nullptr
// goes back to the default. REQUIRES: `host` outlives its use.
void SetMessageHost(MessageHost* host);

// The identifier of the first button of a box of `flags`.
int FirstButton(int flags);

// Shortcut: CurrentMessageHost().Show(...).
int ShowMessage(const std::string& text, const std::string& caption, int flags = kMbOk);

}  // namespace veltrano::transfer
