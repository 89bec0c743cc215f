// The test-batch screen's running-number lookup: a typed running number is
// matched against every gilt, each candidate checked against every batch for
// a duplicate, and the pick list offered. 10,000 gilts in "Polte.dat" and
// 5,000 batch records (10 animals each) in "Hold.dat", written once per run.
// Goal: a lookup within 20 ms. Also the one pass over "Hold.dat" that the
// screen makes when it opens (the duplicate index).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/silent_prompts.h"
#include "handheld/datastore/day_number.h"
#include "handheld/registers/batches/test_batch_model.h"
#include "platform/base/byte_order.h"
#include "testing/sampleherd/sample_herd.h"

namespace {

namespace fs = std::filesystem;
using namespace veltrano;
using namespace veltrano::trugo;

constexpr int kGilts = 10000;
constexpr int kBatches = 5000;
constexpr int kAnimalsPerBatch = 10;

class AnsweringPrompts : public RegisterPrompts {
 public:
  int Show(std::string_view, std::string_view, PromptButtons) override { return kIdOk; }
};

std::string GiltId(int k) {
  char id[16];
  // Two farms share each running number, so a typed number fits two gilts.
  std::snprintf(id, sizeof id, "DK%03d%05d25", 100 + k % 2, k / 2);
  return id;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutHeader(std::vector<uint8_t>& b, int32_t base, int32_t added) {
  b.resize(12);
  StoreLe32(b.data(), base);
  StoreLe32(b.data() + 4, added);
  StoreLe32(b.data() + 8, 1);
}

struct Herd {
  fs::path root;
  bench::SilentPrompts prompts;
  AnsweringPrompts answers;
  std::unique_ptr<DataFileSet> set;
  std::unique_ptr<GiltFile> gilts;
  std::unique_ptr<HoldFile> hold;
};

Herd& TheHerd() {
  static std::unique_ptr<Herd> herd;
  if (herd) return *herd;
  herd = std::make_unique<Herd>();
  herd->root = fs::temp_directory_path() / ("registers-bench-" + std::to_string(::getpid()));
  fs::remove_all(herd->root);
  sampleherd::SampleHerdOptions options;
  options.root = herd->root;
  options.gilts = 1;
  auto written = sampleherd::WriteSampleHerd(options);
  if (!written.ok()) {
    std::fprintf(stderr, "cannot write the sample herd: %s\n", written.status().ToString().c_str());
    std::exit(2);
  }
  const int16_t today = static_cast<int16_t>(TodayDayNumber());
  std::vector<uint8_t> polte;
  PutHeader(polte, kGilts, 0);
  for (int k = 0; k < kGilts; ++k) {
    GiltRecord g;
    g.set_dyr_id(GiltId(k));
    g.set_breed("LY");
    g.set_birth_day(static_cast<int16_t>(today - 60 - k % 50));
    g.set_order(kGiltNoOrder);
    auto bytes = g.bytes();
    bytes[gilt_layout::kTestPermission] = 1;
    polte.insert(polte.end(), bytes.begin(), bytes.end());
  }
  WriteFile(written->data_folder / "Polte.dat", polte);

  std::vector<uint8_t> hold;
  PutHeader(hold, 1, kBatches + 1);
  hold.resize(12 + 14 + 4, 0);
  std::snprintf(reinterpret_cast<char*>(&hold[12]), 14, "DK1000000125");
  StoreLe32(&hold[26], 2);
  for (int b = 0; b <= kBatches; ++b) {
    BatchRecord r;
    r.set_state(b == kBatches ? kBatchOpen : kBatchClosed);
    r.set_breed("LY");
    r.set_batch_id(100000000 + b);
    // Closed batches hold gilts of the upper half and animals of elsewhere.
    const int animals = b == kBatches ? 0 : kAnimalsPerBatch;
    for (int i = 0; i < animals; ++i) {
      const int k = kGilts / 2 + (b * kAnimalsPerBatch + i) % (kGilts / 2);
      r.set_animal(i, {i % 2 == 0 ? GiltId(k) : "SE" + GiltId(k), 30, today, today});
    }
    r.set_animal_count(animals);
    hold.insert(hold.end(), r.bytes().begin(), r.bytes().end());
  }
  WriteFile(written->data_folder / "Hold.dat", hold);

  herd->set = std::make_unique<DataFileSet>(DeviceRoot{herd->root}, PosixFileSystem(), herd->prompts);
  if (!herd->set->OpenDataFiles()) {
    std::fprintf(stderr, "cannot open the herd\n");
    std::exit(2);
  }
  herd->gilts = std::make_unique<GiltFile>(*herd->set);
  herd->hold = std::make_unique<HoldFile>(*herd->set);
  return *herd;
}

// The screen opening: the batch list and the duplicate index, one pass.
void BM_TestBatchScreenOpening(benchmark::State& state) {
  Herd& herd = TheHerd();
  TestBatchModel model(*herd.gilts, *herd.hold, herd.answers, [](const std::vector<int>&) { return 0; });
  for (auto _ : state) {
    if (!model.Load().ok()) std::abort();
    benchmark::DoNotOptimize(model.rows().size());
  }
}
BENCHMARK(BM_TestBatchScreenOpening)->Unit(benchmark::kMillisecond);

// A typed running number fitting two gilts on two farms: every gilt read,
// both candidates checked for duplicates, the pick list offered.
void BM_RunningNumberLookup(benchmark::State& state) {
  Herd& herd = TheHerd();
  int offered = 0;
  TestBatchModel model(*herd.gilts, *herd.hold, herd.answers, [&](const std::vector<int>& gilts) {
    offered = static_cast<int>(gilts.size());
    return 0;
  });
  if (!model.Load().ok()) std::abort();
  const int open_row = static_cast<int>(model.rows().size()) - 1;
  int number = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!*model.Open(open_row)) std::abort();  // back to the stored, empty batch
    number = (number + 37) % (kGilts / 4);
    const std::string typed = std::to_string(number);
    state.ResumeTiming();
    if (!*model.TypeAnimalId(0, typed)) std::abort();
  }
  if (offered != 2) std::abort();
}
BENCHMARK(BM_RunningNumberLookup)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
