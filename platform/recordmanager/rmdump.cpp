// rmdump: shows a record-manager file's specification and records in
// hexadecimal (see --help).
#include <array>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/recordmanager/file_spec.h"
#include "platform/recordmanager/hex_dump.h"
#include "platform/recordmanager/record_manager.h"

namespace {

namespace rm = veltrano::recordmanager;

constexpr char kUsage[] =
    "Usage: rmdump FILE...\n"
    "\n"
    "Shows each record-manager file (such as \"ottla.reg\" or \"terminal.reg\"):\n"
    "its file specification as Stat returns it, then every record in the order\n"
    "it was inserted, all in hexadecimal. The files are opened read-only.\n"
    "\n"
    "Exit codes:\n"
    "  0  every file was shown\n"
    "  1  a file could not be opened or read (the record manager's status is shown)\n"
    "  2  the command line was not understood\n";

// Largest record the dump reads.
constexpr uint32_t kRecordBuffer = 65535;

// Dumps one file and returns whether it was read to the end. The path must fit the 255-byte name
// field with at least one NUL after it. The file is opened read-only, Stat's specification is
// printed, then the records are stepped first to last. After a successful open, the file is closed
// whatever happens next.
bool DumpFile(rm::RecordManager& manager, const std::string& path) {
  std::array<uint8_t, rm::kPositionBlockSize> block{};
  std::vector<char> key(path.begin(), path.end());
  key.resize(255, '\0');
  if (path.size() >= key.size()) {
    std::cerr << "rmdump: " << path << ": path too long\n";
    return false;
  }
  uint32_t length = 0;
  int16_t status = manager.Call(rm::kOpOpen, block.data(), nullptr, &length, key.data(), 255, rm::kModeReadOnly);
  if (status != rm::kStatusOk) {
    std::cerr << "rmdump: " << path << ": open failed with status " << status << "\n";
    return false;
  }
  std::cout << "file " << path << "\n";
  std::array<uint8_t, rm::kFileSpecSize> spec{};
  std::array<char, rm::kExtensionNameSize> extension{};
  length = rm::kFileSpecSize;
  status = manager.Call(rm::kOpStat, block.data(), spec.data(), &length, extension.data(), rm::kExtensionNameSize, 0);
  bool ok = status == rm::kStatusOk;
  if (ok) {
    std::cout << "specification (" << length << " bytes)\n" << rm::HexDump(std::span(spec.data(), length));
    std::vector<uint8_t> record(kRecordBuffer);
    uint16_t operation = rm::kOpStepFirst;
    for (long number = 1;; ++number) {
      // Call overwrites `length` with the record's length, so each step gets the full buffer size
      // again.
      length = kRecordBuffer;
      status = manager.Call(operation, block.data(), record.data(), &length, nullptr, 0, 0);
      if (status != rm::kStatusOk) break;
      std::cout << "record " << number << " (" << length << " bytes)\n"
                << rm::HexDump(std::span(record.data(), length));
      operation = rm::kOpStepNext;
    }
    // Stepping stops at the first non-Ok status, and only end of file counts as success.
    ok = status == rm::kStatusEndOfFile;
  }
  if (!ok) std::cerr << "rmdump: " << path << ": reading failed with status " << status << "\n";
  length = 0;
  manager.Call(rm::kOpClose, block.data(), nullptr, &length, nullptr, 0, 0);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  for (int i = 1; i < argc; ++i) {
    // A help flag anywhere on the command line prints the usage and exits 0 before any file is
    // opened.
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kUsage;
      return 0;
    }
  }
  rm::RecordManager manager;
  bool ok = true;
  // DumpFile comes first in the &&, so every file is dumped even after one fails.
  for (int i = 1; i < argc; ++i) ok = DumpFile(manager, argv[i]) && ok;
  return ok ? 0 : 1;
}
