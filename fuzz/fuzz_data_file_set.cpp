// Opening the handheld's data-file set from whatever files the desktop (or a
// damaged card) left in the data folder, as the program's start does it:
// first an interrupted change to the folder is settled from its journal,
// then the set opens; then what the screens do first with an open set: read
// records, visit cells and the sow table, and append.
//
// Input: the files of the set (fuzz/data_file_set_input.h), among them a
// journal "Sync.journal" and a raise note "Generation.raise" of any bytes.
// Promises: nothing outside the two data folders changes; a file of the set
// goes or changes in the settling only when the journal names it, or, from
// the other mode's folder, when it moves unchanged to the data folder where
// its name was free; an opened set carries one generation in every file.
#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "fuzz/data_file_set_input.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_prompts.h"
#include "handheld/datastore/data_file_set.h"
#include "handheld/devices/sync/sync_journal.h"
#include "handheld/devices/sync/sync_mode_switch.h"
#include "handheld/feeding/common/record_files.h"
#include "handheld/feeding/stations/visit_cell.h"

namespace veltrano::trugo {
namespace {

void ReadFirstAndLastRecord(DataFileSet& set, DataFileId id) {
  const DataFileHeader& header = set.header(id);
  std::vector<uint8_t> record(static_cast<size_t>(set.RecordSize(id)));
  (void)set.ReadRecord(id, 0, record);
  const int64_t last = int64_t{header.base_count} + header.added_count - 1;
  if (last > 0) (void)set.ReadRecord(id, last, record);
}

void CheckEverySowFound(DataFileSet& set) {
  SowTable& sows = set.sow_table();
  for (int i = 0; i < sows.size(); ++i) {
    const std::string number(sows.at(i).number());
    const int found = sows.FindSowIndex(number);
    fuzz::Check(sows.SowFound() && sows.at(found).number() == number, "sow " + number + " is not found");
  }
}

void CheckOneGeneration(const DataFileSet& set) {
  for (const DataFileSpec& spec : DataFileTable()) {
    if (!set.is_open(spec.id)) continue;
    fuzz::Check(set.header(spec.id).generation == set.header(DataFileId::kSoer).generation,
                std::string(spec.name) + " was left at another generation than the sow file");
  }
}

void AppendAndCheck(DataFileSet& set, DataFileId id) {
  if (!set.is_open(id)) return;
  const DataFileHeader before = set.header(id);
  const std::vector<uint8_t> record(static_cast<size_t>(set.RecordSize(id)), 0);
  const Result<int64_t> index = set.AppendRecord(id, record);
  if (!index.ok()) return;
  fuzz::Check(*index == int64_t{before.base_count} + before.added_count, "a record was appended at the wrong index");
  fuzz::Check(set.header(id).added_count == before.added_count + int64_t{1}, "the added count did not grow by one");
}

using Snapshot = std::map<std::string, std::vector<uint8_t>>;

// The names of the entries of `folder`, files and folders.
std::set<std::string> EntryNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Every file of `before` that went or changed by `after` is named in the
// journal's bytes.
void CheckOnlyNamedFilesChanged(const Snapshot& before, const Snapshot& after, const std::string& journal,
                                std::string_view folder) {
  for (const auto& [name, bytes] : before) {
    // Received files are no part of a set: a start drops them when no
    // install was journalled.
    if (name == sync::kJournalName || name.ends_with("__")) continue;
    const auto now = after.find(name);
    if (now != after.end() && now->second == bytes) continue;
    fuzz::Check(journal.find(name + '\0') != std::string::npos,
                std::string(folder) + "/" + name + " went or changed but the journal does not name it");
  }
}

// Every file of `before` (the other mode's folder) that went lies unchanged
// in the data folder, where its name was free, or is named in the journal.
void CheckOnlyGatheredFilesWent(const Snapshot& before, const Snapshot& after, const Snapshot& data_before,
                                const Snapshot& data_after, const std::string& journal) {
  for (const auto& [name, bytes] : before) {
    if (after.contains(name) && after.at(name) == bytes) continue;
    if (journal.find(name + '\0') != std::string::npos) continue;
    const auto gathered = data_after.find(name);
    fuzz::Check(!after.contains(name) && !data_before.contains(name) && gathered != data_after.end() &&
                    gathered->second == bytes,
                "Program Files/" + name + " went or changed but was not moved whole to a free name of the data folder");
  }
}

// Settles the data folder as the start does. Nothing outside the two data
// folders changes, and a file in them goes or changes only when the journal
// names it or it is gathered into the data folder.
void SettleAndCheck(const DeviceRoot& root) {
  const uint8_t kept[] = {'k', 'e', 'e', 'p'};
  const std::filesystem::path outside = root.root / "outside.dat";
  std::filesystem::create_directories(root.WindowsFolder());
  std::filesystem::create_directories(root.ProgramFolder());
  fuzz::WriteFile(outside, kept);
  fuzz::WriteFile(root.RegistryFile(), kept);
  fuzz::WriteFile(root.ProgramFolder() / "Soer.dat", kept);
  const std::set<std::string> root_before = EntryNames(root.root);
  const Snapshot windows_before = fuzz::SnapshotFolder(root.WindowsFolder());
  const Snapshot program_before = fuzz::SnapshotFolder(root.ProgramFolder());
  const Snapshot data_before = fuzz::SnapshotFolder(root.MyDocuments());
  std::string journal;
  if (const auto at = data_before.find(std::string(sync::kJournalName)); at != data_before.end()) {
    journal.assign(at->second.begin(), at->second.end());
  }

  (void)sync::FinishInterruptedChangesAtStart(PosixFileSystem(), root, /*network_mode=*/false);

  fuzz::Check(EntryNames(root.root) == root_before, "an entry of the device root came or went");
  fuzz::Check(fuzz::SnapshotFolder(root.WindowsFolder()) == windows_before, "the Windows folder changed");
  std::ifstream in(outside, std::ios::binary);
  const std::string outside_now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fuzz::Check(outside_now == "keep", "a file beside the data folders changed");
  const Snapshot data_after = fuzz::SnapshotFolder(root.MyDocuments());
  CheckOnlyGatheredFilesWent(program_before, fuzz::SnapshotFolder(root.ProgramFolder()), data_before, data_after,
                             journal);
  CheckOnlyNamedFilesChanged(data_before, data_after, journal, "My Documents");
}

}  // namespace
}  // namespace veltrano::trugo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  using namespace veltrano::trugo;
  fuzz::FuzzInput input(data, size);
  const DeviceRoot root = fuzz::WriteDataFileSet(input, fuzz::SettledFolderNames());
  SettleAndCheck(root);

  fuzz::QuietPrompts prompts;
  DataFileSet set(root, PosixFileSystem(), prompts);
  if (!set.OpenDataFiles()) return 0;
  CheckOneGeneration(set);
  DataFileRecords records(set);
  for (const DataFileSpec& spec : DataFileTable()) {
    if (!set.is_open(spec.id)) continue;
    if (spec.id == DataFileId::kBesog || spec.id == DataFileId::kPBesog) {
      (void)ReadVisitCells(records, spec.id, 0);
    } else {
      ReadFirstAndLastRecord(set, spec.id);
    }
  }
  CheckEverySowFound(set);
  AppendAndCheck(set, DataFileId::kHaen);
  AppendAndCheck(set, DataFileId::kUngdyr);
  set.CloseDataFiles();
  return 0;
}
