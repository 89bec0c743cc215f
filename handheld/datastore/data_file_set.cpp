/*
 * Opens, checks and keeps the handheld's set of data files, tied together by a generation word in
 * each header. OpenDataFiles reads the settings, refuses other versions, then walks the file
 * table, opening and checking the existing files and only planning the missing ones. FinishOpening
 * then completes an interrupted raise, creates the planned files, adds side records for sows made
 * on the handheld, and raises every open file's generation under a note that lets the next opening
 * finish a raise cut short. Later writes address records through RecordOffset, and count words
 * reach the file before the cached headers change.
 */
#include "handheld/datastore/data_file_set.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "handheld/datastore/day_number.h"
#include "platform/base/byte_order.h"

namespace veltrano::trugo {
namespace {

using enum DataFileId;

static_assert(sizeof(SowRecord) == kSowRecordSize, "sow records are read straight into the table");

// Names recorded in opened_files_ are cut to at most 19 characters.
constexpr size_t kOpenedNameRoom = 19;

// Compares letters case-insensitively through std::tolower on unsigned bytes; e.g. "HAEN.DAT" ends
// with ".dat".
bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    });
}

// Equal lengths plus a case-insensitive suffix match mean the whole names match.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && EndsWithNoCase(a, b);
}

// Output longer than 255 characters is cut by snprintf, which always NUL-terminates the buffer.
std::string Printf(const char* format, auto... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// The side files that hold one record per sow, in the order new records are
// made for a new sow.
constexpr DataFileId kSideFiles[] = {kSoData, kFunkiSow, kTrans, kNedap, kBigDutch, kSchauer, kManneBck, kVelos};

// The record a side file gets for a sow that has none yet.
std::vector<uint8_t> NewSideRecord(DataFileId id, int size, const SowRecord& sow) {
  // Starts zero-filled, so every byte not set below, and every record of the other side files, is
  // 0.
  std::vector<uint8_t> record(static_cast<size_t>(size), 0);
  const std::string number(sow.number());
  switch (id) {
    case kSoData:
      StoreLe16(record.data(), 0x31);
      // strtol reads the leading digits of the sow's number and gives 0 when there are none.
      StoreLe32(record.data() + 6, static_cast<int32_t>(std::strtol(number.c_str(), nullptr, 10)));
      break;
    case kFunkiSow: {
      // Six places, right-aligned; a longer number keeps its last six characters.
      const std::string_view shown = std::string_view(number).substr(number.size() > 6 ? number.size() - 6 : 0);
      // Bytes 1..6 are filled with spaces before the number is copied to their right end; e.g.
      // "1234" fills them as "  1234", "12345678" as "345678".
      std::memset(record.data() + 1, ' ', 6);
      std::memcpy(record.data() + 1 + (6 - shown.size()), shown.data(), shown.size());
      record[7] = 0xFF;
      record[8] = 0xFF;
      break;
    }
    case kBigDutch:
      record[5] = record[11] = record[12] = 1;
      break;
    default:
      break;
  }
  return record;
}

// Set by InstallProcessDataFileSet; ProcessDataFileSet requires a set installed here first.
DataFileSet* g_process_set = nullptr;

}  // namespace

DataFileSet::DataFileSet(DeviceRoot root, FileSystem& fs, DataStorePrompts& prompts)
    : root_(std::move(root)), fs_(fs), prompts_(prompts) {}

DataFileSet::~DataFileSet() = default;

std::filesystem::path DataFileSet::DataFilePath(std::string_view name, bool other) const {
  // With other false this is the current mode's folder, with other true the folder of the opposite
  // mode.
  return root_.DataFolder(network_sync_mode_ != other) / std::string(name);
}

bool DataFileSet::DataFileExists(std::string_view name) {
  const std::optional<uint64_t> size = fs_.FileSize(DataFilePath(name));
  // Leaves the size (0 when the file is missing) in found_size_ for the caller to read right
  // after; the next existence check overwrites it.
  found_size_ = size.value_or(0);
  last_file_size_ = static_cast<uint32_t>(found_size_);
  return size.has_value();
}

int DataFileSet::Ask(std::initializer_list<int> rows, PromptButtons buttons) {
  return prompts_.TableMessageBox(std::span<const int>(rows.begin(), rows.size()), settings().LanguageIndex,
                                  buttons);
}

bool DataFileSet::ShowFileFailure(std::string_view text) {
  // Always returns false, so callers can report and fail in a single return statement.
  prompts_.MessageBox(text, kProgramCaption, PromptButtons::kOk);
  return false;
}

bool DataFileSet::OpenDataFile(std::string_view name, std::unique_ptr<RandomAccessFile>& file,
                               DataFileHeader& header, bool check, int32_t reference) {
  // The name is recorded before the file is opened or created, so it is listed even when that
  // fails.
  opened_files_.emplace_back(name.substr(0, kOpenedNameRoom));
  // A successful create yields true; a failed one shows the name and yields false.
  if (!DataFileExists(name)) return CreateDataFile(name, file, header).ok() || ShowFileFailure(name);
  return OpenExistingDataFile(name, file, header, check, reference);
}

