/*
 * Chooses the pen column text for a sow from the station record files that are open. With neither
 * the Trans nor the SoData file open, the Nedap pen or the sow's current pen is used. Otherwise
 * the transponder in-station flag and the DM5020 pen are combined.
 */
#include "handheld/registers/worklist/work_list_pen_cell.h"

#include "handheld/feeding/stations/station_record.h"

namespace veltrano::trugo {
namespace {

constexpr int kNedapPen = 7;

// The record's value at `offset`, or `missing` when it cannot be read.
int32_t StationValue(RecordFiles& files, StationSystem system, const SowRecord& sow, int offset, FieldType type,
                     int32_t missing) {
  Result<StationRecord> record = ReadStationRecord(files, system, sow.file_number() - 1);
  // A failed read yields `missing`, so a sow without a station record counts as unset.
  return record.ok() ? record->GetAt(offset, type) : missing;
}

}  // namespace

std::string PenCellText(RecordFiles& files, const SowRecord& sow) {
  const bool trans = files.IsOpen(DataFileId::kTrans);
  const bool dm5020 = files.IsOpen(DataFileId::kSoData);
  if (!trans && !dm5020) {
    if (files.IsOpen(DataFileId::kNedap)) {
      // A Nedap pen of 0 falls back to the sow's current pen.
      const int32_t pen = StationValue(files, StationSystem::kNedap, sow, kNedapPen, FieldType::kUint8, 0);
      if (pen != 0) return std::to_string(pen);
    }
    return sow.current_pen();
  }
  const int32_t in_station =
      trans ? StationValue(files, StationSystem::kTrans, sow, trans_layout::kInStation, FieldType::kInt8, -1) : -1;
  const int32_t pen =
      dm5020 ? StationValue(files, StationSystem::kDm5020, sow, dm5020_sow_layout::kPen, FieldType::kInt16, -1) : -1;
  if (in_station >= 1 && pen >= 1) return "---";
  if (pen >= 1) return std::to_string(pen);
  if (in_station >= 1) {
    const int32_t station = StationValue(files, StationSystem::kTrans, sow, trans_layout::kStation, FieldType::kUint8, 0);
    // Station 5 shows "2005" when DM5020 pens are open and "5" when they are not.
    if (station >= 1) return std::to_string(station + (dm5020 ? 2000 : 0));
  }
  // Also reached when the sow is in a station but her station number is below 1.
  return "";
}

}  // namespace veltrano::trugo
