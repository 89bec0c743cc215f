// The orders of "Bestil.dat": 139-byte records that the desktop prepares
// (header word 0 = the number of orders); the handheld only rewrites the
// number ordered. A gilt's order field holds the 0-based order index.
#pragma once

#include <cstdint>
#include <string>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/fixed_record.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

namespace order_layout {
// Key at 0 (4 bytes), customer at 4 (11), day at 15, number ordered at 17, age at 19, sex at 20,
// breed at 21 (5). Then come texts of 51, 31 and 31 bytes at 26, 77 and 108; 108 + 31 = 139 ends
// the record.
inline constexpr int kChoiceKey = 0;  // int32: non-zero = gilts may be chosen
inline constexpr int kCustomer = 4, kCustomerSize = 11;
inline constexpr int kDay = 15;       // int16
inline constexpr int kOrdered = 17;   // int16
inline constexpr int kAgeWeeks = 19;  // int8
inline constexpr int kSex = 20;       // int8
inline constexpr int kBreed = 21, kBreedSize = 5;
inline constexpr int kText1 = 26, kText1Size = 51;
inline constexpr int kCustomer2 = 77, kCustomer2Size = 31;
inline constexpr int kText2 = 108, kText2Size = 31;
}  // namespace order_layout

// A typed view of one record's bytes. Each getter reads its field at the offset above, and each
// setter writes into the same byte image. Changes stay in this copy until it is passed to
// OrderFile::Write. Text fields have a fixed byte width.
class OrderRecord : public FixedRecord<kOrderRecordSize> {
 public:
  OrderRecord() = default;
  explicit OrderRecord(const Bytes& bytes) : FixedRecord(bytes) {}

  int32_t choice_key() const { return Int32At(order_layout::kChoiceKey); }
  void set_choice_key(int32_t v) { SetInt32At(order_layout::kChoiceKey, v); }
  std::string customer() const { return TextAt(order_layout::kCustomer, order_layout::kCustomerSize); }
  void set_customer(std::string_view v) { SetTextAt(order_layout::kCustomer, order_layout::kCustomerSize, v); }
  int16_t day() const { return Int16At(order_layout::kDay); }
  void set_day(int16_t v) { SetInt16At(order_layout::kDay, v); }
  int16_t ordered() const { return Int16At(order_layout::kOrdered); }
  void set_ordered(int16_t v) { SetInt16At(order_layout::kOrdered, v); }
  // Age and sex are single bytes read as signed, so a stored byte above 127 comes back negative.
  int8_t age_weeks() const { return static_cast<int8_t>(bytes_[order_layout::kAgeWeeks]); }
  void set_age_weeks(int8_t v) { bytes_[order_layout::kAgeWeeks] = static_cast<uint8_t>(v); }
  int8_t sex() const { return static_cast<int8_t>(bytes_[order_layout::kSex]); }
  void set_sex(int8_t v) { bytes_[order_layout::kSex] = static_cast<uint8_t>(v); }
  std::string breed() const { return TextAt(order_layout::kBreed, order_layout::kBreedSize); }
  void set_breed(std::string_view v) { SetTextAt(order_layout::kBreed, order_layout::kBreedSize, v); }
  std::string text1() const { return TextAt(order_layout::kText1, order_layout::kText1Size); }
  void set_text1(std::string_view v) { SetTextAt(order_layout::kText1, order_layout::kText1Size, v); }
  std::string customer2() const { return TextAt(order_layout::kCustomer2, order_layout::kCustomer2Size); }
  void set_customer2(std::string_view v) { SetTextAt(order_layout::kCustomer2, order_layout::kCustomer2Size, v); }
  std::string text2() const { return TextAt(order_layout::kText2, order_layout::kText2Size); }
  void set_text2(std::string_view v) { SetTextAt(order_layout::kText2, order_layout::kText2Size, v); }
};

// Index-based access to the orders through the shared file set; it holds no records of its own.
class OrderFile {
 public:
  // REQUIRES: `set` outlives this object.
  explicit OrderFile(DataFileSet& set) : set_(set) {}
  // The number of orders; 0 without "Bestil.dat".
  int count() const;
  // Read and Write both return InvalidArgument for an index outside 0..count()-1.
  Result<OrderRecord> Read(int index) const;
  Status Write(int index, const OrderRecord& record);

 private:
  DataFileSet& set_;
};

}  // namespace veltrano::trugo
