/*
 * Reads a text file line by line in binary mode, dropping one carriage return at the end of each
 * line. A missing file is kept apart from an unreadable one, and with a limit set, reading stops
 * after the first overlong line, which is kept cut to the limit.
 */
#include "settlement/text_file.h"

#include <fstream>

namespace veltrano::settlement {

Result<TextLines> ReadTextLines(const std::filesystem::path& path, size_t max_chars) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::error_code ec;
    // If the existence check itself fails, ec is set and exists returns false, so that case also
    // reports NotFound.
    if (!std::filesystem::exists(path, ec)) return Status::NotFound("no file " + path.string());
    return Status::IoError("cannot read " + path.string());
  }
  TextLines result;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (max_chars > 0 && line.size() > max_chars) {
      line.resize(max_chars);
      result.lines.push_back(line);
      result.cut = true;
      break;
    }
    result.lines.push_back(line);
  }
  // Reaching end of file sets eof and fail but not bad, so only a real read error lands here.
  if (in.bad()) return Status::IoError("cannot read " + path.string());
  return result;
}

}  // namespace veltrano::settlement
