// The handheld's data-file set: the files the desktop prepares, opened
// together, checked against the sow file's generation, held open while the
// program runs and changed in place, record by record, with every change
// written through at once.
//
// The data location is a folder of the device root: "My Documents" normally,
// the program folder when synchronisation runs over the network.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/data_file_header.h"
#include "handheld/datastore/data_file_table.h"
#include "handheld/datastore/data_store_prompts.h"
#include "handheld/datastore/desktop_event_order.h"
#include "handheld/datastore/file_system.h"
#include "handheld/datastore/handheld_settings.h"
#include "handheld/datastore/sow_table.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

// The handheld's file system on the host: "\My Documents\" is
// root/My Documents, "\Windows\" root/Windows, the program folder
// root/Program Files/Trugo, the registry root/Windows/registry.reg.
struct DeviceRoot {
  std::filesystem::path root;

  std::filesystem::path MyDocuments() const { return root / "My Documents"; }
  std::filesystem::path WindowsFolder() const { return root / "Windows"; }
  std::filesystem::path ProgramFolder() const { return root / "Program Files" / "Trugo"; }
  std::filesystem::path RegistryFile() const { return WindowsFolder() / "registry.reg"; }
  // The folder of the data files in the given synchronisation mode.
  std::filesystem::path DataFolder(bool network_sync_mode) const {
    return network_sync_mode ? ProgramFolder() : MyDocuments();
  }
};

// The text lists the desktop may leave beside the data files.
inline constexpr std::string_view kCodeListName = "koder.txt";
inline constexpr std::string_view kJournalListName = "journal.txt";

// The note of a raise of the set's generation, file by file: two int32
// words, the generation raised from and the one raised to; cleared (zeros)
// once every file is raised, and kept in the data location, so the next raise
// rewrites it in place. Found at the next opening, a raise note tells a raise
// cut short (files at both generations) from a set that mixes files of
// different sets, and the raise is completed.
inline constexpr std::string_view kGenerationRaiseName = "Generation.raise";
inline constexpr size_t kGenerationRaiseSize = 8;

// Presence flags: what the last opening found. A flag whose file was not
// opened is 0.
struct PresenceFlags {
  int16_t StationFiles = 0;      // bits: 1 Trans, 2 Nedap, 4 BigDutch, 8 Schauer, 0x10 ManneBck, 0x20 Velos
  int16_t MainStationKind = 0;  // 1 Besog, 2 Nedap, 4 BigDutch, 16 ManneBck, 32 Velos: the last opened
  int16_t PenFiles = 0;          // bits: 1 StiData, 2 FunkiPen, 4 BigDuSti, 8 SchauerP, 0x10 PellonP, 0x20 DM6000
  int16_t PenSowFiles = 0;      // bits: 1 SoData, 2 FunkiSow
  int16_t HasSecondPenSet = 0;
  int16_t HasGiltFiles = 0;     // Polte.dat and Bestil.dat
  int16_t HasGiltEvents = 0;
  int16_t HasGiltCourses = 0;
  int16_t HasSowCourses = 0;
  int16_t HasYoungStockCourses = 0;
  int16_t HasGiltStations = 0;
  int16_t HasGiltVisits = 0;
};

// What "Hold.dat" holds in front of its batch records.
struct HoldIndex {
  int32_t series_count = -1;   // id series in the file; -1 without Hold.dat
  int32_t batch_count = -1;    // batch records; -1 without Hold.dat
  int32_t test_mode = -1;      // -1 without Hold.dat
  // The first 100 id series (14 bytes each); the file may hold more.
  std::vector<std::array<uint8_t, kHoldIdSeriesSize>> series;
  // File offset of batch record 0.
  int64_t BatchRecordsStart() const { return 16 + int64_t{kHoldIdSeriesSize} * series_count; }
};

// Texts the sow card carries from one event into the next; emptied at every
// opening.
struct RememberedTexts {
  std::string LastPerson;  // at most 9 bytes
  std::string LastBoar1;   // at most 7 bytes each
  std::string LastBoar2;
  std::string LastBoar3;
};

class DataFileSet {
 public:
  DataFileSet(DeviceRoot root, FileSystem& fs, DataStorePrompts& prompts);
  ~DataFileSet();
  DataFileSet(const DataFileSet&) = delete;
  DataFileSet& operator=(const DataFileSet&) = delete;

  // Where the data lives; the synchronisation screen switches it after it
  // moved the files (SetFileNames).
  bool NetworkSyncMode() const { return network_sync_mode_; }
  void SetNetworkSyncMode(bool on) { network_sync_mode_ = on; }
  const DeviceRoot& root() const { return root_; }
  std::filesystem::path ProgramFolder() const { return root_.ProgramFolder(); }

  // The data location followed by `name`; with `other` the location the
  // opposite synchronisation mode would use.
  std::filesystem::path DataFilePath(std::string_view name, bool other = false) const;

