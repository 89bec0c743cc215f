// The sow work list's bulk feeding-station overlay: fields of one feeding
// system's per-sow record ticked and given values, then written into the
// records of every listed sow with their change bits. Seven kinds, one per
// station system; the values survive closing the overlay until the list
// screen closes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/feeding/stations/station_layouts.h"
#include "handheld/feeding/stations/station_record.h"
#include "handheld/registers/worklist/sow_work_list.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

enum OverlayKind : int {
  kOverlayNone = 0,
  kOverlayTrans = 1,
  kOverlayDm5020 = 2,
  kOverlayNedap = 3,
  kOverlayBigDutchman = 4,
  kOverlaySchauer = 5,
  kOverlayManneBck = 6,
  kOverlayVelos = 7,
};

enum class OverlayCell { kCheck, kNumber, kLetter, kCode, kDate, kColour, kFixed };

struct OverlayField {
  std::string_view label;
  OverlayCell cell;
  int32_t min = 0, max = 0;  // the range the record's layout allows
  int offset = -1;           // -1: nothing stored
  FieldType type = FieldType::kUint8;
  uint32_t bit = 0;
};

// The kind "Transp." opens: the first present of Velos, ManneBck, Schauer,
// Big Dutchman, Nedap, else the transponder stations.
int TransponderOverlayKind(int station_files);

// The field rows of a kind, without the header row; the last is "Data"
// (Restore).
const std::vector<OverlayField>& OverlayFields(int kind);
StationSystem OverlaySystem(int kind);

class StationOverlay {
 public:
  void Open(int kind);
  void Close() { kind_ = kOverlayNone; }
  int kind() const { return kind_; }
  bool is_open() const { return kind_ != kOverlayNone; }
  int row_count() const { return static_cast<int>(OverlayFields(kind_).size()); }

  // Field rows count from 0 here (grid row - 1).
  bool ticked(int row) const { return ticked_[static_cast<size_t>(row)]; }
  void SetTicked(int row, bool on) { ticked_[static_cast<size_t>(row)] = on; }
  int16_t value(int row) const { return Values()[static_cast<size_t>(row)]; }
  // The value cell's text: "%d" (empty for 0), the Nedap letter, the Velos
  // code, the date, the colour name or the fixed text.
  std::string ValueText(int row, const std::vector<std::string>& colours) const;

  // A check box's new state: stored and the row ticked.
  void SetCheck(int row, bool on);
  // A typed value; false refuses it (out of range, unknown letter, code,
  // colour or date). An empty text unticks the row.
  bool EnterValue(int row, std::string_view text, const std::vector<std::string>& colours);

  // Writes the ticked fields into the records of every listed sow, from the
  // last row to the first. Sows whose pen move was refused are listed in
  // `refused` (their feeding is left as it was).
  Status Apply(SowWorkList& list, std::vector<int>* refused);

 private:
  std::array<int16_t, 15>& Values() { return kind_ == kOverlayDm5020 ? dm5020_values_ : values_; }
  const std::array<int16_t, 15>& Values() const { return kind_ == kOverlayDm5020 ? dm5020_values_ : values_; }
  bool RestoreTicked() const { return ticked(row_count() - 1); }
  Status ApplyToSow(SowWorkList& list, int sow_index, std::vector<int>* refused);
  Status ApplyTransponder(SowWorkList& list, int sow_index, StationRecord& trans);
  Status ApplyDm5020(SowWorkList& list, int sow_index, StationRecord& dm, std::vector<int>* refused);

  int kind_ = kOverlayNone;
  std::array<int16_t, 15> values_{};
  std::array<int16_t, 15> dm5020_values_{};  // five used
  std::array<bool, 15> ticked_{};
};

}  // namespace veltrano::trugo
