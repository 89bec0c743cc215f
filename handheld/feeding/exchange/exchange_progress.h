// What the controller exchanges show while they run: the main menu's
// progress bar and the message boxes (owned by the main menu, no caption).
#pragma once

#include <string>

namespace veltrano::trugo {

class ExchangeProgress {
 public:
  virtual ~ExchangeProgress() = default;
  // Shows the bar with the range 0..range at position 0.
  virtual void ShowProgress(int range) = 0;
  virtual void MoveProgress(int position) = 0;
  virtual void HideProgress() = 0;
  // A message box (UTF-8); returns when the user has closed it.
  virtual void ShowMessage(const std::string& text) = 0;
};

// The progress bar moves on every 25 records.
inline constexpr int kProgressStep = 25;

// The warning after records the controller cannot take from the handheld.
inline constexpr const char* kExchangeWarning = "Der er dyr som ikke er oprettet/slettet, opdatere via Herdwise";

}  // namespace veltrano::trugo
