// make-sampleherd: writes a sample data-file set onto a handheld device root.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "handheld/datastore/day_number.h"
#include "testing/sampleherd/sample_herd.h"

namespace {

// Printed for --help and after every command-line error.
constexpr const char kUsage[] =
    "Usage: make-sampleherd --root DIR [options]\n"
    "Writes a consistent handheld data-file set made from a seed into the data\n"
    "location of the device root DIR (DIR/My Documents, or with --network\n"
    "DIR/Program Files/Trugo): Soer.dat, Haen.dat, Behand.dat, Ungdyr.dat,\n"
    "UBehand.dat, Polte.dat, Bestil.dat, Hold.dat, PHaen.dat, Trans.dat,\n"
    "Besog.dat, StiData.dat, SoData.dat, Herdwise.dat, koder.txt and\n"
    "journal.txt. Each sow's events follow her cycle in date order and her\n"
    "status follows from them; the dates lead up to today.\n"
    "Existing files of those names are replaced.\n"
    "\n"
    "Options:\n"
    "  --root DIR        device root (required)\n"
    "  --sows N          sows, appended ones included (default 200, at most 32000)\n"
    "  --appended N      sows appended on the handheld (default 20)\n"
    "  --events N        sow events (default 2000; 5% appended on the handheld)\n"
    "  --gilts N         gilts; 0 leaves out the gilt files (default 30)\n"
    "  --pens N          DM5020 pens; 0 leaves out the pen files (default 24)\n"
    "  --no-stations     leave out Trans.dat and Besog.dat\n"
    "  --gilt-stations   add PTrans.dat, PBesog.dat and PBehand.dat for the gilts\n"
    "  --young-stock N   young-stock registrations (default 12)\n"
    "  --seed S          random seed (default 1)\n"
    "  --generation G    generation of every file (default 1)\n"
    "  --today D         day number the dates lead up to (default today)\n"
    "  --network         use the network data location\n"
    "  --help            show this text\n"
    "\n"
    "Exit codes: 0 written; 1 bad command line; 2 the files could not be written.\n";

// Accepts only a whole decimal number within [low, high]. end != text rejects empty text, and *end
// rejects trailing characters such as "12x"; strtol itself skips leading spaces and takes a sign.
bool ParseInt(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
  veltrano::sampleherd::SampleHerdOptions options;
  // Set before parsing so that --today can override it.
  options.today = static_cast<int16_t>(veltrano::trugo::TodayDayNumber());
  bool have_root = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Flags that take no value are matched before the value check below.
    if (arg == "--network") {
      options.network = true;
      continue;
    }
    if (arg == "--no-stations") {
      options.stations = false;
      continue;
    }
    if (arg == "--gilt-stations") {
      options.gilt_stations = true;
      continue;
    }
    // Every other argument takes the next one as its value. An unknown option as the last argument
    // is therefore reported as needing a value, not as unknown.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "make-sampleherd: %s needs a value\n%s", arg.c_str(), kUsage);
      return 1;
    }
    // The value is taken before the option name is checked, so an unknown option also swallows the
    // argument after it.
    const char* value = argv[++i];
    long n = 0;
    bool ok = true;
    if (arg == "--root") {
      options.root = value;
      have_root = true;
    } else if (arg == "--sows") {
      // The comma operator assigns the option even when parsing fails; the failure then returns 1
      // below before anything is written.
      ok = ParseInt(value, 0, 32000, n), options.sows = static_cast<int>(n);
    } else if (arg == "--appended") {
      ok = ParseInt(value, 0, 32000, n), options.appended = static_cast<int>(n);
    } else if (arg == "--events") {
      ok = ParseInt(value, 0, 100000000, n), options.events = static_cast<int>(n);
    } else if (arg == "--gilts") {
      ok = ParseInt(value, 0, 32000, n), options.gilts = static_cast<int>(n);
    } else if (arg == "--pens") {
      ok = ParseInt(value, 0, 32000, n), options.pens = static_cast<int>(n);
    } else if (arg == "--young-stock") {
      ok = ParseInt(value, 0, 32000, n), options.young_stock = static_cast<int>(n);
    } else if (arg == "--seed") {
      // The accepted range is that of uint32_t, so the cast keeps the parsed value.
      ok = ParseInt(value, 0, 4294967295L, n), options.seed = static_cast<uint32_t>(n);
    } else if (arg == "--generation") {
      ok = ParseInt(value, -2147483647L, 2147483647L, n), options.generation = static_cast<int32_t>(n);
    } else if (arg == "--today") {
      // The range 1000..32767 fits int16_t, so the cast keeps the value.
      ok = ParseInt(value, 1000, 32767, n), options.today = static_cast<int16_t>(n);
    } else {
      std::fprintf(stderr, "make-sampleherd: unknown option %s\n%s", arg.c_str(), kUsage);
      return 1;
    }
    if (!ok) {
      std::fprintf(stderr, "make-sampleherd: bad value for %s: %s\n", arg.c_str(), value);
      return 1;
    }
  }
  // --root may come anywhere, so it is checked only after every argument has been read.
  if (!have_root) {
    std::fprintf(stderr, "make-sampleherd: --root is required\n%s", kUsage);
    return 1;
  }
  auto written = veltrano::sampleherd::WriteSampleHerd(options);
  if (!written.ok()) {
    std::fprintf(stderr, "make-sampleherd: %s\n", written.status().ToString().c_str());
    // An invalid-argument status from the writer counts as a bad command line (exit 1); any other
    // failure gives exit 2.
    return written.status().kind() == veltrano::StatusKind::kInvalidArgument ? 1 : 2;
  }
  // Reports the count of files actually written and the data folder they went to.
  std::printf("%zu files written to %s\n", written->files.size(), written->data_folder.c_str());
  return 0;
}
