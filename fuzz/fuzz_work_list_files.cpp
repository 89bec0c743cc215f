// The sow work lists' files: the work-rule codec over the settings file's
// counts and rule bytes, the lists those rules make on a herd, and the
// "*.txs" list files. Beyond memory safety they promise that
//   - a count outside 0..20 reads as 0 or 20, and no rule outside a list's
//     count is found;
//   - the codec gives back every rule byte it read, shown or not, and reads
//     what it wrote as the same rules;
//   - a rule name is at most 20 characters, whatever the bytes;
//   - the list menu offers only rules of lists 1..4 within their counts;
//   - computing a list and loading a list file list only sows of the herd
//     and write nothing to the herd's files;
//   - a loaded list counts its ticked rows as done and all rows in its
//     total, and the list saved from it loads again as the same rows and
//     ticks.
//
// Input: the five counts (little-endian int16), the 3,200 rule bytes, a
// byte that picks the menu entry to compute, then the list file.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_prompts.h"
#include "fuzz/work_list_herd.h"
#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/file_system.h"
#include "handheld/registers/worklist/sow_work_list.h"
#include "handheld/registers/worklist/sow_work_list_commands.h"
#include "handheld/registers/worklist/work_list_menu.h"
#include "handheld/registers/worklist/work_list_rule.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

namespace fs = std::filesystem;

// A small herd, written and opened once for the whole run.
struct Herd {
  Herd() {
    auto written = sampleherd::WriteSampleHerd(fuzz::WorkListHerdOptions(folder.path()));
    fuzz::Check(written.ok(), "the sample herd could not be written");
    data_folder = written->data_folder;
    set = std::make_unique<DataFileSet>(DeviceRoot{folder.path()}, PosixFileSystem(), prompts);
    fuzz::Check(set->OpenDataFiles(), "the sample herd does not open");
    files = fuzz::SnapshotFolder(data_folder);
  }

  testsupport::TempDir folder;
  fuzz::QuietPrompts prompts;
  fs::path data_folder;
  std::unique_ptr<DataFileSet> set;
  std::map<std::string, std::vector<uint8_t>> files;
};

Herd& TheHerd() {
  static Herd herd;
  return herd;
}

WorkListRuleSet DecodeRules(fuzz::FuzzInput& input) {
  WorkListRuleSet::Counts counts{};
  for (int16_t& count : counts) count = static_cast<int16_t>(input.Uint16());
  WorkListRuleSet::RuleBytes rule_bytes{};
  const std::span<const uint8_t> given = input.Bytes(rule_bytes.size());
  std::copy(given.begin(), given.end(), rule_bytes.begin());

  const WorkListRuleSet rules = WorkListRuleSet::FromBytes(counts, rule_bytes);
  for (int list = 0; list < kWorkRuleLists; ++list) {
    const int expected = std::clamp<int>(counts[static_cast<size_t>(list)], 0, kMaxRulesPerList);
    fuzz::Check(rules.count(list) == expected, "a rule count read other than bounded to 0..20");
    for (int index = -1; index <= kMaxRulesPerList; ++index) {
      fuzz::Check((rules.Find(list, index) != nullptr) == (index >= 0 && index < expected),
                  "a rule found outside its list's count");
    }
    for (int index = 0; index < kMaxRulesPerList; ++index) {
      const std::string name = rules.rule(list, index).WorkName();
      fuzz::Check(name.size() <= kWorkNameLength, "a rule name longer than 20 characters");
      fuzz::Check(name.find('\0') == std::string::npos, "a rule name holding its terminator");
    }
  }
  fuzz::Check(rules.EncodedRules() == rule_bytes, "the codec lost rule bytes it read");
  fuzz::Check(WorkListRuleSet::FromBytes(rules.EncodedCounts(), rules.EncodedRules()) == rules,
              "the rules written read back as other rules");
  return rules;
}

// The rows as (sow, ticked), checked against the herd and the counters.
std::vector<std::pair<int, bool>> CheckedRows(const SowWorkList& list, const SowTable& table) {
  std::vector<std::pair<int, bool>> rows;
  int ticked = 0;
  for (const WorkListRow& row : list.rows()) {
    fuzz::Check(row.sow_index >= 0 && row.sow_index < table.size(), "a listed row holds no sow of the herd");
    rows.emplace_back(row.sow_index, row.checked());
    ticked += row.checked() ? 1 : 0;
  }
  fuzz::Check(list.total() == static_cast<int>(rows.size()), "the total is not the number of rows");
  fuzz::Check(list.done() == ticked, "the done counter is not the number of ticked rows");
  return rows;
}

}  // namespace
}  // namespace veltrano::trugo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  using namespace veltrano::trugo;
  fuzz::FuzzInput input(data, size);
  WorkListRuleSet rules = DecodeRules(input);
  const uint8_t pick = input.Byte();

  Herd& herd = TheHerd();
  SowWorkList list(*herd.set, rules, fuzz::kWorkListHerdToday);
  const std::vector<WorkListEntry> menu = list.Menu();
  fuzz::Check(!menu.empty(), "an empty list menu");
  for (const WorkListEntry& entry : menu) {
    if (entry.kind != WorkListKind::kRule) continue;
    fuzz::Check(entry.rule_list >= 1 && entry.rule_list < kWorkRuleLists, "the menu offers a rule of list 0 or none");
    fuzz::Check(rules.Find(entry.rule_list, entry.rule_index) != nullptr, "the menu offers a rule beyond its count");
  }
  const WorkListEntry& chosen = menu[pick % menu.size()];
  if (list.BuildList(chosen).ok()) {
    for (const WorkListRow& row : list.rows()) {
      fuzz::Check(row.sow_index >= 0 && row.sow_index < herd.set->sow_table().size(), "a computed row holds no sow");
    }
  }

  const fs::path& scratch = fuzz::FreshScratchFolder();
  const fs::path loaded_file = scratch / "loaded.txs";
  fuzz::WriteFile(loaded_file, input.Rest());
  fuzz::Check(LoadListFile(list, loaded_file).ok(), "a list file that is there could not be loaded");
  const auto loaded = CheckedRows(list, herd.set->sow_table());

  const fs::path saved_file = scratch / "saved.txs";
  fuzz::Check(SaveListFile(list, saved_file).ok(), "the list could not be saved");
  fuzz::Check(LoadListFile(list, saved_file).ok(), "the saved list could not be loaded");
  fuzz::Check(CheckedRows(list, herd.set->sow_table()) == loaded, "the saved list loads as other rows or ticks");
  fuzz::Check(fuzz::SnapshotFolder(herd.data_folder) == herd.files, "the lists wrote to the herd's files");
  return 0;
}
