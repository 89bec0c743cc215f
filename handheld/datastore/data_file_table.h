// The files of the handheld's data-file set, in the order in which they are
// opened, with the condition under which each is opened and whether it must
// carry the set's generation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace veltrano::trugo {

enum class DataFileId : int {
  kSoer,       // "Soer.dat"     sows
  kHaen,       // "Haen.dat"     sow events
  kBehand,     // "Behand.dat"   sow treatment courses
  kUngdyr,     // "Ungdyr.dat"   young stock registrations
  kUBehand,    // "UBehand.dat"  young stock treatment courses
  kPolte,      // "Polte.dat"    gilts
  kBestil,     // "Bestil.dat"   orders
  kPHaen,      // "PHaen.dat"    gilt events
  kPBehand,    // "PBehand.dat"  gilt treatment courses
  kHold,       // "Hold.dat"     performance-test batches
  kPTrans,     // "PTrans.dat"   gilt feeding stations
  kPBesog,     // "PBesog.dat"   gilt station visits
  kTrans,      // "Trans.dat"    sow feeding stations
  kBesog,      // "Besog.dat"    sow station visits
  kNedap,      // "Nedap.dat"
  kBigDutch,   // "BigDutch.dat"
  kSchauer,    // "Schauer.dat"
  kManneBck,   // "ManneBck.dat"
  kVelos,      // "Velos.dat"
  kStiData,    // "StiData.dat"  DM5020 pens
  kSoData,     // "SoData.dat"   DM5020 sows
  kStiData2,   // "StiData2.dat" second DM5020 pen set
  kFunkiPen,   // "FunkiPen.dat"
  kFunkiSow,   // "FunkiSow.dat"
  kBigDuSti,   // "BigDuSti.dat" Big Dutchman pens
  kSchauerP,   // "SchauerP.dat" Schauer pens
  kPellonP,    // "PellonP.dat"  Pellon pens
  kDm6000,     // "DM6000.dat"   DM6000 pens
};

inline constexpr int kDataFileCount = 28;

enum class OpenRule {
  kAlways,              // opened; created when missing
  kWhenExists,          // opened when the file exists
  kWhenOpenCreate,      // opened when `after` is open; created when missing
  kWhenOpenAndExists,   // opened when `after` is open and the file exists
};

// What the header's count words say about the file's length, so a file
// shorter than its counts is caught before anything reads it.
enum class CountRule {
  kNone,           // the words are no record counts
  kBase,           // baseCount records
  kBasePlusAdded,  // baseCount + addedCount records
  kSpecial,        // the file's own rule (Hold.dat, the pen-set files)
  kCells,          // baseCount is the cells per animal: one animal's cells must fit
};

struct DataFileSpec {
  DataFileId id;
  std::string_view name;
  int record_size;          // bytes per record; 0 when the file decides (cells, pen length)
  int records_start;        // file offset of record 0
  OpenRule rule;
  std::optional<DataFileId> after;  // the file this one needs open
  bool checked;             // must carry the set's generation
  CountRule counts;
};

inline constexpr int kSowRecordSize = 100;
inline constexpr int kEventRecordSize = 44;
inline constexpr int kGiltRecordSize = 87;
inline constexpr int kOrderRecordSize = 139;
inline constexpr int kHoldIdSeriesSize = 14;
inline constexpr int kHoldIdSeriesRoom = 100;
inline constexpr int kHoldBatchRecordSize = 1016;
inline constexpr int kVisitCellSize = 8;
inline constexpr int kDm6000RecordsStart = 1292;
inline constexpr int kDefaultPenRecordLength = 50;
// The pen screens keep one DM5020 pen record in a buffer of this size.
inline constexpr int kMaxPenRecordLength = 58;
inline constexpr int kControllerNameSize = 22;
// Extra bytes behind the counted records that are tolerated without asking.
inline constexpr int64_t kRecoverySlack = 1000;

const std::array<DataFileSpec, kDataFileCount>& DataFileTable();
const DataFileSpec& SpecOf(DataFileId id);

}  // namespace veltrano::trugo
