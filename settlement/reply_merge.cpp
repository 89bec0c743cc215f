#include "settlement/reply_merge.h"

#include <fstream>
#include <sstream>

namespace veltrano::settlement {
namespace {

namespace fs = std::filesystem;

// Reads text lines (CR before LF dropped) and remembers whether the last one
// had a line end.
class LineSource {
 public:
  explicit LineSource(const fs::path& path) : in_(path, std::ios::binary) {}
  bool is_open() const { return in_.is_open(); }
  bool Next(std::string& line) {
    if (!std::getline(in_, line)) return false;
    ended_with_newline_ = !in_.eof();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  bool ended_with_newline() const { return ended_with_newline_; }
  bool failed() const { return in_.bad(); }

 private:
  std::ifstream in_;
  bool ended_with_newline_ = false;
};

Status OpenBoth(const fs::path& reply, const fs::path& built, LineSource& in, std::ofstream& out) {
  if (!in.is_open()) return Status::IoError("cannot read " + reply.string());
  out.open(built, std::ios::binary | std::ios::app);
  if (!out) return Status::IoError("cannot write " + built.string());
  return Status::Ok();
}

Status Finish(const fs::path& reply, const fs::path& built, const LineSource& in, std::ofstream& out) {
  out.close();
  if (in.failed()) return Status::IoError("cannot read " + reply.string());
  if (!out) return Status::IoError("cannot write " + built.string());
  return Status::Ok();
}

}  // namespace

int64_t SizeOfFile(const fs::path& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(size);
}

Status MergeWithSeparators(const fs::path& reply, const fs::path& built) {
  LineSource in(reply);
  std::ofstream out;
  if (Status s = OpenBoth(reply, built, in, out); !s.ok()) return s;
  std::string line;
  bool any = false;
  while (out && in.Next(line)) {
    out << line << "\r\n";
    any = true;
  }
  if (!any || in.ended_with_newline()) out << "\r\n";
  out << "<sep>\r\n\r\n";
  return Finish(reply, built, in, out);
}

Status MergeByHeaderRule(const fs::path& reply, const fs::path& built, bool& header_pending) {
  LineSource in(reply);
  std::ofstream out;
  if (Status s = OpenBoth(reply, built, in, out); !s.ok()) return s;
  std::string line;
  bool first = true;
  bool any = false;
  while (out && in.Next(line)) {
    any = true;
    if (!first) {
      out << line << "\r\n";
      continue;
    }
    first = false;
    const std::string_view header_end = kSiteHeaderEnd;
    // The column name is followed by the quote that opens the first record.
    size_t at = line.find(std::string(header_end) + "\"");
    std::string head = at == std::string::npos ? line : line.substr(0, at + header_end.size());
    if (header_pending) {
      out << head << "\r\n";
      header_pending = false;
    }
    if (at != std::string::npos) out << line.substr(at + header_end.size()) << "\r\n";
  }
  if (!any || in.ended_with_newline()) out << "\r\n";
  return Finish(reply, built, in, out);
}

std::string ReplyWords(const fs::path& reply) {
  std::ifstream in(reply, std::ios::binary);
  std::string words;
  std::string word;
  while (in >> word) words += word + " ";
  return words;
}

}  // namespace veltrano::settlement
