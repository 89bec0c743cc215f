// The gilt and batch files on a hostile herd: the gilts of "Polte.dat", the
// test batches and litter records of "Hold.dat" with their id series, and
// the gilt work list's "*.txp" list files. Beyond memory safety they promise
// that
//   - every gilt and batch record is visited once, in file order, as Read
//     gives it; counts kept within their entries (50 animals, 32 litter
//     animals), ids within their fields;
//   - an animal id finds the first gilt in file order that carries it;
//   - the batch list holds exactly the test batches, in file order, and the
//     animal index finds an animal's first batch;
//   - the next id of a series keeps its prefix and year, one number on;
//   - a "*.txp" line is read to at most 255 bytes; a loaded list holds only
//     gilts of the herd, counts its done rows, and the list saved from it
//     loads again as the same rows;
//   - none of this writes to the herd's files.
//
// Input: a little-endian 16-bit length and the list file's bytes, then the
// files of the set (fuzz/data_file_set_input.h).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/data_file_set_input.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_prompts.h"
#include "handheld/datastore/batch_record.h"
#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/hold_file.h"
#include "handheld/registers/batches/batch_animal_index.h"
#include "handheld/registers/gilts/gilt_file.h"
#include "handheld/registers/gilts/gilt_list_file.h"
#include "handheld/registers/gilts/gilt_work_list_model.h"
#include "handheld/registers/common/register_prompts.h"
#include "handheld/registers/batches/test_batch_model.h"

namespace veltrano::trugo {
namespace {

namespace fs = std::filesystem;

// Bounds the passes that search the file once per record.
constexpr int kSearchedRecords = 24;

class RefusingPrompts : public RegisterPrompts {
 public:
  int Show(std::string_view, std::string_view, PromptButtons) override { return kIdCancel; }
};

void CheckListFileLines(std::string_view bytes) {
  const auto line_feeds = std::count(bytes.begin(), bytes.end(), '\n');
  const std::vector<GiltListLine> lines = ParseGiltListFile(bytes);
  fuzz::Check(static_cast<int64_t>(lines.size()) <= line_feeds + 1, "more list lines than the file holds");
  for (const GiltListLine& line : lines) {
    fuzz::Check(line.dyr_id.size() <= kGiltListLineMax, "a list line read past 255 bytes");
    fuzz::Check(line.dyr_id.find_first_of(";\n") == std::string::npos, "an id holding a field or line end");
  }
}

void CheckGilts(const GiltFile& gilts) {
  const int32_t count = gilts.count();
  fuzz::Check(count >= 0, "a negative gilt count");
  int next = 0;
  std::vector<std::string> ids;
  const Status visited = gilts.ForEach([&](int index, const GiltRecord& g) {
    fuzz::Check(index == next++, "the gilts were not visited in file order");
    const Result<GiltRecord> read = gilts.Read(index);
    fuzz::Check(read.ok() && read->bytes() == g.bytes(), "a visited gilt reads otherwise");
    const std::string id = g.dyr_id();
    fuzz::Check(id.size() <= static_cast<size_t>(gilt_layout::kDyrIdSize), "an id longer than its field");
    ids.push_back(id);
    return true;
  });
  if (visited.ok()) fuzz::Check(next == count, "the gilts visited are not the gilt count");
  fuzz::Check(!gilts.Read(-1).ok() && !gilts.Read(count).ok(), "a gilt read outside the file");
  for (size_t i = 0; i < ids.size() && i < kSearchedRecords; ++i) {
    if (ids[i].size() < 6) continue;
    const Result<int> found = gilts.FindByIdText(ids[i]);
    const int first = static_cast<int>(std::find(ids.begin(), ids.end(), ids[i]) - ids.begin());
    fuzz::Check(!found.ok() || *found == first, "an id did not find the first gilt that carries it");
  }
}

struct Batches {
  std::vector<std::pair<int64_t, BatchRecord>> test_batches;
};

Batches CheckHold(const HoldFile& hold) {
  Batches batches;
  int64_t next = 0;
  const Status visited = hold.ForEach([&](int64_t index, const BatchRecord& r) {
    fuzz::Check(index == next++, "the batch records were not visited in file order");
    const Result<BatchRecord> read = hold.Read(index);
    fuzz::Check(read.ok() && read->bytes() == r.bytes(), "a visited batch record reads otherwise");
    fuzz::Check(r.animal_count() >= 0 && r.animal_count() <= batch_layout::kMaxAnimals, "an animal count past 50");
    fuzz::Check(r.litter_count() >= 0 && r.litter_count() <= batch_layout::kMaxLitterAnimals,
                "a litter count past 32");
    for (int i = 0; i < r.animal_count(); ++i) {
      fuzz::Check(r.animal_id(i).size() <= static_cast<size_t>(batch_layout::kAnimalIdSize),
                  "an animal id longer than its field");
    }
    for (int i = 0; i < r.litter_count(); ++i) (void)r.litter_animal(i);
    if (r.is_test_batch()) batches.test_batches.emplace_back(index, r);
    return true;
  });
  if (visited.ok()) fuzz::Check(next == hold.batch_count(), "the batch records visited are not the batch count");
  for (int s = -1; s <= 4; ++s) {
    if (!hold.valid_series(s)) continue;
    const std::string series = hold.Series(s);
    const std::optional<AnimalIdParts> parts = SplitAnimalId(series);
    const std::optional<std::string> next_id = NextAnimalId(series);
    if (!next_id) continue;
    const std::optional<AnimalIdParts> next_parts = SplitAnimalId(*next_id);
    fuzz::Check(parts && next_parts && next_parts->prefix == parts->prefix &&
                    next_parts->number == parts->number + 100,
                "the next id of a series is not one number on in the same prefix and year");
  }
  return batches;
}

void CheckBatchList(GiltFile& gilts, HoldFile& hold, const Batches& batches) {
  RefusingPrompts prompts;
  TestBatchModel model(gilts, hold, prompts, [](const std::vector<int>&) { return -1; });
  if (!model.Load().ok()) return;
  const std::vector<BatchRow>& rows = model.rows();
  fuzz::Check(rows.size() == batches.test_batches.size(), "the batch list is not the test batches");
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& [index, record] = batches.test_batches[i];
    fuzz::Check(rows[i].record == index && rows[i].batch_id == record.batch_id() &&
                    rows[i].animals == record.animal_count() && rows[i].closed == (record.state() == kBatchClosed),
                "a batch row is not its record");
  }

