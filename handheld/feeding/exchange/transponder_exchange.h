// "Opdatere" for a transponder-station controller: the changed station
// records of the sows ("Trans.dat") or of the gilts ("PTrans.dat") go to the
// controller's station table. The node's type, read once at the start,
// chooses the register map: a node of type 4000 has one, every other type
// the other.
#pragma once

#include <cstdint>

#include "handheld/feeding/common/record_files.h"
#include "handheld/feeding/exchange/exchange_progress.h"
#include "handheld/feeding/exchange/node_registers.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

// Today as the controller's date bytes and weekday table take it.
struct ExchangeDate {
  int day = 1;      // 1..31
  int month = 1;    // 1..12
  int weekday = 1;  // 1 = Monday ... 7 = Sunday
};
ExchangeDate TodayForExchange();

// The places of one station slot d (0-based) in a register map.
struct StationRegisterMap {
  bool type_4000 = false;
  // The daily table: register, offset of the slot, length.
  uint16_t table_register() const { return type_4000 ? 100 : 386; }
  uint16_t table_offset(int d) const { return static_cast<uint16_t>(type_4000 ? d * 16 + 6 : d * 8); }
  int table_length() const { return type_4000 ? 9 : 8; }
  // The "U" place.
  uint16_t out_register() const { return type_4000 ? 94 : 367; }
  uint16_t out_offset(int d) const { return static_cast<uint16_t>(type_4000 ? d * 14 + 5 : d); }
  // The weekday table: entry k (1-based) at (k - 1) × 6 + 2.
  uint16_t weekday_register() const { return type_4000 ? 106 : 394; }
};

class TransponderExchange {
 public:
  // REQUIRES: all three outlive the exchange.
  TransponderExchange(NodeRegisters& node, RecordFiles& files, ExchangeProgress& progress)
      : node_(node), files_(files), progress_(progress) {}

  // Sends the changed records of `file` ("Trans.dat" or "PTrans.dat"),
  // `records` of them; true when every step succeeded.
  bool Run(DataFileId file, int records, const ExchangeDate& today);

 private:
  Status Exchange(DataFileId file, int records, const ExchangeDate& today, bool& warn);
  Status SendRecord(std::vector<uint8_t>& record, const ExchangeDate& today);
  Status SendOnStation(int d, int8_t on, const ExchangeDate& today);
  Status SendOutMark(int d, uint8_t out, const ExchangeDate& today);
  Status RewriteDailyTable(int d, bool to_100);

  NodeRegisters& node_;
  RecordFiles& files_;
  ExchangeProgress& progress_;
  StationRegisterMap map_;
};

}  // namespace veltrano::trugo
