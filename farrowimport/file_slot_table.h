// The import's access to the record manager: a table of 50 file slots, each
// an in-use flag and the position block of an open file, one wrapper per
// record-manager operation, the cloning of an empty file from a template,
// and the opening of a registration file with its one error box.
//
// As with the record manager's client library, one data length and one last
// status are shared by all calls: the caller sets the data length before a
// call and reads the last status after it, before making the next one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "farrowimport/error_box.h"
#include "farrowimport/import_log.h"
#include "platform/recordmanager/record_manager.h"

namespace veltrano::brovik {

// The folder of the empty template files, below the current folder.
inline constexpr char kTemplateDirectory[] = ".\\REG_FIL\\";
// Room for a registration file's full path and for a template's path.
inline constexpr size_t kMaxFilePath = 54;
inline constexpr size_t kMaxTemplatePath = 55;
// Key length the wrappers pass (the size of their key buffers).
inline constexpr uint8_t kKeyBufferLength = 255;

class TFileSlotTable {
 public:
  static constexpr int kSlotCount = 50;

  // REQUIRES: the three outlive the table.
  TFileSlotTable(recordmanager::RecordManagerCall& record_manager, ErrorBox& error_box, ImportLog& log);

  // Opens `path` in the lowest free slot; returns the slot, or -1 when no
  // slot is free (last status: file table full, no record-manager call).
  // The slot is marked open only when the status is 0.
  int BtrOpen(std::string_view owner, std::string_view path, int8_t mode);
  // Frees the slot on status 0. REQUIRES: the slot is open.
  void BtrClose(int slot);
  // Inserts data length bytes of `record`; the key buffer (255 bytes)
  // receives the key of `key_number`.
  void BtrInsert(int slot, const uint8_t* record, uint8_t* key_buffer, int8_t key_number);
  // Creates `path` from the 512-byte `spec` (data length set by the caller).
  void BtrCreate(int slot, uint8_t* spec, std::string_view path);
  // Reads the slot's file specification (512 bytes, data length set by the
  // caller) and extension name (64 bytes).
  void BtrStat(int slot, uint8_t* spec, uint8_t* name_buffer);

  // Reads the first (or the next) record of the slot's file into `record`
  // (data length in: its room; out: the record's length).
  void BtrStep(int slot, bool first, uint8_t* record);

  // A record-manager transaction around inserts into any of the open files:
  // End puts them on disk together; Abort drops them.
  void BtrBeginTransaction();
  void BtrEndTransaction();
  void BtrAbortTransaction();

  // Makes `new_path` an empty file with the definition of `template_path`.
  // Failures show only in the open that follows.
  void CloneFileSpec(std::string_view template_path, std::string_view new_path);

  // Opens registration directory + `name`, cloning it from its template
  // when it is missing (unless the registration directory is the template
  // folder itself). Returns the slot, or -1 after the error box "Filen: ...
  // kunne ikke åbnes!". A path with no room in its buffer is refused with
  // a log line and the same box.
  int OpenRegFile(std::string_view name);
  // The error box of OpenRegFile for registration directory + `name`.
  void ShowCannotOpen(std::string_view name);

  bool IsOpen(int slot) const { return slot >= 0 && slot < kSlotCount && slots_[slot].in_use == 1; }

  uint32_t data_length = 0;
  int16_t last_status = 0;
  std::string registration_directory;

 private:
  struct Slot {
    int32_t in_use = 0;
    std::array<uint8_t, recordmanager::kPositionBlockSize> position_block{};
  };

  // One call without a file.
  void CallWithoutFile(uint16_t operation);
  // One call with the path in a key buffer of kKeyBufferLength bytes.
  void CallWithPath(uint16_t operation, int slot, void* data, std::string_view path, int8_t key_number);

  recordmanager::RecordManagerCall& record_manager_;
  ErrorBox& error_box_;
  ImportLog& log_;
  std::array<Slot, kSlotCount> slots_{};
};

}  // namespace veltrano::brovik
