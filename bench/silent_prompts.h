// The benchmarks' answer to the data-file set's questions: none is
// expected, so each is printed and cancelled.
#pragma once

#include <cstdio>
#include <span>
#include <string_view>

#include "handheld/datastore/data_store_prompts.h"

namespace veltrano::bench {

class SilentPrompts : public trugo::DataStorePrompts {
 public:
  int MessageBox(std::string_view text, std::string_view, trugo::PromptButtons) override {
    std::fprintf(stderr, "unexpected message: %.*s\n", static_cast<int>(text.size()), text.data());
    return trugo::kIdCancel;
  }
  int TableMessageBox(std::span<const int> rows, int, trugo::PromptButtons) override {
    std::fprintf(stderr, "unexpected message row %d\n", rows.empty() ? -1 : rows[0]);
    return trugo::kIdCancel;
  }
};

}  // namespace veltrano::bench
