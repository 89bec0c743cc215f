// The questions and messages the data-file set puts to the user. The user
// interface implements this with its message boxes; tests answer it.
#pragma once

#include <span>
#include <string_view>

namespace veltrano::trugo {

enum PromptAnswer : int { kIdOk = 1, kIdCancel = 2 };

enum class PromptButtons { kOk, kOkCancel };

inline constexpr std::string_view kProgramCaption = "Trugo";

// Rows of the program's message table used here.
namespace message_rows {
inline constexpr int kOlderVersion = 12;         // "Data from Herdwise is from an older version"
inline constexpr int kUpdateHerdwise = 13;       // "- Update Herdwise and synchronize again"
inline constexpr int kNewerVersion = 14;         // "Data from Herdwise is from a newer version"
inline constexpr int kUpdateTrugo = 15;          // "- Update Trugo for Darive"
inline constexpr int kSyncError = 32;            // "Error in synchronizing data with PC"
inline constexpr int kCreateEmptyFiles = 34;     // "No data from PC, empty files will be created?"
inline constexpr int kDeleteAndLoad = 49;        // "- Delete these and load new data?"
}  // namespace message_rows

class DataStorePrompts {
 public:
  virtual ~DataStorePrompts() = default;

  // A message box with a text of its own (8-bit); returns kIdOk or kIdCancel.
  virtual int MessageBox(std::string_view text, std::string_view caption, PromptButtons buttons) = 0;

  // A message box captioned "Trugo" whose text is the given rows of the
  // message table, one after the other, in the language `language_index`.
  virtual int TableMessageBox(std::span<const int> rows, int language_index, PromptButtons buttons) = 0;
};

}  // namespace veltrano::trugo
