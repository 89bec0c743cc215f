// Test helpers for tests that open a data-file set built byte by byte:
// prompts answered from a script, and a settings file.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/data_store_prompts.h"
#include "handheld/datastore/test_bytes.h"

namespace veltrano::trugo::testing {

// Answers the prompts from a script and records what was shown.
class ScriptedPrompts : public DataStorePrompts {
 public:
  int MessageBox(std::string_view text, std::string_view caption, PromptButtons) override {
    shown.push_back(std::string(text));
    EXPECT_EQ(caption, expected_caption);
    return Next();
  }
  int TableMessageBox(std::span<const int> rows, int language_index, PromptButtons) override {
    std::string text = "rows";
    for (int row : rows) text += " " + std::to_string(row);
    shown.push_back(text);
    languages.push_back(language_index);
    return Next();
  }
  int Next() {
    if (answers.empty()) return kIdOk;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }

  std::string expected_caption = "Trugo";
  std::vector<int> answers;
  std::vector<std::string> shown;
  std::vector<int> languages;
};

// A settings file: the version tag, then zeros up to the size the handheld
// writes, with the language byte at 48.
inline Bytes SettingsBytes(std::string_view tag = "Ver154", uint8_t language = 1) {
  Bytes b(tag.begin(), tag.end());
  b.resize(3318, 0);
  b[6] = 0;
  b[48] = language;
  return b;
}

}  // namespace veltrano::trugo::testing
