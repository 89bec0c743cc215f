/*
 * Reads and writes forb.dat relative to the current directory in binary mode. The read takes up to
 * 256 bytes and trims the string to what was actually read; the write truncates the file and
 * stores the name without a terminator.
 */
#include "transfer/forb_dat.h"

#include <fstream>
#include <iterator>

namespace veltrano::transfer {

namespace {
constexpr char kFile[] = "forb.dat";
constexpr size_t kMaxEntryName = 256;
}  // namespace

std::string ReadRememberedEntry() {
  std::ifstream in(kFile, std::ios::binary);
  if (!in) return {};
  std::string name(kMaxEntryName, '\0');
  in.read(name.data(), static_cast<std::streamsize>(name.size()));
  name.resize(static_cast<size_t>(in.gcount()));
  return name;
}

void WriteRememberedEntry(const std::string& name) {
  std::ofstream out(kFile, std::ios::binary | std::ios::trunc);
  if (out) out.write(name.data(), static_cast<std::streamsize>(name.size()));
}

}  // namespace veltrano::transfer
