// The data-file set's questions as the program's message boxes (captioned
// "Trugo", texts from the message table in the set's language).
#pragma once

#include <QString>

#include "handheld/datastore/data_store_prompts.h"

class QWidget;

namespace veltrano::trugo {

class UiPrompts : public DataStorePrompts {
 public:
  int MessageBox(std::string_view text, std::string_view caption, PromptButtons buttons) override;
  int TableMessageBox(std::span<const int> rows, int language_index, PromptButtons buttons) override;
};

// The rows of the message table (TextTable 3) in a language, one a line, as
// the user sees them.
QString MessageTableText(std::span<const int> rows, int language_index);

}  // namespace veltrano::trugo
