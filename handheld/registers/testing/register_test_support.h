// Test helpers of the register screens' rules: prompts answered from a
// script, recording what was asked.
#pragma once

#include <string>
#include <vector>

#include "handheld/datastore/test_bytes.h"
#include "handheld/registers/common/register_prompts.h"
#include "handheld/registers/youngstock/young_stock_record.h"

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

// A young-stock registration: day, kind, number, pen; for medicine the
// journal number, remark and person.
inline Bytes YoungBytes(int day, int kind, int count, std::string_view pen, int32_t journal = 0,
                        std::string_view remark = "", std::string_view text = "", float weight = 0) {
  YoungStockRecord r;
  r.set_day(static_cast<int16_t>(day));
  r.set_kind(static_cast<int16_t>(kind));
  r.set_count(static_cast<int16_t>(count));
  r.set_pen(pen);
  r.set_journal(journal);
  r.set_remark(remark);
  r.set_text(text);
  r.set_weight(weight);
  return Bytes(r.bytes().begin(), r.bytes().end());
}

}  // namespace veltrano::trugo::testing