bool DataFileSet::OpenExistingDataFile(std::string_view name, std::unique_ptr<RandomAccessFile>& file,
                                       DataFileHeader& header, bool check, int32_t reference) {
  auto opened = fs_.OpenExisting(DataFilePath(name));
  if (!opened.ok()) return ShowFileFailure(name);
  std::array<uint8_t, kDataFileHeaderSize> bytes{};
  auto read = (*opened)->ReadAt(0, bytes.data(), bytes.size());
  if (!read.ok()) return ShowFileFailure(name);
  // The caller keeps the handle from here on, even when the header checks below fail.
  file = std::move(opened).value();
  if (*read < bytes.size()) {
    return ShowFileFailure(Printf("%.*s: the file is shorter than its %d-byte header", static_cast<int>(name.size()),
                                  name.data(), kDataFileHeaderSize));
  }
  header = DecodeDataFileHeader(bytes.data());
  // With check false, as OpenDataFiles calls it, the generation is only decoded and the caller
  // compares it.
  if (check && header.generation != reference) return ShowFileFailure(name);
  return true;
}

// Clears everything an opening derives from the files, so a new opening never sees values left
// from the last set.
void DataFileSet::ResetOpening() {
  opened_files_.clear();
  flags_ = PresenceFlags{};
  headers_.fill(DataFileHeader{});
  mating_day_offset_ = weaning_day_offset_ = 0;
  pen_record_length_ = kDefaultPenRecordLength;
  controller_name1_.clear();
  controller_name2_.clear();
  hold_ = HoldIndex{};
  haen_order_ = phaen_order_ = DesktopEventOrder{};
  velos_colours_.clear();
  had_code_list_ = had_journal_list_ = false;
}

bool DataFileSet::OpenDataFiles() {
  // Handles and loaded lists are dropped before the per-opening state is reset.
  CloseDataFiles();
  ResetOpening();
  const std::filesystem::path settings_path = DataFilePath(kSettingsFileName);

  bool new_set = false;
  std::optional<GenerationRaise> raise;
  // A present sow file means an existing set; any raise note left by an earlier opening is read
  // now, before the files are opened.
  if (DataFileExists(SpecOf(kSoer).name)) {
    local_data_pending_ = true;
    raise = ReadGenerationRaise();
  } else if (network_sync_mode_) {
    ClearGenerationRaise();
    local_data_pending_ = false;
    settings_.ReadLanguageOnly(fs_, settings_path);
    return true;
  } else {
    // Any answer but OK on the create prompt ends the opening with nothing made.
    if (Ask({message_rows::kCreateEmptyFiles}, PromptButtons::kOkCancel) != kIdOk) return false;
    local_data_pending_ = true;
    new_set = true;
    ClearGenerationRaise();
    if (Status s = fs_.CreateFolders(root_.DataFolder(network_sync_mode_)); !s.ok()) {
      return ShowFileFailure(s.message());
    }
  }

  if (!settings_.Open(fs_, settings_path, new_set).ok()) {
    ShowFileFailure(kSettingsFileName);
    Ask({message_rows::kSyncError}, PromptButtons::kOk);
    return false;
  }
  remembered_ = RememberedTexts{};

  const std::string& tag = settings().version_tag;
  if (tag != kSettingsVersion) {
    // A tag holding "Ver" that sorts above the program's own version is from a newer program; any
    // other difference counts as an older set.
    if (tag.find("Ver") != std::string::npos && tag > kSettingsVersion) {
      Ask({message_rows::kNewerVersion, message_rows::kUpdateTrugo}, PromptButtons::kOk);
      return false;
    }
    // An older set in network sync mode may be deleted so a fresh one can be loaded; the opening
    // then succeeds with no data files open.
    if (network_sync_mode_) {
      if (Ask({message_rows::kOlderVersion, message_rows::kDeleteAndLoad}, PromptButtons::kOkCancel) != kIdOk) {
        return false;
      }
      settings_.Close();
      DeleteDataFiles();
      local_data_pending_ = false;
      return true;
    }
    Ask({message_rows::kOlderVersion, message_rows::kUpdateHerdwise}, PromptButtons::kOk);
    return false;
  }

  // First every existing file is opened and checked; only when the whole set
  // passes is anything written (missing files created, generations raised),
  // so a refused set is left as it was.
  int32_t reference = 1;
  // reference starts at 1 and is replaced by the sow file's generation, or the note's target, once
  // that file's header is read; a new set keeps 1 for every file it creates.
  std::vector<DataFileId> to_create;
  std::vector<DataFileId> behind;  // left at the old generation by an interrupted raise
  std::array<bool, kDataFileCount> planned{};
  for (const DataFileSpec& spec : DataFileTable()) {
    const size_t i = Index(spec.id);
    // planned marks files opened or to be created, so a file whose spec names another file in
    // after is skipped unless that file is part of the set.
    if (spec.after && !planned[Index(*spec.after)]) continue;
    const bool exists = DataFileExists(spec.name);
    // Missing files under the two when-exists rules are left out; missing files under any other
    // rule are created later.
    if (!exists && (spec.rule == OpenRule::kWhenExists || spec.rule == OpenRule::kWhenOpenAndExists)) continue;
    if (exists) {
      // The size comes from the existence check just above, read before the next check overwrites
      // it.
      const uint64_t size = found_size_;
      DataFileHeader h;
      h.generation = reference;
      // The sow file is never compared against the reference, since its header sets it.
      const bool check = spec.checked && spec.id != kSoer;
      opened_files_.emplace_back(spec.name.substr(0, kOpenedNameRoom));
      // Opened with check false, because the comparison below also has to let through files an
      // interrupted raise left behind.
      if (!OpenExistingDataFile(spec.name, files_[i], h, false, reference)) {
        Ask({message_rows::kSyncError}, PromptButtons::kOk);
        return false;
      }
      headers_[i] = h;
      if (spec.id == kSoer) {
        // A raise that was cut short is completed only when the sow file
        // took part in it; else the note is left over from another set.
        if (raise && h.generation != raise->from && h.generation != raise->to) raise.reset();
        // E.g. with note {5, 6}, a sow file at 5 or 6 gives reference 6, and a sow file at 9 drops
        // the note and gives reference 9.
        reference = raise ? raise->to : h.generation;
      }
      // Only checked files and the sow file can be left behind; e.g. with note {5, 6}, a checked
      // file at 5 is raised to 6 later, while one at 4 fails below.
      const bool left_behind = raise && h.generation == raise->from && (check || spec.id == kSoer);
      if (check && h.generation != reference && !left_behind) {
        ShowFileFailure(spec.name);
        Ask({message_rows::kSyncError}, PromptButtons::kOk);
        return false;
      }
      if (left_behind) behind.push_back(spec.id);
      // Length and desktop event order are checked only for files whose generation passed.
      if (!CheckFileLength(spec, size) || !ReadDesktopEventOrder(spec.id)) {
        Ask({message_rows::kSyncError}, PromptButtons::kOk);
        return false;
      }
      ReadSpecialContents(spec.id);
    } else {
      opened_files_.emplace_back(spec.name.substr(0, kOpenedNameRoom));
      // A planned file gets zero counts and the reference generation in the cached header, which
      // FinishOpening writes when it creates the file.
      headers_[i] = DataFileHeader{0, 0, reference};
      to_create.push_back(spec.id);
    }
    planned[i] = true;
    if (spec.id == kBestil) flags_.HasGiltFiles = 1;
  }
  // The sow records are read after the loop, once the sow file's header is cached.
  if (!ReadSowFile()) {
    Ask({message_rows::kSyncError}, PromptButtons::kOk);
    return false;
  }
  return FinishOpening(reference, to_create, behind);
}

