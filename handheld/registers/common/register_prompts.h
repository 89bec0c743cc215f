// The message boxes of the register screens. The screens' rules ask through
// this, so tests answer them and see what was asked; the dialogs show them
// as the program's message boxes. Texts are UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "handheld/datastore/data_store_prompts.h"

namespace veltrano::trugo {

class RegisterPrompts {
 public:
  virtual ~RegisterPrompts() = default;
  // Returns kIdOk or kIdCancel. An empty caption is the program's title.
  virtual int Show(std::string_view text, std::string_view caption, PromptButtons buttons) = 0;
};

// A text of a text table in the current language, as UTF-8.
std::string RegisterText(int table, int row);
// An 8-bit text of the data files as UTF-8 (the current language's code page).
std::string FileTextUtf8(std::string_view bytes);
// UTF-8 typed by the user as 8-bit text of at most `limit` bytes.
std::string FileTextFromUtf8(std::string_view utf8, size_t limit);
// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace veltrano::trugo
