/*
 * Reads, formats and stores the fields of a pen record, which are kept as little-endian bytes, and
 * formats filter values. Every accessor first asks Holds whether the bytes lie inside the record;
 * when they do not, reads give zero and writes do nothing. FieldNumber turns each numeric kind
 * into a double, which FieldText then formats. Typed input goes through PrepareTypedText before
 * StoreFieldText, which clamps whole numbers and rounds decimals into range instead of letting
 * them wrap. The change word at offset 0 is 32 bits wide for word size 4 and 16 bits otherwise.
 */
#include "handheld/feeding/pens/pen_field.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "handheld/datastore/text_helpers.h"
#include "platform/base/byte_order.h"
#include "platform/base/text.h"

namespace veltrano::trugo {

namespace {

// Typed text is cut to this many characters before it is parsed or stored.
constexpr size_t kTypedTextLimit = 40;

// The whole part of a value, held within the 32-bit range (a C cast of a
// float beyond it is undefined).
long WholePart(double value) {
  // NaN is handled first because std::clamp would pass it through unchanged.
  if (std::isnan(value)) return 0;
  value = std::clamp(value, -2147483648.0, 2147483647.0);
  return static_cast<long>(value);
}

std::string Format(const char* format, auto... args) {
  // snprintf cuts any output longer than 63 characters and always ends the buffer with a
  // terminator.
  char text[64];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace

// Text uses its descriptor's size. A kind outside the switch gives 0.
int FieldSize(const PenFieldDescriptor& field) {
  switch (field.kind) {
    case PenFieldKind::kText:
      return field.text_size;
    case PenFieldKind::kInt8:
    case PenFieldKind::kUInt8:
      return 1;
    case PenFieldKind::kInt16:
      return 2;
    case PenFieldKind::kInt32:
    case PenFieldKind::kFloat:
    case PenFieldKind::kThousandths:
      return 4;
  }
  return 0;
}

int8_t PenRecord::I8(int offset) const { return Holds(offset, 1) ? static_cast<int8_t>(bytes_[offset]) : 0; }
uint8_t PenRecord::U8(int offset) const { return Holds(offset, 1) ? bytes_[offset] : 0; }
int16_t PenRecord::I16(int offset) const { return Holds(offset, 2) ? LoadLe16(bytes_.data() + offset) : 0; }
int32_t PenRecord::I32(int offset) const { return Holds(offset, 4) ? LoadLe32(bytes_.data() + offset) : 0; }
float PenRecord::F32(int offset) const {
  return Holds(offset, 4) ? std::bit_cast<float>(LoadLeU32(bytes_.data() + offset)) : 0.0f;
}
void PenRecord::SetI8(int offset, int8_t value) {
  if (Holds(offset, 1)) bytes_[offset] = static_cast<uint8_t>(value);
}
void PenRecord::SetU8(int offset, uint8_t value) {
  if (Holds(offset, 1)) bytes_[offset] = value;
}
void PenRecord::SetI16(int offset, int16_t value) {
  if (Holds(offset, 2)) StoreLe16(bytes_.data() + offset, value);
}
void PenRecord::SetI32(int offset, int32_t value) {
  if (Holds(offset, 4)) StoreLe32(bytes_.data() + offset, value);
}
void PenRecord::SetF32(int offset, float value) {
  if (Holds(offset, 4)) StoreLeU32(bytes_.data() + offset, std::bit_cast<uint32_t>(value));
}

// Any word size other than 4 reads 16 bits, zero-extended through uint16_t, so 0x8001 comes back
// as 0x8001 and not as a negative number.
uint32_t PenRecord::ChangeBits(int word_size) const {
  if (word_size == 4) return static_cast<uint32_t>(I32(0));
  return static_cast<uint16_t>(I16(0));
}

void PenRecord::SetChangeBits(int word_size, uint32_t bits) {
  if (word_size == 4) {
    SetI32(0, static_cast<int32_t>(bits));
  } else {
    // Only the low 16 bits of `bits` are kept.
    SetI16(0, static_cast<int16_t>(static_cast<uint16_t>(bits)));
  }
}

double FieldNumber(const PenRecord& record, const PenFieldDescriptor& field) {
  // A field the record does not hold gives 0.
  if (!record.Holds(field)) return 0;
  switch (field.kind) {
    case PenFieldKind::kText:
      return 0;
    case PenFieldKind::kInt8:
      return record.I8(field.offset);
    case PenFieldKind::kUInt8:
      return record.U8(field.offset);
    case PenFieldKind::kInt16:
      return record.I16(field.offset);
    case PenFieldKind::kInt32:
      return record.I32(field.offset);
    case PenFieldKind::kFloat:
      return record.F32(field.offset);
    case PenFieldKind::kThousandths:
      // The stored integer is in thousandths, so 45670 gives 45.67.
      return record.I32(field.offset) / 1000.0;
  }
  return 0;
}

std::string FieldText(const PenRecord& record, const PenFieldDescriptor& field) {
  if (!record.Holds(field)) return {};
  switch (field.kind) {
    case PenFieldKind::kText: {
      const auto bytes = record.bytes().subspan(static_cast<size_t>(field.offset), static_cast<size_t>(field.text_size));
      // The text stops at the first zero byte or at text_size. For example, 51 bytes with no zero
      // give 51 characters.
      const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
      return std::string(bytes.begin(), end);
    }
    case PenFieldKind::kInt8:
    case PenFieldKind::kUInt8:
    case PenFieldKind::kInt16:
    case PenFieldKind::kInt32:
      return Format("%d", static_cast<int>(FieldNumber(record, field)));
    case PenFieldKind::kFloat:
    case PenFieldKind::kThousandths: {
      const double value = FieldNumber(record, field);
      // A positive decimals count gives fixed places, so 45.67 with 1 becomes "45.7". Otherwise
      // the whole part is shown, truncated toward zero.
      if (field.decimals > 0) return Format("%.*f", field.decimals, value);
      return Format("%ld", WholePart(value));
    }
  }
  return {};
}

std::string PrepareTypedText(std::string_view typed) {
  // Only the first comma becomes a point, so "45,5" turns into "45.5" and any later comma stays.
  std::string text(typed.substr(0, kTypedTextLimit));
  const size_t comma = text.find(',');
  if (comma != std::string::npos) text[comma] = '.';
  return text;
}

int64_t TypedWhole(std::string_view prepared, int64_t low, int64_t high) {
  // The leading integer is clamped to the kind's range, so "300" for a uint8 field becomes 255.
  return std::clamp(LeadingInteger(prepared), low, high);
}

bool StoreFieldText(PenRecord& record, const PenFieldDescriptor& field, std::string_view prepared) {
  if (!record.Holds(field)) return false;
  switch (field.kind) {
    case PenFieldKind::kText: {
      auto bytes = record.bytes().subspan(static_cast<size_t>(field.offset), static_cast<size_t>(field.text_size));
      // The field is zeroed first so that a shorter text leaves no old bytes behind. room keeps
      // the last byte free as a terminator, and a negative edit_limit stores nothing.
      std::fill(bytes.begin(), bytes.end(), uint8_t{0});
      const size_t room = bytes.empty() ? 0 : bytes.size() - 1;
      const size_t n = std::min({prepared.size(), room, static_cast<size_t>(std::max(field.edit_limit, 0))});
      std::memcpy(bytes.data(), prepared.data(), n);
      return true;
    }
    case PenFieldKind::kInt8:
      record.SetI8(field.offset, static_cast<int8_t>(TypedWhole(prepared, INT8_MIN, INT8_MAX)));
      return true;
    case PenFieldKind::kUInt8:
      record.SetU8(field.offset, static_cast<uint8_t>(TypedWhole(prepared, 0, UINT8_MAX)));
      return true;
    case PenFieldKind::kInt16:
      record.SetI16(field.offset, static_cast<int16_t>(TypedWhole(prepared, INT16_MIN, INT16_MAX)));
      return true;
    case PenFieldKind::kInt32:
      record.SetI32(field.offset, static_cast<int32_t>(TypedWhole(prepared, INT32_MIN, INT32_MAX)));
      return true;
    case PenFieldKind::kFloat: {
      const double value = ParseDecimal(prepared);
      constexpr double kMax = std::numeric_limits<float>::max();
      // NaN stores 0. Other values are clamped to the float range so the cast cannot overflow.
      record.SetF32(field.offset, static_cast<float>(std::isnan(value) ? 0.0 : std::clamp(value, -kMax, kMax)));
      return true;
    }
    case PenFieldKind::kThousandths: {
      // "45.67" becomes 45670 through llround, which rounds halves away from zero. The result is
      // clamped to the 32-bit range first.
      const double value = ParseDecimal(prepared) * 1000.0;
      record.SetI32(field.offset, static_cast<int32_t>(std::isnan(value) ? 0
                                                                        : std::llround(std::clamp(
                                                                              value, -2147483648.0, 2147483647.0))));
      return true;
    }
  }
  return false;
}

// Float and thousandths values are formatted as FieldText does, and text gives an empty string.
// Other kinds pass through int16_t, so -99 gives "-99" and 70000 wraps to "4464".
std::string FilterText(double value, PenFieldKind kind, int decimals) {
  switch (kind) {
    case PenFieldKind::kFloat:
    case PenFieldKind::kThousandths:
      if (decimals > 0) return Format("%.*f", decimals, value);
      return Format("%ld", WholePart(value));
    case PenFieldKind::kText:
      return {};
    default:
      return Format("%d", static_cast<int>(static_cast<int16_t>(WholePart(value))));
  }
}

}  // namespace veltrano::trugo
