/*
 * Holds one station record's bytes and edits them through the station_layouts tables. A record
 * starts blank from the constructor, or from file bytes through FromBytes or ReadStationRecord. It
 * goes back whole through WriteStationRecord. Numbered access finds the field with FindField and
 * then uses the raw offset accessors. The change bits at offset 0 are read and written at the
 * layout's width.
 */
#include "handheld/feeding/stations/station_record.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/base/byte_order.h"

namespace veltrano::trugo {

StationRecord::StationRecord(StationSystem system)
    : system_(system), bytes_(static_cast<size_t>(LayoutOf(system).size), 0) {
  // These defaults are stored raw, so a blank record carries no change bits. The Trans in-station
  // -1 becomes byte 0xFF.
  switch (system) {
    case StationSystem::kTrans:
    case StationSystem::kTransGilt:
      SetAt(trans_layout::kInStation, FieldType::kInt8, -1);
      break;
    case StationSystem::kDm5020:
      SetAt(dm5020_sow_layout::kPen, FieldType::kInt16, -1);
      break;
    case StationSystem::kFunki:
      SetAt(funki_sow_layout::kPen, FieldType::kInt16, -1);
      break;
    case StationSystem::kBigDutchman:
      bytes_[big_dutchman_layout::kMix] = bytes_[big_dutchman_layout::kSection] = bytes_[big_dutchman_layout::kGroup] =
          1;
      break;
    default:
      break;
  }
}

StationRecord StationRecord::FromBytes(StationSystem system, std::span<const uint8_t> bytes) {
  return StationRecord(system, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

uint32_t StationRecord::change_bits() const {
  // Widths 1 and 2 are widened to uint32; every other width is read as 4 bytes.
  switch (layout().change_bits_size) {
    case 1:
      return bytes_[0];
    case 2:
      return LoadLeU16(bytes_.data());
    default:
      return LoadLeU32(bytes_.data());
  }
}

void StationRecord::set_change_bits(uint32_t bits) {
  switch (layout().change_bits_size) {
    case 1:
      bytes_[0] = static_cast<uint8_t>(bits);
      break;
    case 2:
      StoreLeU16(bytes_.data(), static_cast<uint16_t>(bits));
      break;
    default:
      StoreLeU32(bytes_.data(), bits);
      break;
  }
}

// offset + FieldSize(type) must lie within the record.
int32_t StationRecord::GetAt(int offset, FieldType type) const {
  const uint8_t* p = bytes_.data() + offset;
  switch (type) {
    case FieldType::kInt8:
      return static_cast<int8_t>(*p);
    case FieldType::kUint8:
      return *p;
    case FieldType::kInt16:
      return LoadLe16(p);
    case FieldType::kInt32:
      return LoadLe32(p);
    case FieldType::kFloat32:
      // The float is converted toward zero, so 2.7 reads as 2 and -2.7 as -2.
      return static_cast<int32_t>(GetFloatAt(offset));
  }
  return 0;
}

float StationRecord::GetFloatAt(int offset) const {
  return std::bit_cast<float>(LoadLeU32(bytes_.data() + offset));
}

void StationRecord::SetAt(int offset, FieldType type, int32_t value) {
  uint8_t* p = bytes_.data() + offset;
  switch (type) {
    case FieldType::kInt8:
    case FieldType::kUint8:
      *p = static_cast<uint8_t>(value);
      break;
    case FieldType::kInt16:
      StoreLe16(p, static_cast<int16_t>(value));
      break;
    case FieldType::kInt32:
      StoreLe32(p, value);
      break;
    case FieldType::kFloat32:
      SetFloatAt(offset, static_cast<float>(value));
      break;
  }
}

void StationRecord::SetFloatAt(int offset, float value) {
  StoreLeU32(bytes_.data() + offset, std::bit_cast<uint32_t>(value));
}

int32_t StationRecord::Get(int number) const {
  const StationField* f = FindField(system_, number);
  return f == nullptr ? 0 : GetAt(f->offset, f->type);
}

float StationRecord::GetFloat(int number) const {
  const StationField* f = FindField(system_, number);
  if (f == nullptr) return 0;
  return f->type == FieldType::kFloat32 ? GetFloatAt(f->offset) : static_cast<float>(GetAt(f->offset, f->type));
}

void StationRecord::Set(int number, int32_t value) {
  const StationField* f = FindField(system_, number);
  if (f == nullptr) return;
  if (f->type == FieldType::kFloat32) {
    SetFloat(number, static_cast<float>(value));
    return;
  }
  // The value is clamped before it is stored. For example, Trans Set(2, 55) stores 40 and ORs in
  // bit 1 << 2 = 0x04.
  SetAt(f->offset, f->type, std::clamp(value, f->min, f->max));
  MarkChanged(uint32_t{1} << number);
  const bool trans = system_ == StationSystem::kTrans || system_ == StationSystem::kTransGilt;
  // The out mark is cleared raw, so field 9's change bit stays as it was.
  if (trans && number == trans_layout::kFieldInStation && value == 1) {
    SetAt(trans_layout::kOutMark, FieldType::kUint8, 0);
  }
}

void StationRecord::SetFloat(int number, float value) {
  const StationField* f = FindField(system_, number);
  if (f == nullptr) return;
  if (f->type != FieldType::kFloat32) {
    Set(number, static_cast<int32_t>(value));
    return;
  }
  // NaN and values below min become max(min, 0), so -3.5 in "FEs" (min 0) stores 0. The upper end
  // is not clamped.
  if (std::isnan(value) || value < static_cast<float>(f->min)) value = static_cast<float>(std::max(f->min, 0));
  SetFloatAt(f->offset, value);
  MarkChanged(uint32_t{1} << number);
}

Result<StationRecord> ReadStationRecord(RecordFiles& files, StationSystem system, int64_t index) {
  const StationLayout& layout = LayoutOf(system);
  std::vector<uint8_t> bytes(static_cast<size_t>(layout.size));
  Result<size_t> read = files.ReadRecord(layout.file, index, bytes);
  if (!read.ok()) return read.status();
  // A short read, such as an index past the file's end, gives the blank record rather than an
  // error. Only a failed read returns its status.
  if (*read < bytes.size()) return StationRecord(system);
  return StationRecord::FromBytes(system, bytes);
}

Status WriteStationRecord(RecordFiles& files, const StationRecord& record, int64_t index) {
  // The whole byte vector is written, including bytes no table describes.
  return files.WriteRecord(record.layout().file, index, record.bytes());
}

}  // namespace veltrano::trugo
