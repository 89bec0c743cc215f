/*
 * Exercises StationOverlay: the field table of each overlay kind, the choice of kind from a
 * transponder's flag bits, the checking of typed values, and Apply, which writes every ticked
 * field into a station data file for each sow on a SowWorkList. The fixture builds a WorkListHerd,
 * opens a list holding sows 1 and 4, then opens the overlay with a kind, enters or ticks values
 * and applies them to that list. Each test then reads the data files back as bytes and checks
 * fields found through At. A herd's files have to be set up before Open() runs, and the overlay
 * has to be opened before values are entered.
 */
#include "handheld/registers/worklist/station_overlay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handheld/registers/testing/work_list_test_herd.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;

// Colour names handed to EnterValue and ValueText; a colour field stores the position of the typed
// name in this list, so "Blue" is stored as 1.
const std::vector<std::string> kColours = {"Red", "Blue", "Green"};

// Zeroed per-sow records for the six sows of the herd.
Bytes RecordFile(size_t size, int sows = 6) {
  // The header is followed by size * sows zero bytes, so sow n's record starts at 12 + (n - 1) *
  // size, which is the layout At assumes.
  Bytes b = HeaderBytes(0, 0, 1);
  PutZeros(b, size * static_cast<size_t>(sows));
  return b;
}

// DM5020 pens 101 (open to sows) and 102 (status 5: takes none).
Bytes PenFile() {
  // Two 50-byte records follow the header, each with its pen number little-endian in bytes 48 and
  // 49 (101 becomes 0x65, 0x00) and byte 2 set to 5 only for pen 102.
  Bytes b = HeaderBytes(2, 50, 1);
  for (int pen : {101, 102}) {
    Bytes record(50, 0);
    record[2] = pen == 102 ? 5 : 0;
    record[48] = static_cast<uint8_t>(pen & 0xFF);
    record[49] = static_cast<uint8_t>(pen >> 8);
    Append(b, record);
  }
  PutZeros(b, 22);  // the barn name
  return b;
}

// Byte position of `offset` inside the record of 1-based sow `sow`, past a 12-byte header: At(4,
// 14, 3) = 12 + 3 * 14 + 3 = 57.
size_t At(int sow, size_t size, size_t offset) { return 12 + static_cast<size_t>(sow - 1) * size + offset; }

class StationOverlayTest : public ::testing::Test {
 protected:
  StationOverlayTest() : herd_(CurrentTestName()) {}

  // The cull list holds sow 1; sow 4 is added by hand.
  SowWorkList& Open() {
    // The herd's extra files and Trans records are taken at this point, so a test must fill them
    // in before calling Open().
    DataFileSet& set = herd_.Open();
    // A new list replaces the one from any earlier call, so a test that calls Open() twice works
    // on fresh rows.
    list_ = std::make_unique<SowWorkList>(set, herd_.rules, kToday);
    for (const WorkListEntry& e : list_->Menu()) {
      if (e.kind == WorkListKind::kCull) {
        EXPECT_TRUE(list_->BuildList(e).ok());
      }
    }
    // Index 3 is the fourth sow, so the list holds sows 1 and 4 in the 1-based numbering used by
    // At.
    list_->AddRow(3, -1, 0, "");
    return *list_;
  }
  Bytes File(const std::string& name) { return ReadFile(herd_.Data() / name); }

  WorkListHerd herd_;
  std::unique_ptr<SowWorkList> list_;
  // The overlay lives in the fixture, apart from the list, so one test can open and apply it
  // several times against the same list.
  StationOverlay overlay_;
};

TEST(StationOverlayKindsTest, RowsAndKindChoice) {
  // Expected field counts, indexed by overlay kind; index 0 is unused because kinds run from 1 to
  // 7, and every kind ends with a "Data" row.
  const int rows[] = {0, 7, 3, 11, 8, 7, 5, 7};
  for (int kind = 1; kind <= 7; ++kind) {
    EXPECT_EQ(static_cast<int>(OverlayFields(kind).size()), rows[kind]) << kind;
    EXPECT_EQ(OverlayFields(kind).back().label, "Data");
  }
  // The kind follows from the flag bits alone: 0x01 by itself gives the Trans overlay, and adding
  // 0x02 makes it Nedap.
  EXPECT_EQ(TransponderOverlayKind(0x01), kOverlayTrans);
  EXPECT_EQ(TransponderOverlayKind(0x01 | 0x02), kOverlayNedap);
  EXPECT_EQ(TransponderOverlayKind(0x04 | 0x08), kOverlaySchauer);
  EXPECT_EQ(TransponderOverlayKind(0x3F), kOverlayVelos);
}

