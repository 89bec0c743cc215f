// The sow card's loading and deriving on a hostile herd: the set is opened
// from whatever files lie in the data folder, one sow is shown, her events
// are read into the card's lists and her status, parity and cycle grid are
// derived. Beyond memory safety the card promises that
//   - the lists hold exactly her records of kinds 2..8, however the desktop's
//     part of "Haen.dat" is ordered, her cycle in the order of her sorted
//     history: her desktop records by day (one day's in file order), then
//     her handheld records in file order, and
//   - showing her writes nothing but her own record in "Soer.dat", at her
//     own place, and only the fields her sorted history derives.
//
// Input: a byte that picks the sow, a byte whose low two bits pick the
// cycle-grid page and whose other bits turn her desktop records round among
// their places (0: as written), then the files of the set
// (fuzz/data_file_set_input.h).
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/data_file_set_input.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/quiet_prompts.h"
#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/day_number.h"
#include "handheld/datastore/event_record.h"
#include "handheld/sowcard/cycle_history.h"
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

int64_t DesktopCount(const Bytes& haen) { return LoadLe32(haen.data()); }

// Her desktop records moved round among the places they hold (the file stays
// sorted by animal however it was): rotated by `turn`, and reversed when it
// is odd. Written in place, under the open set.
void Disorder(const fs::path& file, int16_t animal, unsigned turn) {
  std::ifstream in(file, std::ios::binary);
  const Bytes haen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<size_t> places;
  for (int64_t p = 0; p < DesktopCount(haen); ++p) {
    const size_t at = kDataFileHeaderSize + static_cast<size_t>(p) * kEventRecordSize;
    if (static_cast<int16_t>(LoadLe16(haen.data() + at)) == animal) places.push_back(at);
  }
  if (places.size() < 2) return;
  std::vector<Bytes> records;
  for (size_t at : places) records.emplace_back(haen.begin() + static_cast<std::ptrdiff_t>(at),
                                                haen.begin() + static_cast<std::ptrdiff_t>(at + kEventRecordSize));
  std::rotate(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(turn % records.size()), records.end());
  if (turn % 2 == 1) std::reverse(records.begin(), records.end());
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  for (size_t i = 0; i < places.size(); ++i) {
    out.seekp(static_cast<std::streamoff>(places[i]));
    out.write(reinterpret_cast<const char*>(records[i].data()), kEventRecordSize);
  }
}

// Her records in the order her cycle is taken in, read plainly from the
// whole file: the desktop's by day, the handheld's in file order.
SowEventLists SortedHistory(const Bytes& haen, int16_t animal) {
  std::vector<std::pair<int64_t, EventRecord>> desktop_main;
  SowEventLists lists;
  const int64_t count = DesktopCount(haen) + LoadLe32(haen.data() + kAddedCountOffset);
  for (int64_t p = 0; p < count; ++p) {
    const size_t at = kDataFileHeaderSize + static_cast<size_t>(p) * kEventRecordSize;
    const EventRecord e = EventRecord::FromBytes(std::span<const uint8_t>(haen.data() + at, kEventRecordSize));
    const int kind = e.LoadedKind();
    if (e.animal() != animal || kind < kEventMating || kind > kEventWorkItem) continue;
    if (kind <= kEventRemoval && p < DesktopCount(haen)) {
      desktop_main.emplace_back(p, e);
    } else {
      lists.ForKind(kind).push_back(p, e);
    }
  }
  std::stable_sort(desktop_main.begin(), desktop_main.end(),
                   [](const auto& a, const auto& b) { return a.second.day() < b.second.day(); });
  SowEventLists sorted = lists;
  sorted.main.clear();
  for (const auto& [p, e] : desktop_main) sorted.main.push_back(p, e);
  for (int i = 0; i < lists.main.count(); ++i) {
    sorted.main.push_back(lists.main.positions[static_cast<size_t>(i)], lists.main.rows[static_cast<size_t>(i)]);
  }
  return sorted;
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
                               size_t own, const SowRecord& shown, const SowRecord& derived) {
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
    const Bytes from_history(derived.bytes().begin(), derived.bytes().end());
    fuzz::Check(written == was || written == from_history, "her record in Soer.dat is not what her sorted history gives");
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
  const uint8_t view = input.Byte();
  const int page = view % 4;
  const unsigned turn = view / 4u;
  const DeviceRoot root = fuzz::WriteDataFileSet(input);

  fuzz::QuietPrompts prompts;
  DataFileSet set(root, PosixFileSystem(), prompts);
  if (!set.OpenDataFiles() || set.sow_table().size() == 0) return 0;
  const fs::path folder = root.MyDocuments();

  SowCardModel card(set);
  card.set_sow_index(pick % set.sow_table().size());
  const SowRecord loaded = card.sow();
  const int16_t animal = loaded.file_number();
  if (turn != 0) Disorder(folder / "Haen.dat", animal, turn);
  const auto before = fuzz::SnapshotFolder(folder);
  const size_t own = PlaceOf(before.at("Soer.dat"), loaded);

  const SowEventLists history = SortedHistory(before.at("Haen.dat"), animal);
  CycleContext context;
  context.settings = &set.settings();
  context.gilt_files = set.flags().HasGiltFiles != 0;
  context.desktop_records = DesktopCount(before.at("Haen.dat"));
  context.today = TodayDayNumber();
  context.page = page;
  const SowRecord derived = WithDerivedFields(loaded, DeriveCycle(loaded, history, context, nullptr));

  if (card.LoadEvents(true).ok()) {
    fuzz::Check(PositionsOnTheCard(card.lists()) == PositionsOfHerRecords(before.at("Haen.dat"), animal),
                "the card's lists are not her records");
    fuzz::Check(card.lists().main.positions == history.main.positions, "her cycle is not in the order of her sorted history");
  }
  CycleGridLayout layout;
  (void)card.DeriveCycle(page, &layout);
  fuzz::Check(card.sow().number() == loaded.number(), "the shown sow changed her number");
  CheckOnlyHerRecordChanged(before, fuzz::SnapshotFolder(folder), own, card.sow(), derived);
  set.CloseDataFiles();
  return 0;
}
