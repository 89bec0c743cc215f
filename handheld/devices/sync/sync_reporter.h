// What the synchronisation routines show while they run: message boxes, the
// progress bar and this device's state cell in the job list. The screen
// implements it; tests record it.
#pragma once

#include <cstdint>
#include <string>

#include "handheld/devices/sync/sync_wire.h"

namespace veltrano::trugo::sync {

// The caption of most boxes, and the application's title.
inline constexpr std::string_view kTrugoCaption = "Trugo";

class SyncReporter {
 public:
  virtual ~SyncReporter() = default;
  // A message box with an OK button; texts in UTF-8.
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
  virtual void ShowProgress(bool visible) = 0;
  virtual void SetProgressRange(uint32_t total) = 0;
  virtual void SetProgressPosition(uint32_t position) = 0;
  // Writes `state`'s text into this device's row of the job list in green.
  virtual void ShowTransferState(SyncJobState state) = 0;
};

}  // namespace veltrano::trugo::sync