TEST(StationOverlayKindsTest, TypedValuesAreCheckedAgainstTheirField) {
  StationOverlay overlay;
  overlay.Open(kOverlayBigDutchman);
  EXPECT_TRUE(overlay.EnterValue(3, "150", kColours));
  EXPECT_TRUE(overlay.ticked(3));
  // A refused entry leaves the stored value alone, so after "201" and "x" the field still holds
  // 150; empty text clears the tick and is accepted.
  EXPECT_FALSE(overlay.EnterValue(3, "201", kColours));
  EXPECT_FALSE(overlay.EnterValue(3, "x", kColours));
  EXPECT_EQ(overlay.value(3), 150);
  EXPECT_TRUE(overlay.EnterValue(3, "", kColours));
  EXPECT_FALSE(overlay.ticked(3));

  overlay.Open(kOverlayNedap);
  // Letter fields accept lower case and show the letter in upper case.
  EXPECT_TRUE(overlay.EnterValue(4, "n", kColours));
  EXPECT_EQ(overlay.ValueText(4, kColours), "N");
  EXPECT_FALSE(overlay.EnterValue(4, "X", kColours));
  overlay.Open(kOverlayVelos);
  EXPECT_TRUE(overlay.EnterValue(2, "uf", kColours));
  EXPECT_EQ(overlay.value(2), 4);
  EXPECT_FALSE(overlay.EnterValue(2, "U", kColours));
  EXPECT_TRUE(overlay.EnterValue(5, "Blue", kColours));
  EXPECT_EQ(overlay.value(5), 1);
  EXPECT_FALSE(overlay.EnterValue(5, "Pink", kColours));
  EXPECT_FALSE(overlay.EnterValue(4, "320299", kColours));  // no such date

  // Typing a station number ticks and sets "Sy." too; the values stay for the next opening.
  overlay.Open(kOverlayTrans);
  // A station number in row 1 also ticks row 0 and sets it to 1. After Close and Open the typed
  // value is still there, but its tick is gone.
  EXPECT_TRUE(overlay.EnterValue(1, "12", kColours));
  EXPECT_TRUE(overlay.ticked(0));
  EXPECT_EQ(overlay.value(0), 1);
  overlay.Close();
  overlay.Open(kOverlayTrans);
  EXPECT_EQ(overlay.ValueText(1, kColours), "12");
  EXPECT_FALSE(overlay.ticked(1));
}

TEST_F(StationOverlayTest, NothingTickedWritesNothing) {
  herd_.extra_files["Schauer.dat"] = RecordFile(14);
  Open();
  const Bytes before = File("Schauer.dat");
  overlay_.Open(kOverlaySchauer);
  ASSERT_TRUE(overlay_.EnterValue(2, "7", kColours));
  // With the only typed field unticked, Apply must leave the file byte-for-byte unchanged and
  // still close the overlay.
  overlay_.SetTicked(2, false);
  ASSERT_TRUE(overlay_.Apply(*list_, nullptr).ok());
  EXPECT_EQ(File("Schauer.dat"), before);
  EXPECT_FALSE(overlay_.is_open());
}

TEST_F(StationOverlayTest, ATickedFieldIsWrittenWithItsChangeBitForEveryListedSow) {
  herd_.extra_files["Schauer.dat"] = RecordFile(14);
  Open();
  overlay_.Open(kOverlaySchauer);
  ASSERT_TRUE(overlay_.EnterValue(2, "7", kColours));
  ASSERT_TRUE(overlay_.Apply(*list_, nullptr).ok());
  const Bytes schauer = File("Schauer.dat");
  for (int sow : {1, 4}) {
    // Both listed sows get the value 7 at offset 3 and the 16-bit change word 0x004, while sow 2
    // is not listed and stays zero.
    EXPECT_EQ(schauer[At(sow, 14, 3)], 7) << sow;
    EXPECT_EQ(Le16At(schauer, At(sow, 14, 0)), 0x004) << sow;
  }
  EXPECT_EQ(schauer[At(2, 14, 3)], 0);
}

TEST_F(StationOverlayTest, RestoreSetsOnlyTheChangeBits) {
  herd_.extra_files["Velos.dat"] = RecordFile(56);
  Open();
  overlay_.Open(kOverlayVelos);
  ASSERT_TRUE(overlay_.EnterValue(0, "12", kColours));
  // Ticking row 6 next to a typed station value sets only the change word (0x02 at offset 0) and
  // leaves the 16-bit field at offset 4 at zero.
  overlay_.SetTicked(6, true);
  ASSERT_TRUE(overlay_.Apply(*list_, nullptr).ok());
  const Bytes velos = File("Velos.dat");
  EXPECT_EQ(Le32At(velos, At(1, 56, 0)), 0x02);
  EXPECT_EQ(Le16At(velos, At(1, 56, 4)), 0);
}

