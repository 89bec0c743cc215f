// Carvex's merging of a service's reply into the result files: every line of
// the reply is written, however long and whatever it holds.
//
// Input: the reply's bytes.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/fuzz_support.h"
#include "settlement/reply_merge.h"

namespace {

// Reads in binary so CR bytes come back as written; a file that cannot be opened reads as an empty
// string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The reply's lines, each ended by CR LF, as MergeWithSeparators promises.
std::string LinesWithCrLf(std::string_view reply) {
  std::string lines;
  size_t start = 0;
  while (start < reply.size()) {
    // Each LF ends a line, and a last piece with no LF still becomes a line, so "a\r\nb" gives
    // "a\r\nb\r\n" and an empty reply gives "".
    size_t end = reply.find('\n', start);
    const bool ended = end != std::string_view::npos;
    if (!ended) end = reply.size();
    std::string_view line = reply.substr(start, end - start);
    // Only one CR right before the line's end is dropped: "a\r\r\n" keeps one CR and gives
    // "a\r\r\n".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.append(line).append("\r\n");
    start = end + (ended ? 1 : 0);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace veltrano;
  namespace settlement = veltrano::settlement;
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path& folder = fuzz::FreshScratchFolder();
  const std::filesystem::path reply_file = folder / "reply.txt";
  fuzz::WriteFile(reply_file, std::span<const uint8_t>(data, size));

  const std::filesystem::path merged = folder / "slg.tmp";
  fuzz::Check(settlement::MergeWithSeparators(reply_file, merged).ok(), "merge failed");
  // LinesWithCrLf makes no line for the nothing after a final LF, so that empty line is added
  // here: "a\n" is expected as "a\r\n\r\n<sep>\r\n\r\n", and an empty reply as
  // "\r\n<sep>\r\n\r\n".
  const bool extra_line = reply.empty() || reply.back() == '\n';
  const std::string expected = LinesWithCrLf(reply) + (extra_line ? "\r\n" : "") + "<sep>\r\n\r\n";
  fuzz::Check(ReadAll(merged) == expected, "the merged file does not hold the reply's lines");

  const std::filesystem::path site = folder / "slgsb.tmp";
  // The same flag is passed to both merges, so the second one runs with whatever state the first
  // left in it.
  bool header_pending = true;
  fuzz::Check(settlement::MergeByHeaderRule(reply_file, site, header_pending).ok(), "site merge failed");
  fuzz::Check(settlement::MergeByHeaderRule(reply_file, site, header_pending).ok(), "second site merge failed");
  // Only that a file was written is checked here, not what it holds.
  fuzz::Check(settlement::SizeOfFile(site) >= 0, "site merge wrote no file");
  (void)settlement::ReplyWords(reply_file);
  return 0;
}