  // Whether `name` exists in the data location; sets LastFileSize().
  bool DataFileExists(std::string_view name);

  // Opens `name` for reading and writing, or creates it (header 0, 0,
  // `header.generation`) when it does not exist, and reads its header.
  // With `check`, a generation other than `reference` fails. A failure shows
  // the file's name and returns false. The file object is left in `file`.
  bool OpenDataFile(std::string_view name, std::unique_ptr<RandomAccessFile>& file, DataFileHeader& header,
                    bool check, int32_t reference);

  // Reads the settings file and opens the whole set; false means the
  // program cannot go on. In network mode without data it opens nothing and
  // returns true with LocalDataPending() clear.
  bool OpenDataFiles();

  // Frees the sow table and the text lists, closes the settings file and
  // every data file that is open.
  void CloseDataFiles();

  // Deletes every "*.dat" file of the data location but the settings file,
  // then every "*.txt" file. Failures are ignored.
  void DeleteDataFiles();

  // The files that make up the set in the data location: the settings
  // file, every file of the last opening and the text lists that opening
  // found. They move together when the synchronisation mode changes.
  std::vector<std::string> SetFileNames() const;

  // --- State of the opening -------------------------------------------
  bool LocalDataPending() const { return local_data_pending_; }
  void SetLocalDataPending(bool pending) { local_data_pending_ = pending; }
  uint32_t LastFileSize() const { return last_file_size_; }
  const PresenceFlags& flags() const { return flags_; }
  int32_t MatingDayOffset() const { return mating_day_offset_; }
  int32_t WeaningDayOffset() const { return weaning_day_offset_; }
  int16_t PenRecordLength() const { return pen_record_length_; }
  const std::string& ControllerName1() const { return controller_name1_; }
  const std::string& ControllerName2() const { return controller_name2_; }
  const HoldIndex& hold() const { return hold_; }
  int32_t GiltCount() const { return header(DataFileId::kPolte).base_count; }
  const std::vector<std::string>& VelosColours() const { return velos_colours_; }
  const std::vector<std::string>& opened_files() const { return opened_files_; }
  RememberedTexts& remembered_texts() { return remembered_; }

  // "koder.txt" and "journal.txt" as read: a line feed, then the file's
  // bytes; nullopt when the file was absent.
  const std::optional<std::string>& code_list() const { return code_list_; }
  const std::optional<std::string>& journal_list() const { return journal_list_; }

  SettingsFile& settings_file() { return settings_; }
  const HandheldSettings& settings() const { return settings_.values(); }

  SowTable& sow_table() { return sow_table_; }
  const SowTable& sow_table() const { return sow_table_; }

  // --- Files and records -------------------------------------------------
  bool is_open(DataFileId id) const { return files_[Index(id)] != nullptr; }
  // The open file, or null.
  RandomAccessFile* file(DataFileId id) const { return files_[Index(id)].get(); }
  // The header words as read at the opening (and as this layer changed them).
  const DataFileHeader& header(DataFileId id) const { return headers_[Index(id)]; }
  // The order of an event file's desktop part, as the opening found it.
  // REQUIRES: `id` is kHaen or kPHaen.
  const DesktopEventOrder& desktop_event_order(DataFileId id) const {
    return id == DataFileId::kHaen ? haen_order_ : phaen_order_;
  }

  // Bytes per record (pen files: the pen record length; visit files: the
  // cells per animal times 8).
  int64_t RecordSize(DataFileId id) const;
  // File offset of record `index`.
  int64_t RecordOffset(DataFileId id, int64_t index) const;

  // Every write below is on the device (flushed) when it returns, so a
  // change the screen acknowledges survives a power loss. An append flushes
  // the record before it counts it.

  // Reads record `index` into `record` (sized to the record); returns the
  // number of bytes read, fewer when the file does not hold it.
  Result<size_t> ReadRecord(DataFileId id, int64_t index, std::span<uint8_t> record);
  // Writes record `index` in place.
  Status WriteRecord(DataFileId id, int64_t index, std::span<const uint8_t> record);
  // Writes `record` behind the last one, then rewrites addedCount. Returns
  // the new record's index; refused when the counts are at their largest
  // (base + added would pass the largest int32) or damaged.
  Result<int64_t> AppendRecord(DataFileId id, std::span<const uint8_t> record);

  // Rewrites header word 0 (the files that count their records there alone,
  // "Ungdyr.dat") and keeps it as the set's count.
  Status SetBaseCount(DataFileId id, int32_t count);

  // "Hold.dat": rewrites id series `index` in memory and in the file. An
  // index outside the series held in memory fails and writes nothing.
  Status WriteHoldSeries(int index, std::span<const uint8_t, kHoldIdSeriesSize> text);
  // "Hold.dat": writes a batch record behind the last one, then the new batch
  // count into header word 1. Returns the new record's index.
  Result<int64_t> AppendHoldRecord(std::span<const uint8_t> record);

