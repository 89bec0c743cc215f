// Report scripts of 100 and 1,000 pages turned into PDF files, the way
// PDFRapport does it. Each run renders in a child process of its own (this
// program with --render SCRIPT), so its time and its peak resident memory
// (VmHWM) are its alone. Counters: pages, ms_per_page, peak_rss_mb, and
// rss_after_mb: what the process still holds once the form is freed and the
// heap handed back, as PDFRapport does after each report; at the end the
// 1,000-page figures are set against the 100-page ones.
#include <malloc.h>

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/process/process.h"
#include "testing/support/temp_dir.h"
#include "transfer/metafile_converter.h"
#include "transfer/print_pdf_form.h"

namespace {

namespace fs = std::filesystem;
using namespace veltrano;

struct Figures {
  double seconds = 0;
  double peak_mb = 0;
  double after_mb = 0;
};
std::map<int, Figures> g_figures;

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return 0;
}

// A farm report: a letterhead, then per page a title, a table of 30 sows,
// a paragraph of notes and a framed box.
void WriteScript(const fs::path& script, const fs::path& logo, int pages) {
  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(Qt::darkRed);
  image.save(QString::fromStdString(logo.string()), "BMP");
  std::ofstream out(script, std::ios::binary);
  out << "Header;Hedegaard Svin;Markvej 12;7100 Vejle;Danmark;" << logo.string() << ";Besaetning 4711;CHR 12345;Tlf 75;\n";
  out << "vsHeader;Faringsrapport||Side %d\nvsFooter;|Veltrano|\nTableBorder;5\n";
  for (int page = 0; page < pages; ++page) {
    out << "FontSize;14\nBold;1\nParagraph;Hold " << page + 1 << "\nBold;0\nFontSize;10\n";
    out << "AddTable;<1200|>1200|>1200|>1500|<4000;So|Levende|Doede|Vaegt|Bemaerkning;";
    for (int row = 0; row < 30; ++row) {
      if (row > 0) out << "\\n";
      out << page * 100 + row << "|" << 10 + row % 6 << "|" << row % 3 << "|" << 1.2 + row % 5 * 0.1 << "|ok";
    }
    out << ";;;;\n";
    out << "Paragraph;Alle soer i holdet er faret i perioden, og de levende grise er vejet ved faring.\n";
    out << "X1;1134\nY1;14500\nX2;10772\nY2;15200\nBrushStyle;1\nDraw;2\n";
    if (page + 1 < pages) out << "Action;4\n";
  }
}

int Render(const char* script) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "report_bench";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  // The letterhead is decoded by the server's converter program.
  transfer::SetMetafileConverterProgram(VELTFTP_METAFILE_CONVERTER);
  const auto start = std::chrono::steady_clock::now();
  try {
    transfer::TFormPrintToPDF form;
    form.PrintReport(1, script);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "report failed: %s\n", error.what());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::malloc_trim(0);
  std::printf("SECONDS %.6f\nPEAK_KB %ld\nAFTER_KB %ld\n", seconds, StatusKb("VmHWM:"), StatusKb("VmRSS:"));
  return 0;
}

void BM_ReportToPdf(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  testsupport::TempDir temp;
  const fs::path script = temp / "rapport.txt";
  WriteScript(script, temp / "logo.bmp", pages);
  Figures best{1e9, 0};
  for (auto _ : state) {
    process::StartOptions options;
    options.capture_stdout = true;
    options.environment.push_back({"VELTFTP_PROGRAM_FOLDER", temp.path().string()});
    auto child = process::ChildProcess::Start({fs::read_symlink("/proc/self/exe").string(), "--render", script.string()},
                                              options);
    if (!child.ok()) {
      state.SkipWithError(child.status().ToString().c_str());
      return;
    }
    Figures run;
    for (;;) {
      auto line = child->ReadStdoutLine(std::chrono::seconds(600));
      if (!line.ok()) break;
      if (line->rfind("SECONDS ", 0) == 0) run.seconds = std::atof(line->c_str() + 8);
      if (line->rfind("PEAK_KB ", 0) == 0) run.peak_mb = std::atof(line->c_str() + 8) / 1024;
      if (line->rfind("AFTER_KB ", 0) == 0) run.after_mb = std::atof(line->c_str() + 9) / 1024;
    }
    const process::WaitResult done = child->Wait(std::chrono::seconds(60));
    if (done.outcome != process::Outcome::kExited || done.exit_code != 0 || run.seconds <= 0) {
      state.SkipWithError("the report did not render");
      return;
    }
    state.SetIterationTime(run.seconds);
    best.seconds = std::min(best.seconds, run.seconds);
    best.peak_mb = std::max(best.peak_mb, run.peak_mb);
    best.after_mb = std::max(best.after_mb, run.after_mb);
  }
  g_figures[pages] = best;
  state.counters["pages"] = pages;
  state.counters["ms_per_page"] = best.seconds * 1000 / pages;
  state.counters["peak_rss_mb"] = best.peak_mb;
  state.counters["rss_after_mb"] = best.after_mb;
  state.counters["pdf_kb"] = static_cast<double>(fs::file_size(temp / "rapport.pdf")) / 1024;
}
BENCHMARK(BM_ReportToPdf)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--render") == 0) return Render(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_figures.count(100) != 0 && g_figures.count(1000) != 0) {
    const Figures& small = g_figures[100];
    const Figures& large = g_figures[1000];
    std::printf("1000 pages against 100: time x%.2f, peak memory x%.2f (%.1f MB at 1000 pages)\n",
                large.seconds / small.seconds, large.peak_mb / small.peak_mb, large.peak_mb);
  }
  return 0;
}