  BatchAnimalIndex index;
  if (!index.Build(hold).ok()) return;
  for (size_t b = 0; b < batches.test_batches.size() && b < kSearchedRecords; ++b) {
    const BatchRecord& record = batches.test_batches[b].second;
    for (int a = 0; a < record.animal_count(); ++a) {
      const std::string id = record.animal_id(a);
      if (id.empty()) continue;  // an empty entry is no animal
      std::optional<int32_t> first;
      for (const auto& [other_index, other] : batches.test_batches) {
        for (int k = 0; k < other.animal_count() && !first; ++k) {
          if (other.animal_id(k) == id) first = other.batch_id();
        }
        if (first) break;
      }
      fuzz::Check(index.Find(id, -1) == first, "the animal index did not find the animal's first batch");
    }
  }
}

std::vector<std::pair<int, bool>> ListedGilts(const GiltWorkListModel& model) {
  std::vector<std::pair<int, bool>> rows;
  int done = 0;
  for (const GiltWorkRow& row : model.rows()) {
    fuzz::Check(model.gilts().valid(row.gilt), "a loaded row holds no gilt of the herd");
    rows.emplace_back(row.gilt, row.done);
    done += row.done ? 1 : 0;
  }
  fuzz::Check(model.total() == static_cast<int>(rows.size()) && model.done() == done,
              "the done line does not count the loaded rows");
  return rows;
}

void CheckListFiles(DataFileSet& set, std::span<const uint8_t> list_file) {
  fuzz::QuietPrompts prompts;
  GiltWorkListModel model(set, prompts);
  const fs::path loaded_file = set.root().MyDocuments().parent_path() / "loaded.txp";
  fuzz::WriteFile(loaded_file, list_file);
  if (!model.Load(loaded_file).ok()) return;
  const auto loaded = ListedGilts(model);
  const fs::path saved_file = set.root().MyDocuments().parent_path() / "saved.txp";
  fuzz::Check(model.Save(saved_file).ok(), "the gilt list could not be saved");
  fuzz::Check(model.Load(saved_file).ok(), "the saved gilt list could not be loaded");
  fuzz::Check(ListedGilts(model) == loaded, "the saved gilt list loads as other rows");
}

}  // namespace
}  // namespace veltrano::trugo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  using namespace veltrano::trugo;
  fuzz::FuzzInput input(data, size);
  const std::span<const uint8_t> list_file = input.Bytes(input.Uint16());
  const std::vector<uint8_t> list_bytes(list_file.begin(), list_file.end());
  CheckListFileLines(fuzz::AsText(list_bytes));
  const DeviceRoot root = fuzz::WriteDataFileSet(input);

  fuzz::QuietPrompts prompts;
  DataFileSet set(root, PosixFileSystem(), prompts);
  if (!set.OpenDataFiles()) return 0;
  const auto before = fuzz::SnapshotFolder(root.MyDocuments());

  GiltFile gilts(set);
  CheckGilts(gilts);
  HoldFile hold(set);
  const Batches batches = CheckHold(hold);
  CheckBatchList(gilts, hold, batches);
  if (gilts.is_open()) CheckListFiles(set, list_bytes);

  fuzz::Check(fuzz::SnapshotFolder(root.MyDocuments()) == before, "reading the gilt and batch files wrote to the herd");
  set.CloseDataFiles();
  return 0;
}
