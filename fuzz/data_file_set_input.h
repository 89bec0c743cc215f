// The input of the targets that open a data-file set: files, each a name
// byte (picks one of the set's file names, or one of the names a target adds
// behind them), a little-endian 16-bit length and the file's bytes; a later
// file of one name replaces an earlier one.
#pragma once

#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "handheld/datastore/data_file_set.h"

namespace veltrano::fuzz {

// The names a name byte picks from, in the order of its values.
inline const std::vector<std::string_view>& DataFileSetNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    for (const trugo::DataFileSpec& spec : trugo::DataFileTable()) n.push_back(spec.name);
    n.push_back(trugo::kSettingsFileName);
    n.push_back(trugo::kCodeListName);
    n.push_back(trugo::kJournalListName);
    return n;
  }();
  return names;
}

// The names the data-file set target adds: a journal of a change to the
// folder, a raise note, and received files an install journal may name.
inline const std::vector<std::string_view>& SettledFolderNames() {
  static const std::vector<std::string_view> names = {"Sync.journal", trugo::kGenerationRaiseName, "Soer.dat__",
                                                      "Haen.dat__", "Herdwise.dat__"};
  return names;
}

// Writes the rest of the input as the files of a data location in a fresh
// device root. A name byte picks from the set's names, then from `more`.
inline trugo::DeviceRoot WriteDataFileSet(FuzzInput& input, const std::vector<std::string_view>& more = {}) {
  std::vector<std::string_view> names = DataFileSetNames();
  names.insert(names.end(), more.begin(), more.end());
  const trugo::DeviceRoot root{FreshScratchFolder()};
  std::filesystem::create_directories(root.MyDocuments());
  while (!input.empty()) {
    const std::string_view name = names[input.Byte() % names.size()];
    const uint16_t length = input.Uint16();
    WriteFile(root.MyDocuments() / name, input.Bytes(length));
  }
  return root;
}

}  // namespace veltrano::fuzz
