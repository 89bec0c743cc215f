// The 1016-byte records of "Hold.dat" behind its id series: test batches
// (first byte 2 open, 3 closed) and the litter records of the gilt numbering
// (first byte 0 open for numbering, 1 numbered). Multi-byte fields are
// unaligned and read byte by byte; the record keeps all its bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "handheld/datastore/data_file_table.h"
#include "handheld/datastore/fixed_record.h"

namespace veltrano::trugo {

namespace batch_layout {
inline constexpr int kState = 0;
// Test batch
inline constexpr int kSex = 1;
inline constexpr int kFlags = 2;
inline constexpr int kOrigin = 3;  // 0 when created on the handheld
inline constexpr int kBreed = 4, kBreedSize = 6;
inline constexpr int kBatchId = 10;   // int32
inline constexpr int kAnimalCount = 14;  // int16
inline constexpr int kAnimals = 16, kAnimalSize = 20, kMaxAnimals = 50;
inline constexpr int kAnimalId = 0, kAnimalIdSize = 14;
inline constexpr int kAnimalWeight = 14, kAnimalTestDay = 16, kAnimalBirthDay = 18;
// Litter record
inline constexpr int kLitterSow = 1;    // int16: the sow's file number
inline constexpr int kLitterCount = 3;  // int16
inline constexpr int kLitterAnimals = 5, kLitterAnimalSize = 31, kMaxLitterAnimals = 32;
inline constexpr int kLitterTag = 14;   // int32
inline constexpr int kLitterSex = 18;
inline constexpr int kLitterPen = 19, kLitterPenSize = 5;
inline constexpr int kLitterEarMark = 24, kLitterEarMarkSize = 7;
}  // namespace batch_layout

inline constexpr uint8_t kLitterOpen = 0;
inline constexpr uint8_t kLitterNumbered = 1;
inline constexpr uint8_t kBatchOpen = 2;
inline constexpr uint8_t kBatchClosed = 3;
inline constexpr uint8_t kBatchCreatedHere = 0x01;
inline constexpr uint8_t kBatchChangedHere = 0x02;

// One animal of a test batch.
struct BatchAnimal {
  std::string dyr_id;
  int16_t weight = 0;
  int16_t test_day = 0;
  int16_t birth_day = 0;
};

// One animal of a litter record.
struct LitterAnimal {
  std::string dyr_id;
  int32_t tag = 0;
  uint8_t sex = 0;
  std::string pen;
  std::string ear_mark;
};

class BatchRecord : public FixedRecord<kHoldBatchRecordSize> {
 public:
  BatchRecord() = default;
  explicit BatchRecord(const Bytes& bytes) : FixedRecord(bytes) {}

  uint8_t state() const { return bytes_[batch_layout::kState]; }
  void set_state(uint8_t v) { bytes_[batch_layout::kState] = v; }
  bool is_test_batch() const { return state() == kBatchOpen || state() == kBatchClosed; }
  // Litter records are those of state 0 or 1; higher states never are.
  bool is_litter() const { return state() == kLitterOpen || state() == kLitterNumbered; }

  // --- Test batch ---------------------------------------------------------
  uint8_t sex() const { return bytes_[batch_layout::kSex]; }
  void set_sex(uint8_t v) { bytes_[batch_layout::kSex] = v; }
  uint8_t flags() const { return bytes_[batch_layout::kFlags]; }
  void add_flags(uint8_t f) { bytes_[batch_layout::kFlags] = static_cast<uint8_t>(bytes_[batch_layout::kFlags] | f); }
  void set_origin(uint8_t v) { bytes_[batch_layout::kOrigin] = v; }
  std::string breed() const { return TextAt(batch_layout::kBreed, batch_layout::kBreedSize); }
  void set_breed(std::string_view v) { SetTextAt(batch_layout::kBreed, batch_layout::kBreedSize, v); }
  int32_t batch_id() const { return Int32At(batch_layout::kBatchId); }
  void set_batch_id(int32_t v) { SetInt32At(batch_layout::kBatchId, v); }
  // The stored count, kept within 0..50 so a damaged record never reads past
  // its entries.
  int animal_count() const;
  void set_animal_count(int v) { SetInt16At(batch_layout::kAnimalCount, static_cast<int16_t>(v)); }
  // REQUIRES: 0 <= i < 50.
  BatchAnimal animal(int i) const;
  void set_animal(int i, const BatchAnimal& a);
  std::string animal_id(int i) const;
  // Removes entry i: the following move up, the freed last entry is cleared
  // and the count drops by one when i was a counted entry.
  void RemoveAnimal(int i);

  // --- Litter record --------------------------------------------------------
  int16_t litter_sow() const { return Int16At(batch_layout::kLitterSow); }
  void set_litter_sow(int16_t v) { SetInt16At(batch_layout::kLitterSow, v); }
  // The stored count, kept within 0..32.
  int litter_count() const;
  void set_litter_count(int v) { SetInt16At(batch_layout::kLitterCount, static_cast<int16_t>(v)); }
  // REQUIRES: 0 <= i < 32.
  LitterAnimal litter_animal(int i) const;
  void set_litter_animal(int i, const LitterAnimal& a);
  void clear_litter_animal(int i);
};

}  // namespace veltrano::trugo
