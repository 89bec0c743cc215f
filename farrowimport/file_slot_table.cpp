/*
 * Wraps record-manager calls around a table of file slots, each an in-use flag and a position
 * block that every call on that file passes. Each wrapper writes the shared last_status and reads
 * or resets the shared data_length. OpenRegFile builds the path and opens it with BtrOpen. When
 * the file is missing, CloneFileSpec copies the template's definition (open, stat, close, create)
 * and the file is opened again. Any failure ends in the error box.
 */
#include "farrowimport/file_slot_table.h"

#include <algorithm>
#include <cctype>

#include "platform/recordmanager/file_spec.h"

namespace veltrano::brovik {
namespace rm = recordmanager;

namespace {

// Folder texts compared as Windows compares them: without regard to case,
// either slash separating folders.
bool SameFolderText(std::string_view a, std::string_view b) {
  // Maps '/' to '\\' and folds case, so ".\\reg_fil\\" and "./REG_FIL/" both match the template
  // folder; texts of different length never match.
  auto fold = [](char c) { return c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace

TFileSlotTable::TFileSlotTable(rm::RecordManagerCall& record_manager, ErrorBox& error_box, ImportLog& log)
    : record_manager_(record_manager), error_box_(error_box), log_(log) {}

void TFileSlotTable::CallWithPath(uint16_t operation, int slot, void* data, std::string_view path,
                                  int8_t key_number) {
  // Zero-filled, so the path reaches the record manager followed by a zero.
  std::array<char, kKeyBufferLength> key{};
  // A path of 255 characters or more would leave no terminating zero, so it is refused without any
  // record-manager call.
  if (path.size() >= key.size()) {
    last_status = rm::kStatusInvalidFileName;
    return;
  }
  std::copy(path.begin(), path.end(), key.begin());
  // The key length passed is the whole buffer, not the path's length; data_length is whatever the
  // caller left.
  last_status = record_manager_.Call(operation, slots_[slot].position_block.data(), data, &data_length, key.data(),
                                     kKeyBufferLength, key_number);
}

int TFileSlotTable::BtrOpen(std::string_view owner, std::string_view path, int8_t mode) {
  // Picks the lowest free slot. A slot whose open failed is never marked, so it stays free.
  const auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.in_use == 0; });
  if (free == slots_.end()) {
    last_status = rm::kStatusFileTableFull;
    return -1;
  }
  const int slot = static_cast<int>(free - slots_.begin());
  // A writable copy, because the call takes a non-const data pointer.
  std::string owner_name(owner);
  data_length = 0;
  // The mode travels as the key number.
  CallWithPath(rm::kOpOpen, slot, owner_name.data(), path, mode);
  if (last_status == rm::kStatusOk) slots_[slot].in_use = 1;
  // The slot is returned even when the open failed, so callers must also check last_status.
  return slot;
}

void TFileSlotTable::BtrClose(int slot) {
  std::array<uint8_t, kKeyBufferLength> key{};
  data_length = 0;
  last_status = record_manager_.Call(rm::kOpClose, slots_[slot].position_block.data(), nullptr, &data_length,
                                     key.data(), kKeyBufferLength, 0);
  // On a failed close the slot stays marked in use.
  if (last_status == rm::kStatusOk) slots_[slot].in_use = 0;
}

void TFileSlotTable::BtrInsert(int slot, const uint8_t* record, uint8_t* key_buffer, int8_t key_number) {
  // Passes data_length bytes as the caller set them; the const_cast only fits the call's mutable
  // data pointer.
  last_status = record_manager_.Call(rm::kOpInsert, slots_[slot].position_block.data(), const_cast<uint8_t*>(record),
                                     &data_length, key_buffer, kKeyBufferLength, key_number);
}

void TFileSlotTable::BtrCreate(int slot, uint8_t* spec, std::string_view path) {
  CallWithPath(rm::kOpCreate, slot, spec, path, 0);
}

void TFileSlotTable::BtrStat(int slot, uint8_t* spec, uint8_t* name_buffer) {
  last_status = record_manager_.Call(rm::kOpStat, slots_[slot].position_block.data(), spec, &data_length,
                                     name_buffer, rm::kExtensionNameSize, 0);
}

void TFileSlotTable::BtrStep(int slot, bool first, uint8_t* record) {
  std::array<uint8_t, kKeyBufferLength> key{};
  last_status = record_manager_.Call(first ? rm::kOpStepFirst : rm::kOpStepNext, slots_[slot].position_block.data(),
                                     record, &data_length, key.data(), kKeyBufferLength, 0);
}

void TFileSlotTable::CallWithoutFile(uint16_t operation) {
  // A zeroed position block, since these calls name no file.
  std::array<uint8_t, rm::kPositionBlockSize> no_file{};
  data_length = 0;
  last_status = record_manager_.Call(operation, no_file.data(), nullptr, &data_length, nullptr, 0, 0);
}

void TFileSlotTable::BtrBeginTransaction() { CallWithoutFile(rm::kOpBeginTransaction); }
void TFileSlotTable::BtrEndTransaction() { CallWithoutFile(rm::kOpEndTransaction); }
void TFileSlotTable::BtrAbortTransaction() { CallWithoutFile(rm::kOpAbortTransaction); }

void TFileSlotTable::CloneFileSpec(std::string_view template_path, std::string_view new_path) {
  const int slot = BtrOpen("", template_path, rm::kModeNormal);
  // An open failure leaves its status for the next open in OpenRegFile to report.
  if (slot < 0 || last_status != rm::kStatusOk) return;
  std::array<uint8_t, rm::kFileSpecSize> spec{};
  std::array<uint8_t, rm::kExtensionNameSize> extension_name{};
  data_length = rm::kFileSpecSize;
  BtrStat(slot, spec.data(), extension_name.data());
  // Saved because BtrClose overwrites last_status.
  const int16_t stat_status = last_status;
  BtrClose(slot);
  if (stat_status != rm::kStatusOk) return;
  // Reset because the stat and the close changed data_length.
  data_length = rm::kFileSpecSize;
  // The close has just freed this slot, so its position block serves the create.
  BtrCreate(slot, spec.data(), new_path);
}

int TFileSlotTable::OpenRegFile(std::string_view name) {
  const std::string path = registration_directory + std::string(name);
  const std::string template_path = kTemplateDirectory + std::string(name);
  int slot = -1;
  // 54 characters at most. Example: a 46-character folder plus "terminal.reg" is 58, so it is
  // logged and no record-manager call is made.
  if (path.size() > kMaxFilePath) {
    last_status = rm::kStatusInvalidFileName;
    log_.Line("Path too long (more than " + std::to_string(kMaxFilePath) + " characters): " + path);
  } else {
    slot = BtrOpen("", path, rm::kModeNormal);
    // Only a missing file is cloned, and never into the template folder itself, so a missing
    // template there stays not found.
    if (last_status == rm::kStatusFileNotFound && !SameFolderText(registration_directory, kTemplateDirectory)) {
      if (template_path.size() > kMaxTemplatePath) {
        // last_status is still file not found here, so the check below gives -1.
        log_.Line("Path too long (more than " + std::to_string(kMaxTemplatePath) + " characters): " + template_path);
      } else {
        CloneFileSpec(template_path, path);
        slot = BtrOpen("", path, rm::kModeNormal);
      }
    }
    // Covers a failed first open, a clone whose reopen fails, and a full table.
    if (last_status != rm::kStatusOk) slot = -1;
  }
  if (slot < 0) ShowCannotOpen(name);
  return slot;
}

void TFileSlotTable::ShowCannotOpen(std::string_view name) {
  // Names the registration path even when the template was what failed.
  error_box_.Show("Fejl", "Filen: " + registration_directory + std::string(name) + " kunne ikke åbnes!");
}

}  // namespace veltrano::brovik
