/*
 * Holds the fixed description of all 28 data files, one DataFileSpec row per DataFileId, and hands
 * it out whole or by id. SpecOf finds a row by using the id's integer value as the array index.
 * That works only because a compile-time check proves every row's id equals its position. In the
 * table as written, each `after` names an earlier row, so a walk in table order reaches a needed
 * file before the file that needs it.
 */
#include "handheld/datastore/data_file_table.h"

namespace veltrano::trugo {
namespace {

using enum DataFileId;
using enum OpenRule;
using enum CountRule;

// Columns are id, name, bytes per record, offset of record 0, open rule, needed file, generation
// check and count rule. For example, Bestil.dat is opened once Polte.dat is open and is created
// when missing. Hold.dat's records start at 0 and DM6000.dat's at kDm6000RecordsStart; every other
// file's start at 12.
constexpr std::array<DataFileSpec, kDataFileCount> kTable{{
    {kSoer, "Soer.dat", kSowRecordSize, 12, kAlways, std::nullopt, false, kBasePlusAdded},
    {kHaen, "Haen.dat", kEventRecordSize, 12, kAlways, std::nullopt, true, kBasePlusAdded},
    {kBehand, "Behand.dat", 20, 12, kWhenExists, std::nullopt, true, kBasePlusAdded},
    {kUngdyr, "Ungdyr.dat", kEventRecordSize, 12, kAlways, std::nullopt, true, kBasePlusAdded},
    {kUBehand, "UBehand.dat", 41, 12, kWhenExists, std::nullopt, true, kBasePlusAdded},
    {kPolte, "Polte.dat", kGiltRecordSize, 12, kWhenExists, std::nullopt, true, kBase},
    {kBestil, "Bestil.dat", kOrderRecordSize, 12, kWhenOpenCreate, kPolte, true, kBase},
    {kPHaen, "PHaen.dat", kEventRecordSize, 12, kWhenOpenAndExists, kBestil, true, kBasePlusAdded},
    {kPBehand, "PBehand.dat", 20, 12, kWhenOpenAndExists, kPHaen, true, kBasePlusAdded},
    {kHold, "Hold.dat", kHoldBatchRecordSize, 0, kWhenOpenAndExists, kBestil, true, kSpecial},
    {kPTrans, "PTrans.dat", 24, 12, kWhenOpenAndExists, kBestil, true, kNone},
    {kPBesog, "PBesog.dat", 0, 12, kWhenOpenAndExists, kPTrans, true, kCells},
    {kTrans, "Trans.dat", 24, 12, kWhenExists, std::nullopt, true, kNone},
    {kBesog, "Besog.dat", 0, 12, kWhenOpenAndExists, kTrans, true, kCells},
    {kNedap, "Nedap.dat", 41, 12, kWhenExists, std::nullopt, true, kNone},
    {kBigDutch, "BigDutch.dat", 24, 12, kWhenExists, std::nullopt, true, kNone},
    {kSchauer, "Schauer.dat", 14, 12, kWhenExists, std::nullopt, true, kNone},
    {kManneBck, "ManneBck.dat", 46, 12, kWhenExists, std::nullopt, true, kNone},
    {kVelos, "Velos.dat", 56, 12, kWhenExists, std::nullopt, true, kNone},
    {kStiData, "StiData.dat", 0, 12, kWhenExists, std::nullopt, true, kSpecial},
    {kSoData, "SoData.dat", 24, 12, kWhenOpenAndExists, kStiData, true, kNone},
    {kStiData2, "StiData2.dat", 0, 12, kWhenOpenAndExists, kStiData, true, kSpecial},
    {kFunkiPen, "FunkiPen.dat", 91, 12, kWhenExists, std::nullopt, true, kBase},
    {kFunkiSow, "FunkiSow.dat", 9, 12, kWhenOpenAndExists, kFunkiPen, true, kNone},
    {kBigDuSti, "BigDuSti.dat", 31, 12, kWhenExists, std::nullopt, false, kBase},
    {kSchauerP, "SchauerP.dat", 24, 12, kWhenExists, std::nullopt, true, kBase},
    {kPellonP, "PellonP.dat", 20, 12, kWhenExists, std::nullopt, true, kBase},
    {kDm6000, "DM6000.dat", 60, kDm6000RecordsStart, kWhenExists, std::nullopt, false, kBase},
}};

// Compares each row's id, taken as an int, with its index and fails at the first row out of place.
constexpr bool TableInIdOrder() {
  for (int i = 0; i < kDataFileCount; ++i) {
    if (static_cast<int>(kTable[i].id) != i) return false;
  }
  return true;
}
static_assert(TableInIdOrder(), "the file table is indexed by DataFileId");

}  // namespace

const std::array<DataFileSpec, kDataFileCount>& DataFileTable() { return kTable; }

// The id must be one of the enumerators, because its value is used as the index without a range
// check.
const DataFileSpec& SpecOf(DataFileId id) { return kTable[static_cast<int>(id)]; }

}  // namespace veltrano::trugo
