// Answers the data-file set's questions with OK and shows nothing, for the
// targets that open or replace a data-file set.
#pragma once

#include "handheld/datastore/data_store_prompts.h"

namespace veltrano::fuzz {

class QuietPrompts : public trugo::DataStorePrompts {
 public:
  int MessageBox(std::string_view, std::string_view, trugo::PromptButtons) override { return trugo::kIdOk; }
  int TableMessageBox(std::span<const int>, int, trugo::PromptButtons) override { return trugo::kIdOk; }
};

}  // namespace veltrano::fuzz
