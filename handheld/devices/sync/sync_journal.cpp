#include "handheld/devices/sync/sync_journal.h"

#include <algorithm>
#include <array>

#include "handheld/devices/sync/sync_file_set.h"
#include "platform/base/byte_order.h"

namespace veltrano::trugo::sync {
namespace {

// Layout: the version mark and the kind's word, each ended by a zero byte;
// the number of files, 4 bytes little-endian; for every file its name ended
// by a zero byte (no file name holds one), its size and its checksum, each 8
// bytes little-endian; last the checksum of every byte before it, 8 bytes
// little-endian. The count and the closing checksum tell a whole journal
// from one cut short (even at the end of an entry) or changed by a bit.
constexpr std::string_view kVersionMark = "Trugo journal 3";
// The earlier layout: no count and no closing checksum.
constexpr std::string_view kEarlierVersionMark = "Trugo journal 2";
constexpr std::string_view kInstallWord = "install";
constexpr std::string_view kDeleteWord = "delete";
constexpr std::string_view kSwitchToNetworkWord = "switch to network";
constexpr std::string_view kSwitchToLocalWord = "switch to local";
constexpr size_t kFileWordsSize = 16;
constexpr size_t kCountSize = 4;
constexpr size_t kClosingChecksumSize = 8;
constexpr std::string_view kJournalBeingWritten = "Sync.journal~";
// Far above any journal of 50 names of 60 bytes: a bigger file is damage.
constexpr uint64_t kMaxJournalSize = 64 * 1024;
constexpr size_t kReadChunk = 64 * 1024;

std::filesystem::path PathIn(const std::filesystem::path& folder, std::string_view name) {
  return folder / std::filesystem::path(std::string(name));
}

void StoreLe64(uint8_t* p, uint64_t value) {
  StoreLeU32(p, static_cast<uint32_t>(value));
  StoreLeU32(p + 4, static_cast<uint32_t>(value >> 32));
}

uint64_t LoadLe64(const uint8_t* p) { return LoadLeU32(p) | (uint64_t{LoadLeU32(p + 4)} << 32); }

// FNV-1a, 64 bits: tells the journal's files from others of the same name.
constexpr uint64_t kChecksumStart = 14695981039346656037ull;
uint64_t AddToChecksum(uint64_t checksum, const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) checksum = (checksum ^ bytes[i]) * 1099511628211ull;
  return checksum;
}

uint64_t ChecksumOfBytes(std::string_view bytes) {
  return AddToChecksum(kChecksumStart, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The checksum of the first `size` bytes of `file`; fails when it holds fewer.
Result<uint64_t> ChecksumOf(RandomAccessFile& file, uint64_t size) {
  std::vector<uint8_t> buffer(kReadChunk);
  uint64_t checksum = kChecksumStart;
  for (uint64_t offset = 0; offset < size;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size - offset, buffer.size()));
    auto got = file.ReadAt(offset, buffer.data(), want);
    if (!got.ok()) return got.status();
    if (*got != want) return Status::IoError("file shorter than expected");
    checksum = AddToChecksum(checksum, buffer.data(), want);
    offset += want;
  }
  return checksum;
}

std::string_view KindWord(const FolderChange& change) {
  switch (change.kind) {
    case FolderChangeKind::kInstall: return kInstallWord;
    case FolderChangeKind::kDelete: return kDeleteWord;
    case FolderChangeKind::kSwitch: return change.to_network ? kSwitchToNetworkWord : kSwitchToLocalWord;
  }
  return kDeleteWord;
}

std::string Encode(const FolderChange& change) {
  std::string bytes(kVersionMark);
  bytes += '\0';
  bytes += KindWord(change);
  bytes += '\0';
  std::array<uint8_t, kCountSize> count{};
  StoreLeU32(count.data(), static_cast<uint32_t>(change.files.size()));
  bytes.append(reinterpret_cast<const char*>(count.data()), count.size());
  for (const JournalledFile& file : change.files) {
    bytes += file.name;
    bytes += '\0';
    std::array<uint8_t, kFileWordsSize> words{};
    StoreLe64(words.data(), file.size);
    StoreLe64(words.data() + 8, file.checksum);
    bytes.append(reinterpret_cast<const char*>(words.data()), words.size());
  }
  std::array<uint8_t, kClosingChecksumSize> closing{};
  StoreLe64(closing.data(), ChecksumOfBytes(bytes));
  bytes.append(reinterpret_cast<const char*>(closing.data()), closing.size());
  return bytes;
}

// The next zero-ended field of `bytes`, taken off its front; nullopt when no
// zero byte ends it.
std::optional<std::string_view> TakeField(std::string_view& bytes) {
  const size_t end = bytes.find('\0');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view field = bytes.substr(0, end);
  bytes.remove_prefix(end + 1);
  return field;
}

Result<FolderChange> Decode(const std::string_view all, const std::filesystem::path& folder) {
  std::string_view bytes = all;
  const std::filesystem::path path = PathIn(folder, kJournalName);
  const auto damaged = [&] { return JournalDamaged(folder); };
  std::optional<std::string_view> mark = TakeField(bytes);
  if (mark == kInstallWord || mark == kDeleteWord || mark == kEarlierVersionMark) {
    // Such a journal cannot tell a whole one from one cut short at the end
    // of an entry (the first ones name no sizes or checksums either).
    return Status::Corruption(path.string() + ": a journal of an earlier version of Trugo; it was not followed");
  }
  if (mark != kVersionMark) return damaged();
  // The closing checksum covers every byte before it, the mark too.
  if (bytes.size() < kClosingChecksumSize) return damaged();
  const size_t checked = all.size() - kClosingChecksumSize;
  if (LoadLe64(reinterpret_cast<const uint8_t*>(all.data() + checked)) != ChecksumOfBytes(all.substr(0, checked))) {
    return damaged();
  }
  bytes.remove_suffix(kClosingChecksumSize);
  const std::optional<std::string_view> kind = TakeField(bytes);
  FolderChange change;
  if (kind == kInstallWord) {
    change.kind = FolderChangeKind::kInstall;
  } else if (kind == kDeleteWord) {
    change.kind = FolderChangeKind::kDelete;
  } else if (kind == kSwitchToNetworkWord || kind == kSwitchToLocalWord) {
    change.kind = FolderChangeKind::kSwitch;
    change.to_network = kind == kSwitchToNetworkWord;
  } else {
    return damaged();
  }
  if (bytes.size() < kCountSize) return damaged();
  const uint32_t count = LoadLeU32(reinterpret_cast<const uint8_t*>(bytes.data()));
  bytes.remove_prefix(kCountSize);
  for (uint32_t i = 0; i < count; ++i) {
    const std::optional<std::string_view> name = TakeField(bytes);
    if (!name || !IsSafeReceivedName(*name) || bytes.size() < kFileWordsSize) return damaged();
    const auto* words = reinterpret_cast<const uint8_t*>(bytes.data());
    change.files.push_back(JournalledFile{std::string(*name), LoadLe64(words), LoadLe64(words + 8)});
    bytes.remove_prefix(kFileWordsSize);
  }
  if (!bytes.empty()) return damaged();
  return change;
}

}  // namespace

