/*
 * Stores the state of an interrupted batch import so it can be resumed. EncodeJournal writes a
 * little-endian byte stream: magic, version, the two counters from before the batch, then each row
 * with its id, sow text and records. Each record carries a file tag (0 or 1) and a 16-bit length.
 * DecodeJournal reads that stream back through Reader, whose first failure sticks and makes every
 * later read return zero or empty. It rejects a bad magic or version, a tag above 1, a short
 * stream and trailing bytes alike. WriteJournal replaces the file through atomicfile. ReadJournal
 * returns an empty optional when there is no content. RemoveJournal deletes the file and flushes
 * its folder.
 */
#include "farrowimport/batch_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/byte_order.h"
#include "platform/registry/atomic_file.h"

namespace veltrano::brovik {
namespace {

constexpr char kMagic[4] = {'B', 'R', 'V', 'J'};
constexpr uint32_t kVersion = 1;

class Writer {
 public:
  void U8(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
  void U16(uint16_t value) {
    uint8_t b[2];
    StoreLeU16(b, value);
    bytes_.append(reinterpret_cast<const char*>(b), 2);
  }
  void U32(uint32_t value) {
    uint8_t b[4];
    StoreLeU32(b, value);
    bytes_.append(reinterpret_cast<const char*>(b), 4);
  }
  void I64(int64_t value) {
    // Low word first, which Reader::I64 matches.
    U32(static_cast<uint32_t>(value));
    U32(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
  }
  void Text(std::string_view text) {
    U32(static_cast<uint32_t>(text.size()));
    bytes_.append(text);
  }
  // Leaves the buffer moved from, so this is called once, at the end.
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool at_end() const { return at_ == bytes_.size(); }

  std::string_view Take(size_t count) {
    // Compares against the remaining size, so `at_ + count` cannot overflow. Once a read fails,
    // every later read fails too.
    if (!ok_ || bytes_.size() - at_ < count) {
      ok_ = false;
      return {};
    }
    const std::string_view taken = bytes_.substr(at_, count);
    at_ += count;
    return taken;
  }
  uint8_t U8() {
    const std::string_view b = Take(1);
    return b.empty() ? 0 : static_cast<uint8_t>(b[0]);
  }
  uint16_t U16() {
    const std::string_view b = Take(2);
    return b.empty() ? 0 : LoadLeU16(reinterpret_cast<const uint8_t*>(b.data()));
  }
  uint32_t U32() {
    const std::string_view b = Take(4);
    return b.empty() ? 0 : LoadLeU32(reinterpret_cast<const uint8_t*>(b.data()));
  }
  int64_t I64() {
    const uint64_t low = U32();
    // `low` is read in its own statement before the high word, which fixes the order of the two
    // reads.
    return static_cast<int64_t>(low | (static_cast<uint64_t>(U32()) << 32));
  }
  // A length prefix beyond the remaining bytes fails the read instead of reaching past the end.
  std::string_view Text() { return Take(U32()); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

Status SyncFolder(const std::filesystem::path& file) {
  // A bare file name has no parent, so the current folder is flushed.
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Status::IoError("cannot open " + folder.string() + ": " + std::strerror(errno));
  const int rc = fsync(fd);
  // errno is saved before close, which may change it.
  const int error = errno;
  close(fd);
  if (rc != 0) return Status::IoError("cannot flush " + folder.string() + ": " + std::strerror(error));
  return Status::Ok();
}

}  // namespace

std::vector<RecordBytes> BatchJournal::RecordsOf(RegFile file) const {
  std::vector<RecordBytes> records;
  for (const BatchRow& row : rows) {
    for (const PendingRecord& record : row.records) {
      if (record.file == file) records.push_back(record.bytes);
    }
  }
  return records;
}

std::string EncodeJournal(const BatchJournal& journal) {
  Writer out;
  for (char c : kMagic) out.U8(static_cast<uint8_t>(c));
  out.U32(kVersion);
  out.U32(journal.ottla_before);
  out.U32(journal.terminal_before);
  out.U32(static_cast<uint32_t>(journal.rows.size()));
  for (const BatchRow& row : journal.rows) {
    out.I64(row.id);
    out.Text(row.sow);
    out.U32(static_cast<uint32_t>(row.records.size()));
    for (const PendingRecord& record : row.records) {
      out.U8(record.file == RegFile::kOttla ? 0 : 1);
      out.U16(static_cast<uint16_t>(record.bytes.size()));
      for (uint8_t byte : record.bytes) out.U8(byte);
    }
  }
  return out.Take();
}

Result<BatchJournal> DecodeJournal(std::string_view bytes) {
  Reader in(bytes);
  const Status broken = Status::Corruption("the journal of the interrupted import is damaged");
  // The magic and version must match before anything else is read.
  if (in.Take(sizeof kMagic) != std::string_view(kMagic, sizeof kMagic) || in.U32() != kVersion) return broken;
  BatchJournal journal;
  journal.ottla_before = in.U32();
  journal.terminal_before = in.U32();
  const uint32_t row_count = in.U32();
  // Stops as soon as the reader fails, so a damaged row count does not cause a long loop.
  for (uint32_t r = 0; r < row_count && in.ok(); ++r) {
    BatchRow row;
    row.id = in.I64();
    row.sow = std::string(in.Text());
    const uint32_t record_count = in.U32();
    for (uint32_t i = 0; i < record_count && in.ok(); ++i) {
      const uint8_t file = in.U8();
      const uint16_t length = in.U16();
      const std::string_view record = in.Take(length);
      // Checked after the record is read. Any tag other than 0 or 1 makes the whole journal
      // damaged.
      if (file > 1) return broken;
      row.records.push_back({file == 0 ? RegFile::kOttla : RegFile::kTerminal,
                             RecordBytes(record.begin(), record.end())});
    }
    journal.rows.push_back(std::move(row));
  }
  // Trailing bytes count as damage, just like a short stream.
  if (!in.ok() || !in.at_end()) return broken;
  return journal;
}

Status WriteJournal(const std::filesystem::path& file, const BatchJournal& journal) {
  return atomicfile::ReplaceFile(file, EncodeJournal(journal));
}

Result<std::optional<BatchJournal>> ReadJournal(const std::filesystem::path& file) {
  auto bytes = atomicfile::ReadWholeFile(file);
  if (!bytes.ok()) return bytes.status();
  // No content gives an empty optional rather than an error, so callers can tell "no journal"
  // apart from "damaged journal".
  if (!bytes->has_value()) return std::optional<BatchJournal>();
  Result<BatchJournal> journal = DecodeJournal(**bytes);
  if (!journal.ok()) return journal.status();
  return std::optional<BatchJournal>(std::move(journal).value());
}

Status RemoveJournal(const std::filesystem::path& file) {
  // A missing file counts as removed, so removing twice succeeds, and the folder is still flushed.
  if (unlink(file.c_str()) != 0 && errno != ENOENT) {
    return Status::IoError("cannot remove " + file.string() + ": " + std::strerror(errno));
  }
  return SyncFolder(file);
}

}  // namespace veltrano::brovik
