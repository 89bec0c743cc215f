// The handheld's grid on a large list beside Qt's own QTableWidget doing the
// same work in the same run: fill 10 columns of N rows (ours through
// SetCellFromItem with drawing off), sort by a column ascending and then
// descending, scroll the last row into view, and paint the visible area once.
// N is 5,000 (a large herd's sow list) and 50,000, to show that no step grows
// faster than the rows.
//
// Each benchmark times one step; what the step needs (a filled, or filled
// and sorted, table) is built untimed before it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QTableWidget>

#include "handheld/grid/GridCtrl.h"

namespace {

using namespace veltrano::trugo::grid;

constexpr int kColumns = 10;
// A client area of 240 x 200 pixels, the handheld's list size.
constexpr int kWidth = 240 + 2 * kGridEdge;
constexpr int kHeight = 200 + 2 * kGridEdge;

// Cell texts as a sow list holds them: sow numbers, dates, codes, counts.
const std::vector<std::string>& Texts(int rows) {
  static std::vector<std::string> cache;
  static int cachedRows = 0;
  if (cachedRows == rows) return cache;
  std::mt19937 random(7);
  cache.clear();
  cache.reserve(static_cast<size_t>(rows) * kColumns);
  auto number = [&](int low, int high) {
    return std::to_string(std::uniform_int_distribution<int>(low, high)(random));
  };
  for (int r = 0; r < rows; ++r) {
    cache.push_back(number(1, 99999));                             // sow number
    cache.push_back(number(10, 28) + "0" + number(1, 9) + "25");   // DDMMYY
    cache.push_back(number(1, 12));                                // parity
    cache.push_back(std::string("Stald ") + number(1, 40));        // pen
    cache.push_back(number(0, 18));                                // piglets
    cache.push_back(r % 7 == 0 ? std::string() : number(1, 300));  // days
    cache.push_back(std::string(1 + r % 5, static_cast<char>('A' + r % 26)));
    cache.push_back(number(100, 999) + "," + number(0, 9));        // kg
    cache.push_back(r % 3 == 0 ? "Ja" : "Nej");
    cache.push_back("\xC6" "ble " + number(1, 99));                // a Danish letter
  }
  cachedRows = rows;
  return cache;
}

std::unique_ptr<CGridCtrl> FilledGrid(int rows) {
  auto grid = std::make_unique<CGridCtrl>();
  grid->resize(kWidth, kHeight);
  grid->show();
  const std::vector<std::string>& texts = Texts(rows);
  grid->SetRedraw(false, false);
  grid->SetDefaultCellMargin(0);
  grid->SetRowCount(rows + 1);
  grid->SetColumnCount(kColumns);
  grid->SetFixedRowCount(1);
  GridItem item;
  item.mask = mask::kText | mask::kState | mask::kBackColour;
  item.state = state::kReadOnly;
  item.backColour = 0xFFFFFF;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      item.row = r + 1;
      item.col = c;
      item.text = texts[static_cast<size_t>(r) * kColumns + c];
      grid->SetCellFromItem(&item);
    }
  }
  grid->SetRedraw(true, true);
  return grid;
}

std::unique_ptr<QTableWidget> FilledTable(int rows) {
  auto table = std::make_unique<QTableWidget>();
  table->resize(kWidth, kHeight);
  table->show();
  const std::vector<std::string>& texts = Texts(rows);
  table->setUpdatesEnabled(false);
  table->setRowCount(rows);
  table->setColumnCount(kColumns);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const std::string& text = texts[static_cast<size_t>(r) * kColumns + c];
      auto* item = new QTableWidgetItem(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      item->setBackground(Qt::white);
      table->setItem(r, c, item);
    }
  }
  table->setUpdatesEnabled(true);
  return table;
}

void Paint(QWidget* widget) {
  QImage image(widget->size(), QImage::Format_RGB32);
  widget->render(&image);
  benchmark::DoNotOptimize(image.constBits());
}

// Makes a fresh table with `make` for every iteration (timed only when
// `timeMake`), runs `step` on it, and throws it away untimed.
template <class Make, class Step>
void OnFreshTable(benchmark::State& state, bool timeMake, Make make, Step step) {
  const int rows = static_cast<int>(state.range(0));
  Texts(rows);
  for (auto _ : state) {
    if (!timeMake) state.PauseTiming();
    auto table = make(rows);
    if (!timeMake) state.ResumeTiming();
    step(*table);
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
  }
}

// --- our grid ---

void BM_GridFill(benchmark::State& state) {
  OnFreshTable(state, true, FilledGrid, [](CGridCtrl& grid) { benchmark::DoNotOptimize(grid.GetRowCount()); });
}

void BM_GridSort(benchmark::State& state) {
  OnFreshTable(state, false, FilledGrid, [](CGridCtrl& grid) {
    grid.SortRowsByColumn(0, true);
    grid.SortRowsByColumn(0, false);
  });
}

void BM_GridScrollToLast(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto grid = FilledGrid(rows);
  for (auto _ : state) {
    state.PauseTiming();
    grid->SetScrollPosition(kVertBar, 0);
    state.ResumeTiming();
    grid->EnsureVisible(rows, 0);
  }
  if (grid->GetVisibleCellRange().maxRow != rows) state.SkipWithError("last row not in view");
}

void BM_GridPaint(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto grid = FilledGrid(rows);
  grid->EnsureVisible(rows, 0);
  for (auto _ : state) Paint(grid.get());
}

// --- QTableWidget ---

void BM_TableFill(benchmark::State& state) {
  OnFreshTable(state, true, FilledTable, [](QTableWidget& table) { benchmark::DoNotOptimize(table.rowCount()); });
}

void BM_TableSort(benchmark::State& state) {
  OnFreshTable(state, false, FilledTable, [](QTableWidget& table) {
    table.sortItems(0, Qt::AscendingOrder);
    table.sortItems(0, Qt::DescendingOrder);
  });
}

void BM_TableScrollToLast(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto table = FilledTable(rows);
  for (auto _ : state) {
    state.PauseTiming();
    table->scrollToTop();
    QApplication::processEvents();
    state.ResumeTiming();
    table->scrollToItem(table->item(rows - 1, 0));
  }
}

void BM_TablePaint(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto table = FilledTable(rows);
  table->scrollToItem(table->item(rows - 1, 0));
  QApplication::processEvents();
  for (auto _ : state) Paint(table.get());
}

constexpr benchmark::TimeUnit kUnit = benchmark::kMillisecond;

BENCHMARK(BM_GridFill)->Arg(5000)->Arg(50000)->Unit(kUnit);
BENCHMARK(BM_TableFill)->Arg(5000)->Arg(50000)->Unit(kUnit);
BENCHMARK(BM_GridSort)->Arg(5000)->Arg(50000)->Unit(kUnit);
BENCHMARK(BM_TableSort)->Arg(5000)->Arg(50000)->Unit(kUnit);
BENCHMARK(BM_GridScrollToLast)->Arg(5000)->Arg(50000)->Unit(kUnit);
BENCHMARK(BM_TableScrollToLast)->Arg(5000)->Arg(50000)->Unit(kUnit);
BENCHMARK(BM_GridPaint)->Arg(5000)->Arg(50000)->Unit(kUnit);
BENCHMARK(BM_TablePaint)->Arg(5000)->Arg(50000)->Unit(kUnit);

}  // namespace

int main(int argc, char** argv) {
  // No display is needed: the widgets draw into images.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
