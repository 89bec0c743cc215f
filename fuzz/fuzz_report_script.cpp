// VeltFTP's report-script interpreter with its letterhead pictures, run the
// way PDFRapport runs it: the script through TFormPrintToPDF to a PDF file,
// every picture through the converter program in a child process. Whatever
// the script and the picture hold, the report either writes a whole PDF or
// stops with a report error and writes none, leaves no temporary file, and
// keeps to its limits; a picture that cannot be read never stops it.
//
// The report keeps to its limits whatever it draws: the time (looked at
// while a page is painted too, and handed to the converter), the pictures it
// holds (the pixels the converter hands back), and so the memory.
//
// Input: one byte whose low two bits choose the picture's kind (bmp, ico,
// wmf, emf) and whose upper six bits n repeat the letterhead (1 + 8n Header
// lines, all on the first page), a little-endian 16-bit length and that many
// bytes of picture, then the script. The script runs after the Header lines
// that name the picture. An enhanced metafile's bytes that start as a PNG
// or JPEG picture are carried by a metafile's bitmap record, and bytes that
// start with "]]>" are the text of a metafile's text record (Latin-1), so
// that mutations reach what the metafile library passes on undecoded.
#include <sys/resource.h>

#include <QGuiApplication>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "fuzz/fuzz_support.h"
#include "transfer/message_host.h"
#include "transfer/metafile_converter.h"
#include "transfer/print_pdf_form.h"
#include "transfer/program_folder.h"
#include "transfer/report_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace veltrano;

class QuietBoxes : public transfer::MessageHost {
 public:
  int Show(const std::string&, const std::string&, int flags) override { return transfer::FirstButton(flags); }
};

constexpr std::chrono::seconds kReportTime(20);

// Small limits keep each run short; going past one is a report error like
// any other.
transfer::ReportLimits FuzzLimits() {
  transfer::ReportLimits limits;
  limits.time = kReportTime;
  limits.pages = 20;
  limits.items = 5'000;
  limits.text_chars = 200'000;
  limits.table_cells = 5'000;
  limits.fonts = 20;
  return limits;
}

// The report's time, and the one conversion or picture draw that may have
// started just before it ran out, with room for a loaded machine.
constexpr auto kLongestReport = kReportTime + transfer::MetafileLimits().time + std::chrono::seconds(20);
// What a process running reports may reach: the pictures' budgets and the
// sanitizer's own memory, far below what unbounded pictures took.
constexpr long kMostMemoryKb = 1536 * 1024;

long PeakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The pictures of a written document against the limits: each picture held
// once, as pixels of at most a picture's size.
void CheckPictures(const transfer::PrintDocument& document, const transfer::ReportLimits& limits) {
  std::set<const transfer::ReportPicture*> held;
  uint64_t held_bytes = 0;
  for (const transfer::Page& page : document.pages) {
    for (const transfer::PageItem& item : page.items) {
      if (item.kind != transfer::ItemKind::kPicture) continue;
      fuzz::Check(item.picture->bytes() <= transfer::kMaxPictureBytes, "a picture is larger than a picture may be");
      if (held.insert(item.picture.get()).second) held_bytes += item.picture->bytes();
    }
  }
  fuzz::Check(held_bytes <= limits.picture_bytes, "the report holds more pictures than it may");
}

// The picture file's bytes: an enhanced metafile's carried shapes wrapped
// in a metafile (see the input's description), anything else as it came.
QByteArray PictureFile(const std::string& kind, std::span<const uint8_t> bytes) {
  const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  if (kind != "emf") return raw;
  if (raw.startsWith("\x89PNG")) return transfer::BitmapCarryingEmf(raw, transfer::EmbeddedKind::kPng, 100, 100, 1);
  if (raw.startsWith("\xFF\xD8")) return transfer::BitmapCarryingEmf(raw, transfer::EmbeddedKind::kJpeg, 100, 100, 1);
  if (raw.startsWith("]]>")) return transfer::TextEmf(QString::fromLatin1(raw));
  return raw;
}

void SetUpOnce() {
  static bool done = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz_report_script";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
    static QuietBoxes boxes;
    transfer::SetMessageHost(&boxes);
    static const fs::path logs = fs::temp_directory_path() / ("fuzz_report_script." + std::to_string(getpid()));
    fs::create_directories(logs);
    transfer::SetProgramFolder(logs.string());
    transfer::SetMetafileConverterProgram(VELTFTP_METAFILE_CONVERTER);
    return true;
  }();
  (void)done;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  static const char* const kKinds[] = {"bmp", "ico", "wmf", "emf"};
  fuzz::FuzzInput input(data, size);
  const uint8_t choice = input.Byte();
  const char* kind = kKinds[choice % 4];
  const int letterheads = 1 + 8 * (choice >> 2);
  const size_t picture_size = input.Uint16();
  const auto picture = input.Bytes(picture_size);
  const std::string_view script = fuzz::AsText(input.Rest());

  const fs::path& folder = fuzz::FreshScratchFolder();
  const fs::path picture_file = folder / (std::string("logo.") + kind);
  transfer::WriteBytes(picture_file, PictureFile(kind, picture));
  const std::string header = "Header;Farm;Street 1;1234 Town;DK;" + picture_file.string() + ";Herd;CHR;Phone;\n";
  std::string text;
  for (int i = 0; i < letterheads; ++i) text += header;
  text += script;
  fuzz::WriteFile(folder / "rapport.txt", std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));

  const transfer::ReportLimits limits = FuzzLimits();
  const fs::path pdf = folder / "rapport.pdf";
  bool written = false;
  size_t pages = 0;
  const auto started = std::chrono::steady_clock::now();
  try {
    transfer::TFormPrintToPDF form(limits);
    form.PrintReport(1, (folder / "rapport.txt").string());
    pages = form.printer().Document().pages.size();
    CheckPictures(form.printer().Document(), limits);
    written = true;
  } catch (const transfer::ReportError&) {
  } catch (const transfer::PrintControlError&) {
  }
  fuzz::Check(std::chrono::steady_clock::now() - started <= kLongestReport, "the report ran past its time limit");
  fuzz::Check(PeakMemoryKb() <= kMostMemoryKb, "the report took more memory than its limits allow");
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    fuzz::Check(name == "rapport.txt" || name == "rapport.pdf" || name == picture_file.filename().string(),
                "the report left a file behind");
  }
  fuzz::Check(fs::exists(pdf) == written, written ? "the report wrote no PDF" : "a failed report wrote a PDF");
  if (!written) {
    fuzz::Check(!script.empty() || letterheads > 1, "a letterhead alone stopped the report");
    return 0;
  }
  fuzz::Check(pages <= limits.pages, "the report went past its page limit");
  const std::string bytes = ReadAll(pdf);
  fuzz::Check(bytes.rfind("%PDF-", 0) == 0 && bytes.find("%%EOF") != std::string::npos, "the PDF is not whole");
  fuzz::Check(Count(bytes, "/Type /Page\n") == std::max<size_t>(pages, 1), "the PDF's pages are not the report's");
  return 0;
}