bool DataFileSet::ReadDesktopEventOrder(DataFileId id) {
  // Only the two event files carry a desktop event order; every other file passes.
  if (id != kHaen && id != kPHaen) return true;
  Result<DesktopEventOrder> order =
      DesktopEventOrder::Read(*file(id), SpecOf(id).records_start, kEventRecordSize, header(id).base_count);
  if (!order.ok()) return ShowFileFailure(std::string(SpecOf(id).name) + ": " + order.status().message());
  (id == kHaen ? haen_order_ : phaen_order_) = std::move(order).value();
  return true;
}

bool DataFileSet::CheckFileLength(const DataFileSpec& spec, uint64_t size) {
  const DataFileHeader& h = header(spec.id);
  int64_t records = 0;
  int64_t required = 0;
  // Starts at the table's record size; the pen files below replace it.
  int64_t record_size = spec.record_size;
  switch (spec.counts) {
    case CountRule::kNone:
      return true;
    case CountRule::kBase:
      records = h.base_count;
      break;
    case CountRule::kBasePlusAdded:
      // A negative added count marks damage, and a negative base count is caught after the switch;
      // int64 keeps base + added from overflowing.
      records = h.added_count < 0 ? -1 : int64_t{h.base_count} + h.added_count;
      break;
    case CountRule::kSpecial:
      if (spec.id == kHold) {
        // In Hold.dat, base_count counts id series and added_count counts batch records; the 16
        // covers the 12-byte header and the 4-byte word after the series.
        records = h.base_count < 0 || h.added_count < 0 ? -1 : h.added_count;
        required = 16 + int64_t{kHoldIdSeriesSize} * h.base_count;
      } else {  // the DM5020 pen files
        // Only kStiData sets the length, from its added count: below 1 gives the default, larger
        // values are capped at 32767; the other pen files use whatever length is set at that
        // point.
        if (spec.id == kStiData) pen_record_length_ = static_cast<int16_t>(h.added_count < 1 ? kDefaultPenRecordLength : std::min(h.added_count, 32767));
        if (pen_record_length_ > kMaxPenRecordLength) {
          return ShowFileFailure(Printf("%s: pen records of %d bytes are longer than the %d bytes the pen screens "
                                        "take",
                                        std::string(spec.name).c_str(), pen_record_length_, kMaxPenRecordLength));
        }
        record_size = pen_record_length_;
        records = h.base_count;
      }
      break;
    case CountRule::kCells:
      // One animal's cells; the file holds them for every animal, so a count
      // it cannot hold even once is damage (and would size every read by it).
      if (h.base_count < 0) break;
      // A negative cell count instead breaks out to the common check, where base_count < 0 reports
      // damage; e.g. 7 cells from a records start of 12 need 12 + 7 * kVisitCellSize bytes.
      required = spec.records_start + int64_t{h.base_count} * kVisitCellSize;
      if (static_cast<int64_t>(size) < required) {
        return ShowFileFailure(Printf("%s is shorter than its header says: %" PRId32 " cells per animal need %" PRId64
                                      " bytes, the file holds %" PRIu64 " bytes",
                                      std::string(spec.name).c_str(), h.base_count, required, size));
      }
      return true;
  }
  if (records < 0 || h.base_count < 0) {
    return ShowFileFailure(Printf("%s: the header's record counts (%" PRId32 ", %" PRId32 ") are damaged",
                                  std::string(spec.name).c_str(), h.base_count, h.added_count));
  }
  // E.g. 10 base plus 2 added records of 100 bytes from offset 12 need 12 + 12 * 100 = 1212 bytes;
  // a longer file passes.
  required += spec.records_start + records * record_size;
  if (static_cast<int64_t>(size) < required) {
    return ShowFileFailure(Printf("%s is shorter than its header says: %" PRId64 " records need %" PRId64
                                  " bytes, the file holds %" PRIu64 " bytes",
                                  std::string(spec.name).c_str(), records, required, size));
  }
  return true;
}

