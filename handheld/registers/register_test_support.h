// Test helpers of the register screens' rules: prompts answered from a
// script, recording what was asked.
#pragma once

#include <string>
#include <vector>

#include "handheld/registers/register_prompts.h"

namespace veltrano::trugo::testing {

class ScriptedRegisterPrompts : public RegisterPrompts {
 public:
  int Show(std::string_view text, std::string_view caption, PromptButtons) override {
    shown.push_back(std::string(text));
    captions.push_back(std::string(caption));
    if (answers.empty()) return kIdOk;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  std::vector<int> answers;
  std::vector<std::string> shown;
  std::vector<std::string> captions;
};

}  // namespace veltrano::trugo::testing
