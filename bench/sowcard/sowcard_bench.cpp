// Opening a sow on the sow card, beside a plain read of that sow's event
// records: from a typed sow number, and from a read tag, to the card's
// content (her event lists, status, cycle-grid cells and statistics), and
// to the drawn card (the SowCardDialog window, offscreen, painted into an
// image after the sow is shown).
//
// Two herds, 1,000 and 5,000 sows, each with 30 desktop events per sow and
// 5,000 events appended on the handheld, written once per run by the sample
// herd generator; the figures must not grow with the number of sows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "handheld/resources/dialogs/sow_card_ids.h"
#include "handheld/shell/handover.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "handheld/sowcard/sow_card_model.h"
#include "handheld/sowcard/sow_navigation.h"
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
  SilentPrompts prompts;
  std::unique_ptr<DataFileSet> set;
  std::unique_ptr<SowCardModel> card;
  std::unique_ptr<SowCardDialog> window;  // the drawn card, opened without a sow
};

std::map<int, std::unique_ptr<Herd>>& Herds() {
  static std::map<int, std::unique_ptr<Herd>> herds;
  return herds;
}

Herd& HerdOf(int sows) {
  std::unique_ptr<Herd>& herd = Herds()[sows];
  if (herd) return *herd;
  herd = std::make_unique<Herd>();
  herd->root = fs::temp_directory_path() / ("sowcard-bench-" + std::to_string(::getpid()) + "-" + std::to_string(sows));
  fs::remove_all(herd->root);
  sampleherd::SampleHerdOptions options;
  options.root = herd->root;
  options.sows = sows;
  options.appended = sows / 10;
  options.events = sows * 30 + 5000;
  options.handheld_events = 5000;
  options.seed = 7;
  auto written = sampleherd::WriteSampleHerd(options);
  if (!written.ok()) {
    std::fprintf(stderr, "cannot write the sample herd: %s\n", written.status().ToString().c_str());
    std::exit(2);
  }
  herd->numbers = written->sow_numbers;
  herd->set = std::make_unique<DataFileSet>(DeviceRoot{herd->root}, PosixFileSystem(), herd->prompts);
  if (!herd->set->OpenDataFiles()) {
    std::fprintf(stderr, "cannot open the sample herd\n");
    std::exit(2);
  }
  herd->card = std::make_unique<SowCardModel>(*herd->set);
  return *herd;
}

// What the card does once it knows the sow: load her events, derive the
// cycle and lay out the overview page with its statistics.
void ShowSow(SowCardModel& card, int index) {
  card.set_sow_index(index);
  if (!card.LoadEvents(true).ok()) std::abort();
  card.RecomputeLastPosition();
  CycleGridLayout layout;
  if (!card.DeriveCycle(3, &layout).ok()) std::abort();
  StatisticsTexts statistics = FormatStatistics(card.cycle().statistics);
  benchmark::DoNotOptimize(layout);
  benchmark::DoNotOptimize(statistics);
}

void BM_SowNumberToCard(benchmark::State& state) {
  Herd& herd = HerdOf(static_cast<int>(state.range(0)));
  std::mt19937 pick(1);
  std::uniform_int_distribution<size_t> any(0, herd.numbers.size() - 1);
  for (auto _ : state) {
    const std::string typed = " " + herd.numbers[any(pick)] + " ";
    const std::string number = CleanSowNumber(typed);
    const int index = herd.set->sow_table().FindSowIndex(number);
    if (!herd.set->sow_table().SowFound()) std::abort();
    ShowSow(*herd.card, index);
  }
}

void BM_TagToCard(benchmark::State& state) {
  Herd& herd = HerdOf(static_cast<int>(state.range(0)));
  const SowTable& table = herd.set->sow_table();
  std::vector<int32_t> tags;
  for (int i = 0; i < table.size(); ++i) {
    if (table.at(i).transponder() != 0) tags.push_back(table.at(i).transponder());
  }
  std::mt19937 pick(2);
  std::uniform_int_distribution<size_t> any(0, tags.size() - 1);
  for (auto _ : state) {
    const int index = FindSowByTag(table, false, tags[any(pick)], {});
    if (index < 0) std::abort();
    ShowSow(*herd.card, index);
  }
}

// The reference: reading the sow's event records and nothing else.
void BM_PlainEventRead(benchmark::State& state) {
  Herd& herd = HerdOf(static_cast<int>(state.range(0)));
  EventFile events(*herd.set, DataFileId::kHaen);
  std::mt19937 pick(1);
  std::uniform_int_distribution<int> any(0, herd.set->sow_table().size() - 1);
  for (auto _ : state) {
    int count = 0;
    const int16_t animal = herd.set->sow_table().at(any(pick)).file_number();
    if (!events.ForEachOfAnimal(animal, [&](int64_t, const EventRecord&) { ++count; }).ok()) std::abort();
    benchmark::DoNotOptimize(count);
  }
}

// The window, opened as the main menu opens it (no sow yet).
SowCardDialog& WindowOf(Herd& herd) {
  if (!herd.window) {
    CardSowIndex = -1;
    CardOpenMode = 0;
    herd.window = std::make_unique<SowCardDialog>(*herd.set);
    herd.window->Create();
  }
  return *herd.window;
}

// Paints the whole card, its grids included, as the screen would show it.
void Draw(SowCardDialog& card) {
  static QImage image(card.size(), QImage::Format_RGB32);
  QPainter painter(&image);
  card.render(&painter);
  benchmark::DoNotOptimize(image.constBits());
}

void BM_SowNumberToDrawnCard(benchmark::State& state) {
  Herd& herd = HerdOf(static_cast<int>(state.range(0)));
  SowCardDialog& card = WindowOf(herd);
  std::mt19937 pick(1);
  std::uniform_int_distribution<size_t> any(0, herd.numbers.size() - 1);
  for (auto _ : state) {
    // What Enter in the sow-number field does.
    card.SetDlgItemText(sow_card_ids::kSowNumber, QString::fromStdString(herd.numbers[any(pick)]));
    card.CommitSowNumber();
    if (card.sow_index() < 0) std::abort();
    Draw(card);
  }
}

void BM_TagToDrawnCard(benchmark::State& state) {
  Herd& herd = HerdOf(static_cast<int>(state.range(0)));
  SowCardDialog& card = WindowOf(herd);
  const SowTable& table = herd.set->sow_table();
  std::vector<ReadTag> tags;
  for (int i = 0; i < table.size(); ++i) {
    if (table.at(i).transponder() == 0) continue;
    ReadTag tag;
    tag.number = table.at(i).transponder();
    tags.push_back(tag);
  }
  std::mt19937 pick(2);
  std::uniform_int_distribution<size_t> any(0, tags.size() - 1);
  for (auto _ : state) {
    // What WM_READER_TAG does once it has the reader's tag.
    card.OnTagRead(tags[any(pick)]);
    if (card.sow_index() < 0) std::abort();
    Draw(card);
  }
}

BENCHMARK(BM_SowNumberToCard)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagToCard)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainEventRead)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SowNumberToDrawnCard)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TagToDrawnCard)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [sows, herd] : Herds()) {
    herd->window.reset();
    fs::remove_all(herd->root);
  }
  return 0;
}