void DataFileSet::ReadSpecialContents(DataFileId id) {
  const DataFileHeader& h = header(id);
  RandomAccessFile* f = file(id);
  // Reads the controller name stored in the record slot just past the base_count records; a failed
  // read passes no bytes to LoadFixedText.
  const auto read_name = [&](std::string& name) {
    uint8_t bytes[kControllerNameSize] = {};
    auto read = f->ReadAt(static_cast<uint64_t>(RecordOffset(id, h.base_count)), bytes, sizeof bytes);
    name = LoadFixedText(bytes, read.ok() ? *read : 0);
  };
  switch (id) {
    case kBehand: flags_.HasSowCourses = 1; break;
    case kUBehand: flags_.HasYoungStockCourses = 1; break;
    case kPHaen: flags_.HasGiltEvents = 1; break;
    case kPBehand: flags_.HasGiltCourses = 1; break;
    case kPTrans: flags_.HasGiltStations = 1; break;
    case kPBesog: flags_.HasGiltVisits = 1; break;
    case kHold: {
      hold_.series_count = h.base_count;
      hold_.batch_count = h.added_count;
      // Only up to kHoldIdSeriesRoom series are kept in memory, and the read results are ignored.
      const int room = std::min(h.base_count, kHoldIdSeriesRoom);
      hold_.series.resize(static_cast<size_t>(room));
      for (int k = 0; k < room; ++k) {
        (void)f->ReadAt(12 + static_cast<uint64_t>(k) * kHoldIdSeriesSize, hold_.series[static_cast<size_t>(k)].data(),
                        kHoldIdSeriesSize);
      }
      // The test-mode word follows all base_count series, including any beyond the room kept in
      // memory.
      uint8_t word[4] = {};
      (void)f->ReadAt(12 + static_cast<uint64_t>(h.base_count) * kHoldIdSeriesSize, word, sizeof word);
      hold_.test_mode = LoadLe32(word);
      break;
    }
    case kTrans:
      flags_.StationFiles |= 0x01;
      // Keeps the header's base count only when it is 0 or negative; kSoData, when read later,
      // sets the offset again from its own header.
      mating_day_offset_ = h.base_count > 0 ? 0 : h.base_count;
      break;
    case kBesog: flags_.MainStationKind = 1; break;
    case kNedap: flags_.StationFiles |= 0x02; flags_.MainStationKind = 2; break;
    case kBigDutch: flags_.StationFiles |= 0x04; flags_.MainStationKind = 4; break;
    case kSchauer: flags_.StationFiles |= 0x08; break;
    case kManneBck: flags_.StationFiles |= 0x10; flags_.MainStationKind = 16; break;
    case kVelos:
      flags_.StationFiles |= 0x20;
      flags_.MainStationKind = 32;
      velos_colours_ = {"Red", "Blue", "Green"};
      break;
    case kStiData: flags_.PenFiles |= 0x01; read_name(controller_name1_); break;
    case kSoData:
      flags_.PenSowFiles |= 0x01;
      mating_day_offset_ = h.base_count;
      weaning_day_offset_ = h.added_count;
      break;
    case kStiData2: flags_.HasSecondPenSet = 1; read_name(controller_name2_); break;
    case kFunkiPen: flags_.PenFiles |= 0x02; break;
    case kFunkiSow: flags_.PenSowFiles |= 0x02; break;
    case kBigDuSti: flags_.PenFiles |= 0x04; break;
    case kSchauerP: flags_.PenFiles |= 0x08; break;
    case kPellonP: flags_.PenFiles |= 0x10; break;
    case kDm6000: flags_.PenFiles |= 0x20; break;
    default: break;
  }
}

Status DataFileSet::CreateDataFile(std::string_view name, std::unique_ptr<RandomAccessFile>& file,
                                   DataFileHeader& header) {
  auto created = fs_.Create(DataFilePath(name));
  if (!created.ok()) return created.status();
  // The counts are zeroed in the caller's header too, and its generation is written as given.
  header.base_count = header.added_count = 0;
  const auto bytes = EncodeDataFileHeader(header);
  if (Status s = (*created)->WriteAt(0, bytes.data(), bytes.size()); !s.ok()) return s;
  if (Status s = (*created)->Flush(); !s.ok()) return s;
  // The handle is handed over only after the header has been flushed.
  file = std::move(created).value();
  return Status::Ok();
}

