// Opening the data-file set of a large herd, beside a plain sequential read
// of the bytes the opening reads; sow-number lookups in the table; and one
// registration (an event appended to "Haen.dat") with its flushes to the
// device, beside the same without them. Goal for the registration: under
// 20 ms each.
//
// The herd: 20,000 sows of which 2,000 were appended on the handheld,
// 500,000 sow events and the side files, written once per run by the sample
// herd generator into a temporary device root.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/event_file.h"
#include "handheld/datastore/forwarding_file_system.h"
#include "bench/silent_prompts.h"
#include "testing/sampleherd/sample_herd.h"

namespace {

namespace fs = std::filesystem;
using namespace veltrano;
using namespace veltrano::trugo;
using veltrano::bench::SilentPrompts;

struct Herd {
  fs::path root;
  std::vector<std::string> numbers;
  uint64_t sow_file_bytes = 0;
};

const Herd& TheHerd() {
  static const Herd herd = [] {
    Herd h;
    h.root = fs::temp_directory_path() / ("datastore-bench-" + std::to_string(::getpid()));
    fs::remove_all(h.root);
    sampleherd::SampleHerdOptions options;
    options.root = h.root;
    options.sows = 20000;
    options.appended = 2000;
    options.events = 500000;
    options.gilts = 2000;
    options.pens = 200;
    options.young_stock = 500;
    options.seed = 42;
    auto written = sampleherd::WriteSampleHerd(options);
    if (!written.ok()) {
      std::fprintf(stderr, "cannot write the sample herd: %s\n", written.status().ToString().c_str());
      std::exit(2);
    }
    h.numbers = written->sow_numbers;
    h.sow_file_bytes = fs::file_size(written->data_folder / "Soer.dat");
    return h;
  }();
  return herd;
}

void ReportPeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  const double sow_mb = static_cast<double>(TheHerd().sow_file_bytes) / (1024.0 * 1024.0);
  state.counters["peak_rss_MB"] = peak_mb;
  state.counters["limit_MB"] = 2 * sow_mb + 16;
}

void BM_OpenDataFiles(benchmark::State& state) {
  const Herd& herd = TheHerd();
  SilentPrompts prompts;
  DataFileSet set(DeviceRoot{herd.root}, PosixFileSystem(), prompts);
  for (auto _ : state) {
    if (!set.OpenDataFiles()) state.SkipWithError("OpenDataFiles failed");
    benchmark::DoNotOptimize(set.sow_table().size());
    state.PauseTiming();
    set.CloseDataFiles();
    state.ResumeTiming();
  }
  ReportPeakMemory(state);
}

// The bytes the opening reads, read plainly: the whole sow file, event files
// (whose desktop part the opening checks for order), settings file and text
// lists, and the header of every other file of the set.
void BM_PlainSequentialRead(benchmark::State& state) {
  const Herd& herd = TheHerd();
  const fs::path folder = herd.root / "My Documents";
  std::vector<std::pair<fs::path, bool>> files;  // path, whole
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const bool whole = name == "Soer.dat" || name == "Haen.dat" || name == "PHaen.dat" || name == "Herdwise.dat" ||
                       name.ends_with(".txt");
    files.emplace_back(entry.path(), whole);
  }
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    uint64_t total = 0;
    for (const auto& [path, whole] : files) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      ssize_t n = 0;
      do {
        n = ::read(fd, buffer.data(), whole ? buffer.size() : 12);
        total += n > 0 ? static_cast<uint64_t>(n) : 0;
      } while (whole && n > 0);
      ::close(fd);
    }
    benchmark::DoNotOptimize(total);
  }
  ReportPeakMemory(state);
}

void BM_FindSowIndex100k(benchmark::State& state) {
  const Herd& herd = TheHerd();
  SilentPrompts prompts;
  DataFileSet set(DeviceRoot{herd.root}, PosixFileSystem(), prompts);
  if (!set.OpenDataFiles()) {
    state.SkipWithError("OpenDataFiles failed");
    return;
  }
  std::mt19937 rng(5);
  std::vector<std::string> queries;
  for (int i = 0; i < 100000; ++i) {
    // Mostly existing sows, some numbers that are not in the herd.
    queries.push_back(i % 10 == 0 ? std::to_string(1000000 + i) : herd.numbers[rng() % herd.numbers.size()]);
  }
  SowTable& table = set.sow_table();
  for (auto _ : state) {
    int found = 0;
    for (const std::string& q : queries) {
      benchmark::DoNotOptimize(table.FindSowIndex(q));
      found += table.SowFound();
    }
    if (found != 90000) state.SkipWithError("lookups found the wrong sows");
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}

// The real file system with every flush left out: what a registration costs
// without putting it on the device.
class NoFlushFileSystem : public veltrano::trugo::testing::ForwardingFileSystem {
 protected:
  std::unique_ptr<RandomAccessFile> Wrap(const fs::path&, std::unique_ptr<RandomAccessFile> file) override {
    return std::make_unique<NoFlushFile>(std::move(file));
  }

 private:
  class NoFlushFile : public veltrano::trugo::testing::ForwardingFile {
   public:
    using ForwardingFile::ForwardingFile;
    Status Flush() override { return Status::Ok(); }
  };
};

// One mating registered for a sow through the event file, as the sow card
// and the work lists append it.
void Registration(benchmark::State& state, FileSystem& file_system) {
  const Herd& herd = TheHerd();
  SilentPrompts prompts;
  DataFileSet set(DeviceRoot{herd.root}, file_system, prompts);
  if (!set.OpenDataFiles()) {
    state.SkipWithError("OpenDataFiles failed");
    return;
  }
  EventFile events(set, DataFileId::kHaen);
  EventRecord mating;
  mating.set_animal(1);
  mating.set_kind_flags(2);
  mating.set_day(16000);
  for (auto _ : state) {
    if (!events.Append(mating).ok()) state.SkipWithError("the append failed");
  }
  state.counters["goal_ms"] = 20;
}

void BM_RegistrationFlushed(benchmark::State& state) { Registration(state, PosixFileSystem()); }

void BM_RegistrationNotFlushed(benchmark::State& state) {
  NoFlushFileSystem no_flush;
  Registration(state, no_flush);
}

BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDataFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindSowIndex100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistrationFlushed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistrationNotFlushed)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TheHerd();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(TheHerd().root);
  return 0;
}