TEST_F(StationOverlayTest, TransponderSeparationBitOnlyWithoutOut) {
  herd_.trans = std::vector<Bytes>(6, TransBytes(0, 0, 0, 0));
  Open();
  overlay_.Open(kOverlayTrans);
  overlay_.SetTicked(5, true);  // "S"
  ASSERT_TRUE(overlay_.EnterValue(4, "3", kColours));  // "U"
  ASSERT_TRUE(overlay_.Apply(*list_, nullptr).ok());
  // With "U" typed, "S" adds no 0x4000. The second Apply, with "S" alone, adds it on top of the
  // 0x0200 left by the first one.
  EXPECT_EQ(Le16At(File("Trans.dat"), At(1, 24, 0)), 0x0200);
  overlay_.Open(kOverlayTrans);
  overlay_.SetTicked(5, true);
  ASSERT_TRUE(overlay_.Apply(*list_, nullptr).ok());
  EXPECT_EQ(Le16At(File("Trans.dat"), At(1, 24, 0)), 0x0200 | 0x4000);
}

TEST_F(StationOverlayTest, StationNumberSwitchesFeedingOnAndSetsThePen) {
  herd_.trans = std::vector<Bytes>(6, TransBytes(0, 0, 0, 0));
  herd_.trans[3] = TransBytes(1, 9, 0, 0);  // sow 4 feeds at station 9
  Open();
  overlay_.Open(kOverlayTrans);
  ASSERT_TRUE(overlay_.EnterValue(1, "12", kColours));
  ASSERT_TRUE(overlay_.Apply(*list_, nullptr).ok());
  const Bytes trans = File("Trans.dat");
  // Byte 2 becomes 1 and byte 3 the station 12, with change bits 0x0002 and 0x0004. The sow file
  // gets "12" as pen text and flag 0x40, and the list's pen cell is updated to match.
  EXPECT_EQ(trans[At(1, 24, 2)], 1);
  EXPECT_EQ(trans[At(1, 24, 3)], 12);
  EXPECT_EQ(Le16At(trans, At(1, 24, 0)), 0x0002 | 0x0004);
  const Bytes soer = File("Soer.dat");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&soer[12 + 44])), "12");  // no DM5020 pens: + 0
  EXPECT_EQ(Le16At(soer, 12 + 2) & 0x40, 0x40);
  EXPECT_EQ(list_->rows()[0].cells[kColPen].text, "12");

  // 0 typed in "St." alone keeps station feeding on.
  overlay_.Open(kOverlayTrans);
  // With "Sy." unticked, a 0 in "St." clears sow 4's station (9 becomes 0) but leaves her byte 2
  // at 1.
  ASSERT_TRUE(overlay_.EnterValue(1, "0", kColours));
  overlay_.SetTicked(0, false);
  ASSERT_TRUE(overlay_.Apply(*list_, nullptr).ok());
  EXPECT_EQ(File("Trans.dat")[At(4, 24, 2)], 1);
  EXPECT_EQ(File("Trans.dat")[At(4, 24, 3)], 0);
}

TEST_F(StationOverlayTest, ARefusedPenMoveLeavesStationFeedingAndIsReported) {
  herd_.trans = std::vector<Bytes>(6, TransBytes(1, 5, 0, 0));
  herd_.extra_files["StiData.dat"] = PenFile();
  herd_.extra_files["SoData.dat"] = RecordFile(24);
  Open();
  overlay_.Open(kOverlayDm5020);
  ASSERT_TRUE(overlay_.EnterValue(0, "102", kColours));
  std::vector<int> refused;
  ASSERT_TRUE(overlay_.Apply(*list_, &refused).ok());
  // Pen 102 takes no sows, so both listed sows are reported; their station feeding byte stays 1
  // and SoData's pen word stays 0.
  EXPECT_EQ(refused.size(), 2u);
  EXPECT_EQ(File("Trans.dat")[At(1, 24, 2)], 1);
  EXPECT_EQ(Le16At(File("SoData.dat"), At(1, 24, 10)), 0);

  overlay_.Open(kOverlayDm5020);
  ASSERT_TRUE(overlay_.EnterValue(0, "101", kColours));
  refused.clear();
  ASSERT_TRUE(overlay_.Apply(*list_, &refused).ok());
  EXPECT_TRUE(refused.empty());
  // An open pen is written to SoData at offset 10, clears the Trans feeding byte, sets change bit
  // 0x0002 and writes "101" as the sow's pen text.
  EXPECT_EQ(Le16At(File("SoData.dat"), At(1, 24, 10)), 101);
  EXPECT_EQ(File("Trans.dat")[At(1, 24, 2)], 0);  // pen feeding replaces the station
  EXPECT_EQ(Le16At(File("Trans.dat"), At(1, 24, 0)) & 0x0002, 0x0002);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&File("Soer.dat")[12 + 44])), "101");
}

}  // namespace
}  // namespace veltrano::trugo
