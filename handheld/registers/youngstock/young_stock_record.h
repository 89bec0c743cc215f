// The registrations of young stock in "Ungdyr.dat": 44-byte records per pen
// (entries, deliveries, deaths, medicine, slaughter), header word 0 = their
// number N. The record at N is the new-entry record, dated today: a new
// registration is made by filling it in. Deleting sets the kind to 0.
#pragma once

#include <cstdint>
#include <string>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/fixed_record.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

namespace young_layout {
inline constexpr int kDay = 0;       // int16
inline constexpr int kKind = 2;      // int16
inline constexpr int kCount = 4;     // int16
inline constexpr int kWeight = 8;    // float: weight, or the amount of medicine (kind 4)
inline constexpr int kPen = 12, kPenSize = 5;
inline constexpr int kText = 17, kTextSize = 11;  // code (3), destination pen (2), person (4)
inline constexpr int kJournal = 28;  // int32
inline constexpr int kRemark = 32, kRemarkSize = 12;
}  // namespace young_layout

enum YoungStockKind : int16_t {
  kYoungNone = 0,
  kYoungEntry = 1,
  kYoungDelivery = 2,
  kYoungDead = 3,
  kYoungMedicine = 4,
  kYoungSlaughtered = 5,
};

class YoungStockRecord : public FixedRecord<kEventRecordSize> {
 public:
  YoungStockRecord() = default;
  explicit YoungStockRecord(const Bytes& bytes) : FixedRecord(bytes) {}

  int16_t day() const { return Int16At(young_layout::kDay); }
  void set_day(int16_t v) { SetInt16At(young_layout::kDay, v); }
  int16_t kind() const { return Int16At(young_layout::kKind); }
  void set_kind(int16_t v) { SetInt16At(young_layout::kKind, v); }
  int16_t count() const { return Int16At(young_layout::kCount); }
  void set_count(int16_t v) { SetInt16At(young_layout::kCount, v); }
  float weight() const;
  void set_weight(float v);
  std::string pen() const { return TextAt(young_layout::kPen, young_layout::kPenSize); }
  void set_pen(std::string_view v) { SetTextAt(young_layout::kPen, young_layout::kPenSize, v); }
  std::string text() const { return TextAt(young_layout::kText, young_layout::kTextSize); }
  void set_text(std::string_view v) { SetTextAt(young_layout::kText, young_layout::kTextSize, v); }
  int32_t journal() const { return Int32At(young_layout::kJournal); }
  void set_journal(int32_t v) { SetInt32At(young_layout::kJournal, v); }
  std::string remark() const { return TextAt(young_layout::kRemark, young_layout::kRemarkSize); }
  void set_remark(std::string_view v) { SetTextAt(young_layout::kRemark, young_layout::kRemarkSize, v); }
};

class YoungStockFile {
 public:
  // REQUIRES: `set` outlives this object.
  explicit YoungStockFile(DataFileSet& set) : set_(set) {}

  // N: the registrations; the new-entry record lies at N.
  int32_t count() const;
  // Registration `index` (0..N, the new-entry record included).
  Result<YoungStockRecord> Read(int32_t index) const;
  Status Write(int32_t index, const YoungStockRecord& record);
  // Stores `record` as registration N, counts it, then writes a cleared
  // new-entry record dated today behind it. The count is written before the
  // new-entry record, so the registration is counted once it is on file.
  // Returns its index.
  Result<int32_t> Append(const YoungStockRecord& record);

 private:
  DataFileSet& set_;
};

}  // namespace veltrano::trugo