Result<JournalledFile> DescribeFile(FileSystem& fs, const std::filesystem::path& path, std::string_view name) {
  auto file = fs.OpenExisting(path);
  if (!file.ok()) return file.status();
  auto size = (*file)->Size();
  if (!size.ok()) return size.status();
  auto checksum = ChecksumOf(**file, *size);
  if (!checksum.ok()) return checksum.status();
  return JournalledFile{std::string(name), *size, *checksum};
}

bool FileHolds(FileSystem& fs, const std::filesystem::path& path, const JournalledFile& file, bool prefix_only) {
  const std::optional<uint64_t> size = fs.FileSize(path);
  if (!size || *size < file.size || (!prefix_only && *size != file.size)) return false;
  auto opened = fs.OpenExisting(path);
  if (!opened.ok()) return false;
  auto checksum = ChecksumOf(**opened, file.size);
  return checksum.ok() && *checksum == file.checksum;
}

Status WriteJournal(FileSystem& fs, const std::filesystem::path& folder, const FolderChange& change) {
  for (const JournalledFile& file : change.files) {
    if (!IsSafeReceivedName(file.name)) return Status::InvalidArgument(file.name + ": no plain file name");
  }
  const std::filesystem::path beside = PathIn(folder, kJournalBeingWritten);
  const std::string bytes = Encode(change);
  {
    auto file = fs.Create(beside);
    if (!file.ok()) return file.status();
    if (Status written = (*file)->WriteAt(0, bytes.data(), bytes.size()); !written.ok()) return written;
    if (Status flushed = (*file)->Flush(); !flushed.ok()) return flushed;
  }
  if (Status moved = fs.Replace(beside, PathIn(folder, kJournalName)); !moved.ok()) return moved;
  return fs.FlushFolder(folder);
}

Result<std::optional<FolderChange>> ReadJournal(FileSystem& fs, const std::filesystem::path& folder) {
  const std::filesystem::path path = PathIn(folder, kJournalName);
  const std::optional<uint64_t> size = fs.FileSize(path);
  if (!size) return std::optional<FolderChange>();
  if (*size > kMaxJournalSize) return JournalDamaged(folder);
  auto file = fs.OpenExisting(path);
  if (!file.ok()) return file.status();
  std::string bytes(static_cast<size_t>(*size), '\0');
  auto read = (*file)->ReadAt(0, bytes.data(), bytes.size());
  if (!read.ok()) return read.status();
  bytes.resize(*read);
  auto change = Decode(bytes, folder);
  if (!change.ok()) return change.status();
  return std::optional<FolderChange>(std::move(change).value());
}

Status JournalMisfit(const std::filesystem::path& folder, std::string_view name) {
  return Status::Corruption(PathIn(folder, kJournalName).string() + ": the journal does not fit the files beside it (" +
                            std::string(name) + "); it was not followed");
}

Status JournalDamaged(const std::filesystem::path& folder) {
  return Status::Corruption(PathIn(folder, kJournalName).string() + ": the journal is damaged; it was not followed");
}

Status RemoveJournal(FileSystem& fs, const std::filesystem::path& folder) {
  bool removed_any = false;
  for (std::string_view name : {kJournalName, kJournalBeingWritten}) {
    const std::filesystem::path path = PathIn(folder, name);
    if (!fs.FileSize(path)) continue;
    if (Status removed = fs.Remove(path); !removed.ok()) return removed;
    removed_any = true;
  }
  return removed_any ? fs.FlushFolder(folder) : Status::Ok();
}

}  // namespace veltrano::trugo::sync
