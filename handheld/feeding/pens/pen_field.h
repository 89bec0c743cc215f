// The fields of a pen record as the pen screens see them: a descriptor per
// field (where it lies, how it is shown, typed and marked), a record buffer
// sized by the file's record length, and the shared reading, showing and
// storing of the plain field kinds. Fields are little-endian and unaligned,
// read and written byte by byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrano::trugo {

enum class PenFieldKind : uint8_t {
  kText,         // 8-bit text, zero-terminated within `size` bytes
  kInt8,
  kUInt8,
  kInt16,
  kInt32,
  kFloat,        // float32
  kThousandths,  // int32 count of thousandths, shown as value / 1000
};

inline constexpr int kNoFilter = -1;

struct PenFieldDescriptor {
  int label_row = 0;  // text table 6
  int width = 0;      // overview column width in pixels
  int offset = 0;     // in the record
  PenFieldKind kind = PenFieldKind::kInt16;
  int decimals = 0;
  int edit_limit = 0;          // most characters that may be typed
  uint32_t change_bit = 0;     // 0: never edited on the handheld
  int filter_slot = kNoFilter;
  int text_size = 0;           // kText: bytes of the field (terminator included)
  int maker_kind = 0;          // the maker table's own kind number, read only by it
  bool maker_flag = false;     // the maker table's own mark (DM5020: the curve flag)
};

// Bytes a field of `kind` takes (kText: its text_size).
int FieldSize(const PenFieldDescriptor& field);

// One pen record in memory, as long as the file's records. Every access to a
// field checks that it lies inside the record: a field beyond the record
// reads as absent and is never written.
class PenRecord {
 public:
  PenRecord() = default;
  explicit PenRecord(size_t length) : bytes_(length, 0) {}

  size_t length() const { return bytes_.size(); }
  std::span<uint8_t> bytes() { return bytes_; }
  std::span<const uint8_t> bytes() const { return bytes_; }
  void Clear() { std::fill(bytes_.begin(), bytes_.end(), uint8_t{0}); }

  bool Holds(int offset, int size) const {
    return offset >= 0 && size >= 0 && static_cast<size_t>(offset) + static_cast<size_t>(size) <= bytes_.size();
  }
  bool Holds(const PenFieldDescriptor& field) const { return Holds(field.offset, FieldSize(field)); }

  // Plain accessors; an access outside the record reads 0 and writes nothing.
  int8_t I8(int offset) const;
  uint8_t U8(int offset) const;
  int16_t I16(int offset) const;
  int32_t I32(int offset) const;
  float F32(int offset) const;
  void SetI8(int offset, int8_t value);
  void SetU8(int offset, uint8_t value);
  void SetI16(int offset, int16_t value);
  void SetI32(int offset, int32_t value);
  void SetF32(int offset, float value);

  // The change word at offset 0: 16 bits, or 32 for the files that keep
  // more than 16 fields.
  uint32_t ChangeBits(int word_size) const;
  void SetChangeBits(int word_size, uint32_t bits);
  void MarkChanged(int word_size, uint32_t bit) { SetChangeBits(word_size, ChangeBits(word_size) | bit); }

 private:
  std::vector<uint8_t> bytes_;
};

// The field's value as a number (kText: 0), for filters and halves.
double FieldNumber(const PenRecord& record, const PenFieldDescriptor& field);

// The field's text as the grids show it: text as stored, whole kinds "%d",
// float and thousandths "%.*f" with the field's decimals, or the whole part
// ("%ld") without decimals. Empty when the field lies outside the record.
std::string FieldText(const PenRecord& record, const PenFieldDescriptor& field);

// Typed text as the screens take it: at most 40 bytes, its first ',' turned
// into '.'.
std::string PrepareTypedText(std::string_view typed);

// The typed whole number held within [low, high] (typed text beyond the
// field's range is limited, never wrapped).
int64_t TypedWhole(std::string_view prepared, int64_t low, int64_t high);

// Stores prepared typed text in the field by its kind: whole kinds the
// leading whole number limited to their range, float and thousandths the
// decimal (ParseDecimal), text the typed characters within the field with a
// terminator. False (nothing written) when the field lies outside the record.
bool StoreFieldText(PenRecord& record, const PenFieldDescriptor& field, std::string_view prepared);

// "%d" of a filter value cut to a whole 16-bit number for whole kinds;
// "%.*f" with the decimals (or "%ld" of the whole part) for the others.
std::string FilterText(double value, PenFieldKind kind, int decimals);

}  // namespace veltrano::trugo
