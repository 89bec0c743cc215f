// Text layout of the report's print control, the way a script's Paragraph
// and Table lines reach it: a 20,000-character paragraph, a 200,000-character
// one and a 12,000-character table cell in a narrow (1 cm) column. Layout
// must grow with the length of the text: the goal is that the long
// paragraph and the narrow cell each take at most 10 times the 20,000-
// character paragraph. Times are the layout thread's CPU time, best of
// nine. At the end the figures are set against that goal.
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <map>
#include <string>

#include "transfer/print_control.h"

namespace {

using veltrano::transfer::PrintControl;

std::map<std::string, double> g_seconds;

// A report's notes, `length` characters in all: farm words of varied
// length and, every third word, a sow number that does not repeat.
QString Words(int length) {
  static const char* const kWords[] = {"Alle", "soer", "i", "holdet", "er", "faret", "og", "de", "levende",
                                       "grise", "vejet", "ved", "faring,", "fravænning", "foderforbrug."};
  QString text;
  for (size_t i = 0; text.size() < length; ++i) {
    text += i % 3 == 2 ? QString::number(10000 + i) : QString::fromUtf8(kWords[(i * 7) % std::size(kWords)]);
    text += u' ';
  }
  text.truncate(length);
  return text;
}

// The CPU time of this thread: on a loaded machine the wall clock says more
// about the neighbours than about the layout.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Times `lay_out` (thread CPU time) on a fresh print control per iteration;
// the best time is kept under `name` for the summary.
template <typename LayOut>
void TimeLayout(benchmark::State& state, const std::string& name, LayOut lay_out) {
  double best = 1e9;
  for (auto _ : state) {
    PrintControl control;
    const double start = ThreadSeconds();
    lay_out(control);
    const double seconds = ThreadSeconds() - start;
    best = std::min(best, seconds);
    state.SetIterationTime(seconds);
    benchmark::DoNotOptimize(control.Document().pages.size());
  }
  g_seconds[name] = best;
  state.counters["chars"] = static_cast<double>(state.range(0));
  state.counters["ns_per_char"] = best * 1e9 / static_cast<double>(state.range(0));
}

void BM_Paragraph(benchmark::State& state) {
  const QString text = Words(static_cast<int>(state.range(0)));
  TimeLayout(state, "paragraph " + std::to_string(state.range(0)),
             [&](PrintControl& control) { control.SetParagraph(text); });
}
BENCHMARK(BM_Paragraph)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

void BM_NarrowCell(benchmark::State& state) {
  const QString cell = Words(static_cast<int>(state.range(0)));
  TimeLayout(state, "cell " + std::to_string(state.range(0)), [&](PrintControl& control) {
    control.AddTable(QStringLiteral("<567|<3000"), QStringLiteral("Note|So"), cell + QStringLiteral("|101"));
  });
}
BENCHMARK(BM_NarrowCell)->Arg(12000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double base = g_seconds["paragraph 20000"];
  if (base > 0) {
    for (const char* name : {"paragraph 200000", "cell 12000"}) {
      if (g_seconds.count(name) == 0) continue;
      const double ratio = g_seconds[name] / base;
      std::printf("%s: %.1f ms, x%.2f of the 20,000-character paragraph (%.1f ms); goal at most x10: %s\n", name,
                  g_seconds[name] * 1000, ratio, base * 1000, ratio <= 10 ? "met" : "NOT met");
    }
  }
  return 0;
}