bool DataFileSet::FinishOpening(int32_t reference, const std::vector<DataFileId>& created,
                                const std::vector<DataFileId>& behind) {
  // An interrupted raise is completed first: the files it left behind get
  // the generation the others carry.
  for (DataFileId id : behind) {
    if (Status s = PutGeneration(id, reference); !s.ok()) return RefuseWrite(s);
  }
  if (Status s = FlushFiles(behind); !s.ok()) return RefuseWrite(s);

  for (DataFileId id : created) {
    DataFileHeader h{0, 0, reference};
    // A full device keeps its status so RefuseWrite can recognise it; any other failure is
    // reported by the file's name.
    if (Status s = CreateDataFile(SpecOf(id).name, files_[Index(id)], h); !s.ok()) {
      if (IsDeviceFull(s)) return RefuseWrite(s);
      return RefuseWrite(Status::IoError(std::string(SpecOf(id).name)));
    }
    headers_[Index(id)] = h;
  }
  // Flushing the folder makes the new directory entries durable; its result is ignored.
  if (!created.empty()) (void)fs_.FlushFolder(root_.DataFolder(network_sync_mode_));

  // The young-stock file gets a cleared record dated today behind its last one.
  {
    uint8_t record[kEventRecordSize] = {};
    // The first two bytes take today's day number and the rest stay zero; it is written at index
    // base_count, and if the young-stock file is not open, Put returns NotFound and the opening is
    // refused.
    StoreLe16(record, static_cast<int16_t>(TodayDayNumber()));
    if (Status s = WriteRecord(kUngdyr, header(kUngdyr).base_count, record); !s.ok()) return RefuseWrite(s);
  }
  // The event file is always checked for trailing bytes; the gilt file only when it is part of the
  // set.
  AskRecovery(kHaen);
  if (is_open(kPolte)) AskRecovery(kPolte);

  const DataFileHeader& sows = header(kSoer);
  // Sows past base_count are the ones appended on the handheld; each gets its missing side records
  // before the table load is finished.
  if (Status s = CreateMissingSideRecords(sow_table_.stored().subspan(static_cast<size_t>(sows.base_count)));
      !s.ok()) {
    sow_table_.Clear();
    return RefuseWrite(s);
  }
  sow_table_.FinishLoad(sows.base_count);
  ReadTextList(kCodeListName, code_list_);
  ReadTextList(kJournalListName, journal_list_);
  // Whether each list existed at opening decides whether SetFileNames lists it.
  had_code_list_ = code_list_.has_value();
  had_journal_list_ = journal_list_.has_value();

  // The raise comes last, so it runs only after every other write of the opening has succeeded.
  if (Status s = RaiseGeneration(reference); !s.ok()) return RefuseWrite(s);
  return true;
}

bool DataFileSet::RefuseWrite(const Status& status) {
  ShowFileFailure(status.message());
  // A full device is said as it is; the user can make room and start again.
  if (!IsDeviceFull(status)) Ask({message_rows::kSyncError}, PromptButtons::kOk);
  return false;
}

Status DataFileSet::RaiseGeneration(int32_t reference) {
  // The set is good: every opened file now carries the next generation. The
  // note written first lets the next opening finish a raise that a crash or
  // power loss cut short. Should a write fail, the files raised so far get
  // their generation back, so the set stays one that opens again.
  std::vector<DataFileId> opened;
  // Collected in table order; every open file is raised, including the ones just created.
  for (const DataFileSpec& spec : DataFileTable()) {
    if (is_open(spec.id)) opened.push_back(spec.id);
  }
  const int32_t next = NextGeneration(reference);
  if (Status s = WriteGenerationRaise(GenerationRaise{reference, next}); !s.ok()) {
    // A full card with no room for a first note: the set opens at the
    // generation it has, whole, and the next opening with room raises it.
    // Raising without the note could leave it split by a power loss.
    if (IsDeviceFull(s)) return Status::Ok();
    return s;
  }
  std::vector<DataFileId> raised;
  for (DataFileId id : opened) {
    if (Status s = PutGeneration(id, next); !s.ok()) {
      bool restored = true;
      // Every raised file is put back even after one restore fails; restored then stays false.
      for (DataFileId back : raised) restored = PutGeneration(back, reference).ok() && restored;
      // The note is cleared only when all raised files are back and flushed; otherwise it stays,
      // so the next opening accepts both generations and finishes the raise.
      if (restored && FlushFiles(raised).ok()) ClearGenerationRaise();
      return s;
    }
    raised.push_back(id);
  }
  // A failed flush leaves the note in place for the next opening.
  if (Status s = FlushFiles(raised); !s.ok()) return s;
  ClearGenerationRaise();
  return Status::Ok();
}

// E.g. 7 gives 8, and INT32_MAX gives INT32_MIN; going through uint32 keeps the wrap well defined.
int32_t DataFileSet::NextGeneration(int32_t generation) {
  // The word wraps from the largest value to the smallest, so a set at the
  // largest generation still opens and its note still reads as a raise.
  return static_cast<int32_t>(static_cast<uint32_t>(generation) + 1u);
}

std::optional<DataFileSet::GenerationRaise> DataFileSet::ReadGenerationRaise() {
  // A missing, unopenable or short note yields no raise.
  if (!DataFileExists(kGenerationRaiseName)) return std::nullopt;
  auto opened = fs_.OpenExisting(DataFilePath(kGenerationRaiseName));
  if (!opened.ok()) return std::nullopt;
  uint8_t words[kGenerationRaiseSize] = {};
  auto read = (*opened)->ReadAt(0, words, sizeof words);
  if (!read.ok() || *read != sizeof words) return std::nullopt;
  // E.g. a cleared note reads {0, 0}; the next generation after 0 is 1, not 0, so it yields no
  // raise.
  const GenerationRaise raise{LoadLe32(words), LoadLe32(words + 4)};
  // Only a raise by one is one this program made (a cleared note is none).
  if (NextGeneration(raise.from) != raise.to) return std::nullopt;
  return raise;
}

Status DataFileSet::WriteGenerationRaise(const GenerationRaise& raise) {
  // The note must be on the device before the first generation word
  // changes. It stays between openings and is rewritten in place, so a raise
  // on a card that has since filled up needs no new room.
  uint8_t words[kGenerationRaiseSize];
  StoreLe32(words, raise.from);
  StoreLe32(words + 4, raise.to);
  const std::filesystem::path path = DataFilePath(kGenerationRaiseName);
  // A note file already large enough is overwritten in place and flushed.
  if (fs_.FileSize(path).value_or(0) >= sizeof words) {
    auto note = fs_.OpenExisting(path);
    if (!note.ok()) return note.status();
    if (Status s = (*note)->WriteAt(0, words, sizeof words); !s.ok()) return s;
    return (*note)->Flush();
  }
  Status s = Status::Ok();
  {
    auto created = fs_.Create(path);
    if (!created.ok()) return created.status();
    s = (*created)->WriteAt(0, words, sizeof words);
    if (s.ok()) s = (*created)->Flush();
  }
  // Flushing the folder makes the new note's entry durable before any generation word is raised.
  if (s.ok()) return fs_.FlushFolder(root_.DataFolder(network_sync_mode_));
  (void)fs_.Remove(path);  // the folder as it was
  return s;
}

