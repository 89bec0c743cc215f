// Computing each list of the sow work list, beside a plain sequential read
// of the whole event file in the same run.
//
// The herd: 3,000 sows, 300,000 desktop events and 5,000 appended on the
// handheld, 2,000 treatment-course records, transponder stations, and three
// rules per sow status (not tracked, once per cycle, daily) whose windows
// take in about half the sows of the status. The sample herd generator
// writes it; the work items, marks, courses and rules are laid over it.
#include <QString>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/silent_prompts.h"
#include "handheld/registers/worklist/sow_work_list.h"
#include "handheld/registers/courses/treatment_course_record.h"
#include "platform/base/byte_order.h"
#include "testing/sampleherd/sample_herd.h"

namespace {

namespace fs = std::filesystem;
using namespace veltrano;
using namespace veltrano::trugo;
using veltrano::bench::SilentPrompts;

constexpr int kSows = 3000;
constexpr int kDesktopEvents = 300000;
constexpr int kHandheldEvents = 5000;
constexpr int kCourses = 2000;
// The day the list is built for. Work item dates and course due days are laid relative to it.
constexpr int kToday = 16800;

// A file that cannot be opened yields an empty vector.
std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Marks on every eighth sow, each mark bit in turn.
void LayMarks(const fs::path& soer) {
  // Each data file is a 12-byte header followed by fixed-size records. The loop stops at the last
  // complete record.
  std::vector<uint8_t> bytes = ReadAll(soer);
  for (size_t i = 0; 12 + (i + 1) * kSowRecordSize <= bytes.size(); ++i) {
    // Sow 0 gets bit 1, sow 8 bit 2, sow 16 bit 4, and sow 24 bit 1 again. Every other sow's byte
    // is cleared to 0.
    bytes[12 + i * kSowRecordSize + 63] = static_cast<uint8_t>(i % 8 == 0 ? 1 << (i / 8 % 3) : 0);
  }
  WriteAll(soer, bytes);
}

// Every work item becomes one of a rule of its sow's list, most of them
// recent enough to mark rows done.
void LayWorkItems(const fs::path& haen, const std::vector<uint8_t>& soer) {
  std::vector<uint8_t> bytes = ReadAll(haen);
  std::mt19937 random(3);
  for (size_t at = 12; at + kEventRecordSize <= bytes.size(); at += kEventRecordSize) {
    // The first two bytes of an event hold the animal number, counted from 1, and the third byte
    // holds the event type.
    if (bytes[at + 2] != kEventWorkItem) continue;
    const int animal = LoadLe16(&bytes[at]);
    // Skips animals whose sow record would end past the sow file.
    if (animal < 1 || static_cast<size_t>(12 + animal * kSowRecordSize) > soer.size()) continue;
    const uint8_t* sow = &soer[12 + static_cast<size_t>(animal - 1) * kSowRecordSize];
    // Copies the low byte of the sow's 16-bit field at offset 50 into the event.
    bytes[at + 11] = static_cast<uint8_t>(LoadLe16(sow + 50));
    // Rule numbers 1 to 3 and dates up to 59 days before kToday come from a fixed seed, so every
    // run lays the same items.
    StoreLe16(&bytes[at + 12], static_cast<int16_t>(1 + random() % 3));
    StoreLe16(&bytes[at + 4], static_cast<int16_t>(kToday - static_cast<int>(random() % 60)));
  }
  WriteAll(haen, bytes);
}

void LayCourses(const fs::path& behand) {
  // Builds the file from scratch and replaces what the sample herd wrote. The course count goes in
  // the header.
  std::vector<uint8_t> bytes(12, 0);
  StoreLe32(&bytes[0], kCourses);
  StoreLe32(&bytes[8], 1);
  std::mt19937 random(4);
  for (int i = 0; i < kCourses; ++i) {
    TreatmentCourseRecord course;
    course.set_animal(static_cast<int16_t>(1 + random() % kSows));
    course.set_due_day(static_cast<int16_t>(kToday - 1 + static_cast<int>(random() % 3)));
    course.set_journal_number(1001 + static_cast<int32_t>(random() % 5));
    course.set_step(1);
    // Only every fourth course gets a done event: 500 of the 2,000.
    if (i % 4 == 0) course.set_done_event(static_cast<int32_t>(1 + random() % kDesktopEvents));
    bytes.insert(bytes.end(), course.bytes().begin(), course.bytes().end());
  }
  WriteAll(behand, bytes);
}

// Every third sow at a station with rest feed above both limits.
void LayStations(const fs::path& trans) {
  std::vector<uint8_t> bytes = ReadAll(trans);
  // Station records are 24 bytes after the 12-byte header. Records 0, 3, 6 and so on get station 1
  // + i % 40 and two little-endian floats of 2.0.
  for (size_t i = 0; 12 + (i + 1) * 24 <= bytes.size(); i += 3) {
    uint8_t* record = &bytes[12 + i * 24];
    record[2] = 1;
    record[3] = static_cast<uint8_t>(1 + i % 40);
    StoreLeU32(record + 16, std::bit_cast<uint32_t>(2.0f));
    StoreLeU32(record + 20, std::bit_cast<uint32_t>(2.0f));
  }
  WriteAll(trans, bytes);
}

// Three rules per status: not tracked, once per cycle, daily.
void LayRules(const fs::path& settings) {
  std::vector<uint8_t> bytes = ReadAll(settings);
  for (int list = 1; list <= 4; ++list) {
    // Sets the rule count of lists 1 to 4 at offsets 54, 56, 58 and 60.
    StoreLe16(&bytes[52 + 2 * static_cast<size_t>(list)], 3);
    for (int r = 0; r < 3; ++r) {
      WorkListRule rule;
      rule.SetWorkName("Rule " + std::to_string(list) + "." + std::to_string(r));
      rule.SetLitterFilter(kLitterAll);
      rule.SetWorkAction(kActionSignOff);
      // Mode r follows the order in the comment above: 0, 1, 2.
      rule.SetModes(static_cast<uint8_t>(r), kReaderModeNone);
      rule.SetDaysFrom(0);
      rule.SetDaysTo(60);
      // 0x7F sets seven bits, one per weekday.
      rule.SetWeekdays(0x7F);
      // Overwrites the rule in place, so the settings file must already reach that offset.
      std::copy(rule.bytes().begin(), rule.bytes().end(), bytes.begin() + WorkListRuleOffset(list, r));
    }
  }
  WriteAll(settings, bytes);
}

// `list` is declared last, so it is destroyed before the rules and the file set. `set`, which is
// given `prompts`, goes before it.
struct Herd {
  fs::path root;
  SilentPrompts prompts;
  std::unique_ptr<DataFileSet> set;
  WorkListRuleSet rules;
  std::unique_ptr<SowWorkList> list;
};

Herd& TheHerd() {
  static std::unique_ptr<Herd> herd;
  if (herd) return *herd;
  herd = std::make_unique<Herd>();
  // A folder per process id. remove_all clears anything left from an earlier run with the same id.
  herd->root = fs::temp_directory_path() / ("worklist-bench-" + std::to_string(::getpid()));
  fs::remove_all(herd->root);
  sampleherd::SampleHerdOptions options;
  options.root = herd->root;
  options.sows = kSows;
  options.appended = 0;
  // 305,000 events in all, 5,000 of them on the handheld.
  options.events = kDesktopEvents + kHandheldEvents;
  options.handheld_events = kHandheldEvents;
  options.today = kToday;
  options.seed = 11;
  auto written = sampleherd::WriteSampleHerd(options);
  if (!written.ok()) {
    std::fprintf(stderr, "cannot write the sample herd: %s\n", written.status().ToString().c_str());
    std::exit(2);
  }
  const fs::path data = written->data_folder;
  LayMarks(data / "Soer.dat");
  // The data files are altered before DataFileSet opens them below, so it sees their final
  // contents.
  LayWorkItems(data / "Haen.dat", ReadAll(data / "Soer.dat"));
  LayCourses(data / "Behand.dat");
  LayStations(data / "Trans.dat");
  LayRules(data / "Herdwise.dat");
  herd->set = std::make_unique<DataFileSet>(DeviceRoot{herd->root}, PosixFileSystem(), herd->prompts);
  if (!herd->set->OpenDataFiles()) {
    std::fprintf(stderr, "cannot open the sample herd\n");
    std::exit(2);
  }
  herd->rules = WorkListRuleSet::FromSettings(herd->set->settings());
  herd->list = std::make_unique<SowWorkList>(*herd->set, herd->rules, kToday);
  return *herd;
}

void BM_BuildList(benchmark::State& state, int entry) {
  Herd& herd = TheHerd();
  // `entry` indexes the menu that main used to name this benchmark.
  const WorkListEntry list = herd.list->Menu()[static_cast<size_t>(entry)];
  for (auto _ : state) {
    // A failed build aborts the run instead of reporting a time.
    if (!herd.list->BuildList(list).ok()) std::abort();
    benchmark::DoNotOptimize(herd.list->rows().data());
  }
  // Both counters describe the last build.
  state.counters["rows"] = static_cast<double>(herd.list->rows().size());
  state.counters["done"] = herd.list->done();
}

// The reference: every record of the event file read once, in blocks.
void BM_PlainEventFileRead(benchmark::State& state) {
  Herd& herd = TheHerd();
  EventFile events(*herd.set, DataFileId::kHaen);
  std::vector<uint8_t> block(4096 * kEventRecordSize);
  for (auto _ : state) {
    int64_t work_items = 0;
    // Reads 4,096 records per call, and the last block is shorter. With 10,000 records the blocks
    // are 4,096, 4,096 and 1,808.
    for (int64_t at = 0; at < events.record_count(); at += 4096) {
      const int64_t n = std::min<int64_t>(4096, events.record_count() - at);
      Result<size_t> read = herd.set->ReadRecord(DataFileId::kHaen, at,
                                                 std::span<uint8_t>(block.data(), static_cast<size_t>(n) * kEventRecordSize));
      if (!read.ok()) std::abort();
      // Per-record work on the type byte, so the reads feed a result.
      for (int64_t k = 0; k < n; ++k) work_items += block[static_cast<size_t>(k) * kEventRecordSize + 2] == 8;
    }
    benchmark::DoNotOptimize(work_items);
  }
}

}  // namespace

// The herd is built before benchmarks are registered, because its menu defines them; building it
// is not timed.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Herd& herd = TheHerd();
  const std::vector<WorkListEntry> menu = herd.list->Menu();
  for (size_t i = 0; i < menu.size(); ++i) {
    // Rule entries are named "rule<list>.<index>", and other entries by their menu text, converted
    // from Latin-1 to UTF-8. The index keeps names distinct.
    std::string name = "BM_BuildList/" + std::to_string(i) + "/" + (menu[i].kind == WorkListKind::kRule
                                                                         ? "rule" + std::to_string(menu[i].rule_list) +
                                                                               "." + std::to_string(menu[i].rule_index)
                                                                         : QString::fromLatin1(menu[i].text.c_str())
                                                                               .toUtf8()
                                                                               .toStdString());
    benchmark::RegisterBenchmark(name.c_str(), BM_BuildList, static_cast<int>(i))->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_PlainEventFileRead", BM_PlainEventFileRead)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(herd.root);
  return 0;
}