  // Drops the last record appended on the handheld: addedCount - 1 is
  // written; the record's bytes stay behind the counted ones.
  // REQUIRES: addedCount > 0.
  Status DropLastRecord(DataFileId id);

  // Writes a sow record in place at its file number. A file number outside
  // the sow file fails and writes nothing.
  Status WriteSow(const SowRecord& record);

  // Creates a sow: `record` gets the next file number, is appended to the
  // sow file (addedCount raised) and inserted into the sow table at `index`
  // (from FindSowIndex) with her side records. When the append fails
  // nothing is inserted.
  Status CreateSow(int index, SowRecord record);

  // Inserts a copy of `record` into the sow table at `index` (from
  // FindSowIndex) and creates the sow's missing records in the open per-sow
  // side files. The caller writes the sow record itself.
  Status InsertSow(int index, const SowRecord& record);

 private:
  static size_t Index(DataFileId id) { return static_cast<size_t>(id); }

  // The generations an interrupted raise went from and to.
  struct GenerationRaise {
    int32_t from = 0;
    int32_t to = 0;
  };

  void ResetOpening();
  Status CreateDataFile(std::string_view name, std::unique_ptr<RandomAccessFile>& file, DataFileHeader& header);
  bool OpenExistingDataFile(std::string_view name, std::unique_ptr<RandomAccessFile>& file, DataFileHeader& header,
                            bool check, int32_t reference);
  bool CheckFileLength(const DataFileSpec& spec, uint64_t size);
  bool ReadDesktopEventOrder(DataFileId id);
  bool FinishOpening(int32_t reference, const std::vector<DataFileId>& created, const std::vector<DataFileId>& behind);
  bool RefuseWrite(const Status& status);
  void ReadSpecialContents(DataFileId id);
  void AskRecovery(DataFileId id);
  // Writes the generation word without flushing; the raise flushes the files
  // together.
  Status PutGeneration(DataFileId id, int32_t generation);
  Status FlushFiles(const std::vector<DataFileId>& ids);
  Status RaiseGeneration(int32_t reference);
  static int32_t NextGeneration(int32_t generation);
  std::optional<GenerationRaise> ReadGenerationRaise();
  Status WriteGenerationRaise(const GenerationRaise& raise);
  void ClearGenerationRaise();
  // The opening's checks of the sow file, before anything is written.
  bool ReadSowFile();
  // Writes `data` at `offset` of an open file without flushing it.
  Status Put(DataFileId id, uint64_t offset, std::span<const uint8_t> data);
  Status PutRecord(DataFileId id, int64_t index, std::span<const uint8_t> record);
  Status Flush(DataFileId id) { return file(id)->Flush(); }
  // Writes and flushes a count word of the header; when that fails the old
  // count is put back, so a change reported as failed is not counted.
  Status WriteCount(DataFileId id, int offset, int32_t old_count, int32_t count);
  void ReadTextList(std::string_view name, std::optional<std::string>& buffer);
  bool ShowFileFailure(std::string_view text);
  int Ask(std::initializer_list<int> rows, PromptButtons buttons);
  Status CreateMissingSideRecords(std::span<const SowRecord> sows);

  DeviceRoot root_;
  FileSystem& fs_;
  DataStorePrompts& prompts_;
  bool network_sync_mode_ = false;

  std::array<std::unique_ptr<RandomAccessFile>, kDataFileCount> files_;
  std::array<DataFileHeader, kDataFileCount> headers_{};
  SettingsFile settings_;
  SowTable sow_table_;
  std::optional<std::string> code_list_;
  std::optional<std::string> journal_list_;
  // Whether the last opening found the text lists; kept after closing so the
  // lists move with the set.
  bool had_code_list_ = false;
  bool had_journal_list_ = false;

  std::vector<std::string> opened_files_;
  bool local_data_pending_ = false;
  uint32_t last_file_size_ = 0;
  uint64_t found_size_ = 0;  // the whole size behind last_file_size_
  PresenceFlags flags_;
  int32_t mating_day_offset_ = 0;
  int32_t weaning_day_offset_ = 0;
  int16_t pen_record_length_ = kDefaultPenRecordLength;
  std::string controller_name1_;
  std::string controller_name2_;
  HoldIndex hold_;
  DesktopEventOrder haen_order_;
  DesktopEventOrder phaen_order_;
  std::vector<std::string> velos_colours_;
  RememberedTexts remembered_;
};

// Every name a file of a set can have: the settings file, each data file of
// the table and the text lists. The files of one set lie in one folder.
std::vector<std::string_view> AnySetFileNames();

// The process-wide set the screens reach. Installed by the start-up.
// REQUIRES: a set is installed before ProcessDataFileSet() is called.
void InstallProcessDataFileSet(DataFileSet* set);
DataFileSet& ProcessDataFileSet();

}  // namespace veltrano::trugo