void DataFileSet::ClearGenerationRaise() {
  // Rewritten in place, keeping its room. A clear that fails or never
  // reaches the device only lets the next opening accept the two
  // generations the note names; that opening rewrites it.
  const std::filesystem::path path = DataFilePath(kGenerationRaiseName);
  // Nothing is cleared when the note does not exist; a zero-length note is still overwritten.
  if (!fs_.FileSize(path)) return;
  auto note = fs_.OpenExisting(path);
  if (!note.ok()) return;
  // The write's result is ignored and no flush follows; zeros read back as no raise.
  const uint8_t cleared[kGenerationRaiseSize] = {};
  (void)(*note)->WriteAt(0, cleared, sizeof cleared);
}

Status DataFileSet::PutGeneration(DataFileId id, int32_t generation) {
  uint8_t word[4];
  StoreLe32(word, generation);
  if (Status s = Put(id, kGenerationOffset, word); !s.ok()) return s;
  // The cached header changes only after a successful write; nothing is flushed here, so callers
  // flush the files they raised.
  headers_[Index(id)].generation = generation;
  return Status::Ok();
}

Status DataFileSet::FlushFiles(const std::vector<DataFileId>& ids) {
  // Stops at the first failing flush and returns its status.
  for (DataFileId id : ids) {
    if (Status s = Flush(id); !s.ok()) return s;
  }
  return Status::Ok();
}

void DataFileSet::AskRecovery(DataFileId id) {
  const DataFileHeader& h = header(id);
  int64_t expected = 0;
  std::string question;
  if (id == kHaen) {
    // E.g. 100 desktop and 5 handheld events expect 105 * kEventRecordSize + 12 bytes; Polte.dat
    // counts only its base records.
    expected = (int64_t{h.base_count} + h.added_count) * kEventRecordSize + kDataFileHeaderSize;
    question = Printf("Recover Haen.dat (%" PRId32 "+%" PRId32 ": %" PRId64 ") ?", h.base_count, h.added_count,
                      expected);
  } else {
    expected = int64_t{h.base_count} * kGiltRecordSize + kDataFileHeaderSize;
    question = Printf("Recover Polte.dat (%" PRId32 ": %" PRId64 ") ?", h.base_count, expected);
  }
  auto size = file(id)->Size();
  // Only a file longer than expected by more than kRecoverySlack is offered for truncation; a
  // failed size read skips the question.
  if (!size.ok() || static_cast<int64_t>(*size) <= expected + kRecoverySlack) return;
  if (prompts_.MessageBox(question, kProgramCaption, PromptButtons::kOkCancel) != kIdOk) return;
  // Cutting the file to the expected size drops the bytes past the counted records.
  if (Status s = file(id)->Truncate(static_cast<uint64_t>(expected)); !s.ok()) ShowFileFailure(s.message());
}

bool DataFileSet::ReadSowFile() {
  const DataFileHeader& h = header(kSoer);
  const int total = h.base_count + h.added_count;
  // StartLoad sizes the table for base plus added records, and the bytes are read straight into
  // it.
  const std::span<SowRecord> records = sow_table_.StartLoad(total);
  if (!is_open(kSoer)) return true;  // a new set: the sow file is made empty
  const size_t bytes = records.size_bytes();
  auto read = file(kSoer)->ReadAt(kDataFileHeaderSize, records.data(), bytes);
  // Anything short of every byte clears the table and fails the opening.
  if (!read.ok() || *read != bytes) {
    sow_table_.Clear();
    return ShowFileFailure(read.ok() ? "Soer.dat: the sow records cannot be read whole" : read.status().message());
  }
  // Every write of a sow goes to the place her file number names, so a
  // record that does not carry its own place would have another sow's
  // record overwritten by a mere look at her.
  for (int n = 0; n < total; ++n) {
    const int number = records[static_cast<size_t>(n)].file_number();
    // E.g. the third record must carry file number 3.
    if (number != n + 1) {
      sow_table_.Clear();
      return ShowFileFailure(Printf("Soer.dat: record %d carries the sow file number %d; the sow file is damaged",
                                    n + 1, number));
    }
  }
  return true;
}

void DataFileSet::ReadTextList(std::string_view name, std::optional<std::string>& buffer) {
  buffer.reset();
  if (!DataFileExists(name)) return;
  auto opened = fs_.OpenExisting(DataFilePath(name));
  if (!opened.ok()) return;
  auto size = (*opened)->Size();
  if (!size.ok()) return;
  // The leading line feed lets the lookups search for "\n" + code + "," even on the first line;
  // e.g. "12,xHalt" is held as "\n12,xHalt".
  std::string text(static_cast<size_t>(*size) + 1, '\n');
  auto read = (*opened)->ReadAt(0, text.data() + 1, static_cast<size_t>(*size));
  if (!read.ok()) return;
  // Trimmed to the bytes actually read, plus the leading line feed.
  text.resize(*read + 1);
  buffer = std::move(text);
}

void DataFileSet::CloseDataFiles() {
  sow_table_.Clear();
  code_list_.reset();
  journal_list_.reset();
  settings_.Close();
  for (auto& f : files_) f.reset();
}

