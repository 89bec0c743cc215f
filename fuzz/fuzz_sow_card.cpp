// The sow card's loading and deriving on a hostile herd: the set is opened
// from whatever files lie in the data folder, one sow is shown, her events
// are read into the card's lists and her status, parity and cycle grid are
// derived. Beyond memory safety the card promises that
//   - the lists hold exactly her records of kinds 2..8, in file order, however
//     the desktop's part of "Haen.dat" is ordered, and
//   - showing her writes nothing but her own record in "Soer.dat", at her
//     own place, and only the fields it derives.
//
// Input: a byte that picks the sow, a byte that picks the cycle-grid page,
// then the files of the set (fuzz/data_file_set_input.h).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz/data_file_set_input.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_prompts.h"
#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/event_record.h"
#include "handheld/sowcard/sow_card_model.h"
#include "platform/base/byte_order.h"

namespace veltrano::trugo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Her records of the kinds the card loads, read plainly from the whole file.
std::vector<int64_t> PositionsOfHerRecords(const Bytes& haen, int16_t animal) {
  std::vector<int64_t> positions;
  const int64_t count = int64_t{LoadLe32(haen.data())} + LoadLe32(haen.data() + kAddedCountOffset);
  for (int64_t p = 0; p < count; ++p) {
    const size_t at = kDataFileHeaderSize + static_cast<size_t>(p) * kEventRecordSize;
    const EventRecord e = EventRecord::FromBytes(std::span<const uint8_t>(haen.data() + at, kEventRecordSize));
    if (e.animal() == animal && e.LoadedKind() >= kEventMating && e.LoadedKind() <= kEventWorkItem) {
      positions.push_back(p);
    }
  }
  return positions;
}

std::vector<int64_t> PositionsOnTheCard(const SowEventLists& lists) {
  std::vector<int64_t> positions;
  for (const EventRowList* list : {&lists.main, &lists.supplementary, &lists.medicine, &lists.work}) {
    positions.insert(positions.end(), list->positions.begin(), list->positions.end());
  }
  std::sort(positions.begin(), positions.end());
  return positions;
}

// The record of "Soer.dat" that holds `sow` as she was loaded: her place,
// whatever her file number says.
size_t PlaceOf(const Bytes& soer, const SowRecord& sow) {
  for (size_t at = kDataFileHeaderSize; at + kSowRecordSize <= soer.size(); at += kSowRecordSize) {
    if (std::equal(sow.bytes().begin(), sow.bytes().end(), soer.begin() + static_cast<std::ptrdiff_t>(at))) return at;
  }
  fuzz::Fail("the shown sow is not in Soer.dat");
}

void CheckOnlyHerRecordChanged(const std::map<std::string, Bytes>& before, const std::map<std::string, Bytes>& after,
                               size_t own, const SowRecord& shown) {
  fuzz::Check(before.size() == after.size(), "showing a sow made or removed a file");
  for (const auto& [name, bytes] : before) {
    const auto it = after.find(name);
    fuzz::Check(it != after.end(), "showing a sow removed " + name);
    if (name != "Soer.dat") {
      fuzz::Check(it->second == bytes, "showing a sow changed " + name);
      continue;
    }
    fuzz::Check(it->second.size() == bytes.size(), "showing a sow changed the length of Soer.dat");
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (i >= own && i < own + kSowRecordSize) continue;
      fuzz::Check(it->second[i] == bytes[i], "showing a sow changed Soer.dat outside her own record");
    }
    const Bytes written(it->second.begin() + static_cast<std::ptrdiff_t>(own),
                        it->second.begin() + static_cast<std::ptrdiff_t>(own + kSowRecordSize));
    const Bytes held(shown.bytes().begin(), shown.bytes().end());
    const Bytes was(bytes.begin() + static_cast<std::ptrdiff_t>(own),
                    bytes.begin() + static_cast<std::ptrdiff_t>(own + kSowRecordSize));
    fuzz::Check(written == held || written == was, "her record in Soer.dat is neither the shown one nor the old one");
    fuzz::Check(SowRecord::FromBytes(written).number() == shown.number(), "another sow's number at her place");
  }
}

}  // namespace
}  // namespace veltrano::trugo

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  using namespace veltrano::trugo;
  fuzz::FuzzInput input(data, size);
  const uint8_t pick = input.Byte();
  const int page = input.Byte() % 4;
  const DeviceRoot root = fuzz::WriteDataFileSet(input);

  fuzz::QuietPrompts prompts;
  DataFileSet set(root, PosixFileSystem(), prompts);
  if (!set.OpenDataFiles() || set.sow_table().size() == 0) return 0;
  const fs::path folder = root.MyDocuments();
  const auto before = fuzz::SnapshotFolder(folder);

  SowCardModel card(set);
  card.set_sow_index(pick % set.sow_table().size());
  const std::string number(card.sow().number());
  const int16_t animal = card.sow().file_number();
  const size_t own = PlaceOf(before.at("Soer.dat"), card.sow());
  if (card.LoadEvents(true).ok()) {
    fuzz::Check(PositionsOnTheCard(card.lists()) == PositionsOfHerRecords(before.at("Haen.dat"), animal),
                "the card's lists are not her records in file order");
  }
  CycleGridLayout layout;
  (void)card.DeriveCycle(page, &layout);
  fuzz::Check(card.sow().number() == number, "the shown sow changed her number");
  CheckOnlyHerRecordChanged(before, fuzz::SnapshotFolder(folder), own, card.sow());
  set.CloseDataFiles();
  return 0;
}
