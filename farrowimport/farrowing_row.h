// One row of the farrowing-registration table "dat" as read from the
// database: its identity and the texts of the columns the import reads
// (NULL told apart), and its conversion into registration records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "farrowimport/registration_records.h"
#include "platform/base/status.h"

namespace veltrano::brovik {

enum Column {
  kSow, kTime, kStopTime, kAlive, kDead, kWeak,
  kAliveMore, kAliveTimeMore, kDeadMore, kDeadTimeMore, kMumiMore, kMumiTimeMore,
  kWeakMore, kWeakTimeMore, kBHelpMore, kBHelpTimeMore, kTempMore, kTempTimeMore,
  kMedMore, kMedTimeMore, kDosisMore, kOperatorMore,
  kColumnCount
};

inline constexpr std::array<const char*, kColumnCount> kColumnNames = {
    "Sow", "Time", "StopTime", "Alive", "Dead", "Weak",
    "AliveMore", "AliveTimeMore", "DeadMore", "DeadTimeMore", "MumiMore", "MumiTimeMore",
    "WeakMore", "WeakTimeMore", "BHelpMore", "BHelpTimeMore", "TempMore", "TempTimeMore",
    "MedMore", "MedTimeMore", "DosisMore", "OperatorMore"};

// The table, its identity column and the column that marks a row imported.
inline constexpr char kTableName[] = "dat";
inline constexpr char kIdColumn[] = "ID";
inline constexpr char kImportedColumn[] = "Delete";

// Room in the source texts: a list holds at most 199 characters, a line of
// a list at most 79.
inline constexpr size_t kMaxListLength = 199;
inline constexpr size_t kMaxLineLength = 79;

class FarrowingRow {
 public:
  int64_t id = 0;

  // UTF-8 texts as the database gives them; a NULL reads as "".
  const std::string& Text(Column column) const { return texts_[column]; }
  bool IsNull(Column column) const { return null_[column]; }
  void Set(Column column, std::string text) {
    texts_[column] = std::move(text);
    null_[column] = false;
  }
  void SetNull(Column column) {
    texts_[column].clear();
    null_[column] = true;
  }

 private:
  std::array<std::string, kColumnCount> texts_{};
  std::array<bool, kColumnCount> null_{};
};

enum class RegFile { kOttla, kTerminal };

struct PendingRecord {
  RegFile file;
  RecordBytes bytes;
};

// All records of a row in the order they are written: the farrowing record
// and the medicine records into "terminal.reg", then the events of each list
// and the length of the farrowing into "ottla.reg". The whole row is checked
// first: a failure names the column and what is wrong with it, and nothing
// of the row is to be written.
Result<std::vector<PendingRecord>> ConvertRow(const FarrowingRow& row);

}  // namespace veltrano::brovik