void DataFileSet::DeleteDataFiles() {
  const std::filesystem::path folder = root_.DataFolder(network_sync_mode_);
  auto names = fs_.ListFiles(folder);
  if (!names.ok()) return;
  for (const std::string& name : *names) {
    // Every .dat file except herdwise.dat is removed, in any letter case; failed removals are
    // ignored.
    if (EndsWithNoCase(name, ".dat") && !EqualsNoCase(name, "herdwise.dat")) (void)fs_.Remove(folder / name);
  }
  for (const std::string& name : *names) {
    // Text files are removed in a second pass over the same listing.
    if (EndsWithNoCase(name, ".txt")) (void)fs_.Remove(folder / name);
  }
  (void)fs_.FlushFolder(folder);
}

std::vector<std::string> DataFileSet::SetFileNames() const {
  std::vector<std::string> names{std::string(kSettingsFileName)};
  // The settings file comes first, then every file of the opening in opening order, including the
  // ones created.
  names.insert(names.end(), opened_files_.begin(), opened_files_.end());
  if (had_code_list_) names.emplace_back(kCodeListName);
  if (had_journal_list_) names.emplace_back(kJournalListName);
  return names;
}

// Every name a set can hold, whether or not such a file exists.
std::vector<std::string_view> AnySetFileNames() {
  std::vector<std::string_view> names{kSettingsFileName};
  for (const DataFileSpec& spec : DataFileTable()) names.push_back(spec.name);
  names.push_back(kCodeListName);
  names.push_back(kJournalListName);
  return names;
}

int64_t DataFileSet::RecordSize(DataFileId id) const {
  switch (id) {
    case kStiData:
    case kStiData2: return pen_record_length_;
    case kBesog:
    // A visit record holds one animal's cells: base_count cells of kVisitCellSize bytes each.
    case kPBesog: return int64_t{header(id).base_count} * kVisitCellSize;
    default: return SpecOf(id).record_size;
  }
}

int64_t DataFileSet::RecordOffset(DataFileId id, int64_t index) const {
  // Hold.dat's batch records start after its id series, so the table's records start does not
  // apply.
  if (id == kHold) return hold_.BatchRecordsStart() + index * kHoldBatchRecordSize;
  return SpecOf(id).records_start + index * RecordSize(id);
}

Result<size_t> DataFileSet::ReadRecord(DataFileId id, int64_t index, std::span<uint8_t> record) {
  if (!is_open(id)) return Status::NotFound(std::string(SpecOf(id).name) + " is not open");
  if (index < 0) return Status::InvalidArgument("negative record index");
  // The result is the number of bytes read, which may be short near the file's end.
  return file(id)->ReadAt(static_cast<uint64_t>(RecordOffset(id, index)), record.data(), record.size());
}

Status DataFileSet::Put(DataFileId id, uint64_t offset, std::span<const uint8_t> data) {
  if (!is_open(id)) return Status::NotFound(std::string(SpecOf(id).name) + " is not open");
  // Writes without flushing; callers that need the bytes on the device flush afterwards.
  return file(id)->WriteAt(offset, data.data(), data.size());
}

Status DataFileSet::PutRecord(DataFileId id, int64_t index, std::span<const uint8_t> record) {
  if (index < 0) return Status::InvalidArgument("negative record index");
  return Put(id, static_cast<uint64_t>(RecordOffset(id, index)), record);
}

Status DataFileSet::WriteRecord(DataFileId id, int64_t index, std::span<const uint8_t> record) {
  if (Status s = PutRecord(id, index, record); !s.ok()) return s;
  return Flush(id);
}

Result<int64_t> DataFileSet::AppendRecord(DataFileId id, std::span<const uint8_t> record) {
  DataFileHeader& h = headers_[Index(id)];
  // Appended records go behind all counted ones; e.g. 10 base and 2 added records give index 12
  // and then an added count of 3.
  const int64_t index = int64_t{h.base_count} + h.added_count;
  // The counts are int32 words: a file already at the largest count takes no
  // more (nor does one whose counts are damaged).
  if (h.base_count < 0 || h.added_count < 0 || index >= INT32_MAX) {
    return Status::InvalidArgument(Printf("%s holds the largest number of records (%" PRId32 " + %" PRId32
                                          "); no record can be added",
                                          std::string(SpecOf(id).name).c_str(), h.base_count, h.added_count));
  }
  // The record is written and flushed before the count, so a failed count write leaves it outside
  // the counted records.
  if (Status s = WriteRecord(id, index, record); !s.ok()) return s;
  if (Status s = WriteCount(id, kAddedCountOffset, h.added_count, h.added_count + 1); !s.ok()) return s;
  ++h.added_count;
  return index;
}

Status DataFileSet::SetBaseCount(DataFileId id, int32_t count) {
  if (!is_open(id)) return Status::NotFound(std::string(SpecOf(id).name) + " is not open");
  // The cached base count changes only after the word has been flushed.
  if (Status s = WriteCount(id, kBaseCountOffset, header(id).base_count, count); !s.ok()) return s;
  headers_[Index(id)].base_count = count;
  return Status::Ok();
}

Status DataFileSet::WriteHoldSeries(int index, std::span<const uint8_t, kHoldIdSeriesSize> text) {
  if (!is_open(kHold)) return Status::NotFound("Hold.dat is not open");
  // Only series held in memory, at most kHoldIdSeriesRoom of them, can be rewritten.
  if (index < 0 || index >= static_cast<int>(hold_.series.size())) {
    return Status::InvalidArgument(Printf("Hold.dat holds no id series %d", index));
  }
  const uint64_t at = 12 + static_cast<uint64_t>(index) * kHoldIdSeriesSize;
  if (Status s = Put(kHold, at, text); !s.ok()) return s;
  if (Status s = Flush(kHold); !s.ok()) return s;
  // The in-memory copy changes only after the write has been flushed.
  std::copy(text.begin(), text.end(), hold_.series[static_cast<size_t>(index)].begin());
  return Status::Ok();
}

Result<int64_t> DataFileSet::AppendHoldRecord(std::span<const uint8_t> record) {
  if (!is_open(kHold)) return Status::NotFound("Hold.dat is not open");
  // Hold.dat's added count counts batch records, so the next one goes at that index.
  const int64_t index = hold_.batch_count;
  if (index < 0 || index >= INT32_MAX) return Status::InvalidArgument("Hold.dat takes no further batch record");
  if (Status s = WriteRecord(kHold, index, record); !s.ok()) return s;
  if (Status s = WriteCount(kHold, kAddedCountOffset, hold_.batch_count, hold_.batch_count + 1); !s.ok()) return s;
  ++hold_.batch_count;
  // Keeps the cached header's added count equal to batch_count.
  headers_[Index(kHold)].added_count = hold_.batch_count;
  return index;
}

Status DataFileSet::DropLastRecord(DataFileId id) {
  if (!is_open(id)) return Status::NotFound(std::string(SpecOf(id).name) + " is not open");
  DataFileHeader& h = headers_[Index(id)];
  // Desktop records are never dropped; only the count shrinks, and the record's bytes stay in the
  // file.
  if (h.added_count <= 0) return Status::InvalidArgument("no record appended on the handheld");
  if (Status s = WriteCount(id, kAddedCountOffset, h.added_count, h.added_count - 1); !s.ok()) return s;
  --h.added_count;
  return Status::Ok();
}

// Writes and flushes one count word; callers update their cached count only on Ok.
Status DataFileSet::WriteCount(DataFileId id, int offset, int32_t old_count, int32_t count) {
  uint8_t word[4];
  StoreLe32(word, count);
  if (Status s = Put(id, static_cast<uint64_t>(offset), word); !s.ok()) return s;
  if (Status s = Flush(id); !s.ok()) {
    // Reported as failed, so the file must not keep the count either.
    StoreLe32(word, old_count);
    (void)Put(id, static_cast<uint64_t>(offset), word);
    return s;
  }
  return Status::Ok();
}

Status DataFileSet::WriteSow(const SowRecord& record) {
  const DataFileHeader& h = header(DataFileId::kSoer);
  // A sow's place is her file number minus one; e.g. number 1 is written at index 0.
  const int64_t number = record.file_number();
  if (number < 1 || number > int64_t{h.base_count} + h.added_count) {
    return Status::InvalidArgument("sow file number " + std::to_string(number) + " lies outside Soer.dat");
  }
  return WriteRecord(DataFileId::kSoer, number - 1, record.bytes());
}

Status DataFileSet::CreateSow(int index, SowRecord record) {
  const DataFileHeader& h = header(DataFileId::kSoer);
  const int64_t next = int64_t{h.base_count} + h.added_count + 1;
  // File numbers are int16, so the sow file takes at most INT16_MAX sows.
  if (next > INT16_MAX) return Status::InvalidArgument("Soer.dat holds no room for another sow");
  record.set_file_number(static_cast<int16_t>(next));
  // The record is in Soer.dat, with its count raised, before it enters the table.
  Result<int64_t> appended = AppendRecord(DataFileId::kSoer, record.bytes());
  if (!appended.ok()) return appended.status();
  return InsertSow(index, record);
}

Status DataFileSet::InsertSow(int index, const SowRecord& record) {
  sow_table_.Insert(index, record);
  return CreateMissingSideRecords(std::span<const SowRecord>(&record, 1));
}

Status DataFileSet::CreateMissingSideRecords(std::span<const SowRecord> sows) {
  // Many sows at an opening: each side file is flushed once, after its records.
  for (DataFileId id : kSideFiles) {
    // Closed side files are skipped; each open one is handled in kSideFiles order.
    if (!is_open(id)) continue;
    const int size = SpecOf(id).record_size;
    const int64_t start = SpecOf(id).records_start;
    auto file_size = file(id)->Size();
    if (!file_size.ok()) return file_size.status();
    const uint64_t had = *file_size;
    // known tracks the end the file will have, so a later sow in the same call whose record lies
    // within it is not written again.
    uint64_t known = had;
    for (const SowRecord& sow : sows) {
      // A record without a file position has no side records (and must never
      // be written over the header).
      const int64_t p = sow.file_number() - 1;
      if (p < 0) continue;
      // E.g. with 24-byte records from offset 12 and a file of 84 bytes, file number 3 ends at 84
      // and is skipped, while number 4 ends at 108 and is written.
      const auto end = static_cast<uint64_t>(start + (p + 1) * size);
      if (end <= known) continue;  // the file holds the record already
      const std::vector<uint8_t> record = NewSideRecord(id, size, sow);
      if (Status s = PutRecord(id, p, record); !s.ok()) return s;
      known = std::max(known, end);
    }
    // A file that got no new record is not flushed.
    if (known != had) {
      if (Status s = Flush(id); !s.ok()) return s;
    }
  }
  return Status::Ok();
}

void InstallProcessDataFileSet(DataFileSet* set) { g_process_set = set; }

// Requires a set installed through InstallProcessDataFileSet.
DataFileSet& ProcessDataFileSet() { return *g_process_set; }

}  // namespace veltrano::trugo
