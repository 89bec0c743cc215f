/*
 * Tests FeedingRows against card sets whose station files are built byte by byte by the helpers
 * below. Each test opens a set through the CardTest fixture, and Rows() shows a sow, wraps the set
 * in DataFileRecords and loads a FeedingRows over the model and those records. The test then types
 * text into controls with Commit, or applies events with ApplyEventToFeeding. It checks the view
 * from Show() and also the bytes actually written to disk, which Stored reads back past the
 * 12-byte file header.
 */
#include "handheld/sowcard/feeding_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "handheld/sowcard/testing/card_test_fixture.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;
using S = StationSystem;

// A per-sow file of three records of `size` bytes; `first` is sow 1's.
std::pair<std::string, Bytes> SowFile(std::string name, int size, Bytes first, int32_t word0 = 0,
                                      int32_t word1 = 0) {
  // The header comes first, then sow 1's record, then two zeroed records for sows 2 and 3, so only
  // the shown sow carries data.
  Bytes b = HeaderBytes(word0, word1, 1);
  // resize pads with zeros or cuts to `size`, so an empty `first` gives an all-zero record; for
  // example, Velos.dat gets 56 zero bytes.
  first.resize(static_cast<size_t>(size), 0);
  Append(b, first);
  PutZeros(b, static_cast<size_t>(2 * size));
  return {std::move(name), b};
}

// A 24-byte Trans record: byte 2 is the in-station flag, byte 3 the station, and bytes 12..15 the
// ration float in host byte order.
Bytes TransRecord(int in_station, int station, float ration = 0) {
  Bytes r(24, 0);
  r[2] = static_cast<uint8_t>(in_station);
  r[3] = static_cast<uint8_t>(station);
  std::memcpy(r.data() + 12, &ration, 4);
  return r;
}

// Two DM5020 pens (1 and 2, both taking sows; 50-byte records).
std::pair<std::string, Bytes> PenFile() {
  // Each pen record has its pen number in byte 48; every other byte is zero.
  Bytes b = HeaderBytes(2, 50, 1);
  for (int pen : {1, 2}) {
    Bytes r(50, 0);
    r[48] = static_cast<uint8_t>(pen);
    Append(b, r);
  }
  return {"StiData.dat", b};
}

// A 24-byte SoData record: byte 6 is set to 1, the pen is little-endian at 10..11, and the mark is
// little-endian at 22..23.
Bytes SoDataRecord(int pen, int mark = 0) {
  Bytes r(24, 0);
  r[6] = 1;
  r[10] = static_cast<uint8_t>(pen & 0xFF);
  r[11] = static_cast<uint8_t>((pen >> 8) & 0xFF);
  r[22] = static_cast<uint8_t>(mark & 0xFF);
  r[23] = static_cast<uint8_t>((mark >> 8) & 0xFF);
  return r;
}

class FeedingRowsTest : public CardTest {
 protected:
  // Rebuilds both objects on every call, so a fresh Open followed by Rows() never reuses records
  // loaded from an earlier set. files_ is replaced before rows_ is built over it.
  FeedingRows& Rows(int sow_index = 0) {
    ShowSow(sow_index);
    files_ = std::make_unique<DataFileRecords>(*set_);
    rows_ = std::make_unique<FeedingRows>(*model_, *files_);
    EXPECT_TRUE(rows_->Load().ok());
    return *rows_;
  }
  // Reads the file from disk again rather than the in-memory record, so it shows only what Commit
  // or an event has written; the bytes begin after the 12-byte header.
  Bytes Stored(const std::string& name, int size) const {
    const Bytes b = ReadFile(Data() / name);
    return Bytes(b.begin() + 12, b.begin() + 12 + size);
  }

  std::unique_ptr<DataFileRecords> files_;
  std::unique_ptr<FeedingRows> rows_;
};

TEST_F(FeedingRowsTest, TransFieldsAreClampedMarkedAndWrittenAtOnce) {
  Open({}, {}, {SowFile("Trans.dat", 24, TransRecord(1, 5))});
  FeedingRows& rows = Rows();
  FeedingView v = rows.Show();
  EXPECT_TRUE(v.shown[kTransRow]);
  EXPECT_TRUE(v.shown[kTransDetail]);
  EXPECT_EQ(v.master_pen_shown, false);

  struct Case {
    int control;
    const char* typed;
    int offset;
    int stored;
  } cases[] = {
      {1011, "55", 3, 40}, {1011, "-3", 3, 0}, {1014, "-150", 5, static_cast<uint8_t>(-99)},
      {1013, "7", 4, 7},   {1018, "3", 7, 3},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(*rows.Commit(c.control, c.typed)) << c.control;
    EXPECT_EQ(Stored("Trans.dat", 24)[static_cast<size_t>(c.offset)], c.stored) << c.control << " " << c.typed;
  }
  // The 16-bit word at offset 0 gains one bit per edited control; after these four controls, bits
  // 2, 4, 5 and 9 are set.
  EXPECT_EQ(Le16At(Stored("Trans.dat", 24), 0), (1 << 2) | (1 << 5) | (1 << 4) | (1 << 9));
  v = rows.Show();
  EXPECT_TRUE(v.deviation_shown);
  EXPECT_TRUE(v.ration_read_only);
  // In the station the sow's pen is her station.
  EXPECT_EQ(model_->sow().current_pen(), "0");

  // A comma decimal is accepted, and the negative ration "-2,5" is written as 0.0.
  ASSERT_TRUE(*rows.Commit(1015, "-2,5"));
  // Starts at 1 so that a record left unwritten cannot pass as 0.
  float ration = 1;
  std::memcpy(&ration, Stored("Trans.dat", 24).data() + 12, 4);
  EXPECT_EQ(ration, 0.0f);

  // Out of the station with Trans alone: the pen is the station number.
  ASSERT_TRUE(*rows.Commit(1011, "12"));
  // Once station 12 is set and control 1001 is set to "0", the test expects the sow's pen to read
  // as the station number and the master pen row to show.
  ASSERT_TRUE(*rows.Commit(1001, "0"));
  EXPECT_EQ(model_->sow().current_pen(), "12");
  EXPECT_EQ(rows.Show().master_pen_shown, true);
}

TEST_F(FeedingRowsTest, NoRowIsShownWithoutASowOrForARemovedOne) {
  // A removal event dated yesterday makes the sow removed, and the test expects no row and no
  // master-pen flag at all.
  Open({}, {EventBytes(1, 5, Today() - 1)}, {SowFile("Trans.dat", 24, TransRecord(1, 5))});
  FeedingRows& rows = Rows();
  EXPECT_EQ(model_->sow().status(), kStatusRemoved);
  FeedingView v = rows.Show();
  EXPECT_THAT(v.shown, ::testing::Each(false));
  EXPECT_FALSE(v.master_pen_shown.has_value());
  model_->set_sow_index(-1);
  ASSERT_TRUE(rows.Load().ok());
  EXPECT_THAT(rows.Show().shown, ::testing::Each(false));
  // With no sow shown, the test expects Load to leave -1 in the Trans in-station byte.
  EXPECT_EQ(rows.record(S::kTrans).GetAt(trans_layout::kInStation, FieldType::kInt8), -1);
}

TEST_F(FeedingRowsTest, PenFeedingWithTransShowsTheRowsOfTheSowsPlace) {
  struct Case {
    int in_station;
    int pen;
    std::vector<FeedingRow> rows;
  } cases[] = {
      {1, 2, {kTransRow, kPenFeedingRow}},
      {1, 0, {kTransRow, kTransDetail}},
      {0, 2, {kPenFeedingRow, kPenFeedingDetail}},
      {0, 0, {kTransRow, kPenFeedingRow}},
  };
  for (const Case& c : cases) {
    Open({}, {}, {SowFile("Trans.dat", 24, TransRecord(c.in_station, 3)), PenFile(),
                  SowFile("SoData.dat", 24, SoDataRecord(c.pen))});
    FeedingView v = Rows().Show();
    std::vector<FeedingRow> shown;
    for (int r = 0; r < kFeedingRowCount; ++r) {
      if (v.shown[static_cast<size_t>(r)]) shown.push_back(static_cast<FeedingRow>(r));
    }
    EXPECT_EQ(shown, c.rows) << c.in_station << " " << c.pen;
    // Pen and station sit side by side exactly when "in station" and "has a pen" agree: (1,2) and
    // (0,0) yes, (1,0) and (0,2) no.
    EXPECT_EQ(v.pen_side_by_side, (c.in_station == 1) == (c.pen > 0));
    EXPECT_EQ(v.pen_picture_shown, c.in_station == 0 && c.pen > 0);
    // Drops the set so that the next case's Open starts from new files.
    set_.reset();
  }
}

TEST_F(FeedingRowsTest, CodedFieldsAndRangeCheckedEditsOfTheOtherStations) {
  Open({}, {}, {SowFile("Velos.dat", 56, {}), SowFile("Nedap.dat", 41, {}), SowFile("BigDutch.dat", 24, {})});
  FeedingRows& rows = Rows();
  EXPECT_TRUE(rows.Show().shown[kNedapRow]);
  struct Case {
    int control;
    const char* typed;
    S system;
    int offset;
    int stored;
  } cases[] = {
      {1064, "uf", S::kVelos, 8, 4}, {1064, "N", S::kVelos, 8, 2},  {1064, "3", S::kVelos, 8, 3},
      {1064, "7", S::kVelos, 8, 2},  {1064, "x", S::kVelos, 8, 2},  {1040, "n", S::kNedap, 9, 1},
      {1040, "q", S::kNedap, 9, 2},  {1032, "2", S::kBigDutchman, 14, 2}, {1032, "5", S::kBigDutchman, 14, 2},
      {1058, "999", S::kVelos, 4, 231},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(*rows.Commit(c.control, c.typed)) << c.control << " " << c.typed;
    EXPECT_EQ(rows.record(c.system).bytes()[static_cast<size_t>(c.offset)], c.stored) << c.control << " " << c.typed;
  }
  // Integer edits outside their range are refused, nothing written.
  const Bytes before = Stored("Velos.dat", 56);
  // A refused edit returns false from Commit and leaves the file byte-identical.
  EXPECT_FALSE(*rows.Commit(1058, "1000"));
  EXPECT_FALSE(*rows.Commit(1036, "32"));
  EXPECT_EQ(Stored("Velos.dat", 56), before);
  // Only controls 1064 and 1058 wrote, so the 32-bit change word has exactly bits 3 and 1 set.
  EXPECT_EQ(Le32At(Stored("Velos.dat", 56), 0), (1 << 3) | (1 << 1));
}

TEST_F(FeedingRowsTest, EventsMoveTheSowAlongThePenAndStationCurves) {
  // The Trans header's first word is -3, and the sow sits in pen 1 with mark 12.
  Open({}, {}, {SowFile("Trans.dat", 24, TransRecord(1, 3), -3), PenFile(), SowFile("SoData.dat", 24, SoDataRecord(1, 12))});
  FeedingRows& rows = Rows();
  // Farrowed 3 days ago with 11 piglets: state 2, day 3, out of the station.
  ASSERT_TRUE(rows.ApplyEventToFeeding(kStatusFarrowed, static_cast<int16_t>(Today() - 3), 11).ok());
  Bytes so = Stored("SoData.dat", 24);
  // The expected farrowing state: byte 2 is 2, byte 4 holds the 11 piglets, and offset 12 holds
  // day 3 on the curve. In Trans, the in-station byte becomes 0 and the day at offset 8 is 3.
  EXPECT_EQ(so[2], 2);
  EXPECT_EQ(so[4], 11);
  EXPECT_EQ(Le16At(so, 12), 3);
  Bytes t = Stored("Trans.dat", 24);
  EXPECT_EQ(t[2], 0);
  EXPECT_EQ(Le16At(t, 8), 3);

  // Removed: out of her pen, the removal mark negated.
  ASSERT_TRUE(rows.ApplyEventToFeeding(kStatusRemoved, static_cast<int16_t>(Today()), 0).ok());
  so = Stored("SoData.dat", 24);
  EXPECT_EQ(Le16At(so, 10), 0);
  // On removal the pen word is zeroed, the mark of 12 is stored as -12, and bit 0x0004 of the
  // first word is set.
  EXPECT_EQ(Le16At(so, 22), -12);
  EXPECT_NE(Le16At(so, 0) & 0x0004, 0);
}

TEST_F(FeedingRowsTest, AMatingWithTransAloneSetsTheCurveDayAndAFailedWriteIsReported) {
  failing_file_ = "Trans.dat";
  Open({}, {}, {SowFile("Trans.dat", 24, TransRecord(1, 3))});
  FeedingRows& rows = Rows();
  ASSERT_TRUE(rows.ApplyEventToFeeding(kStatusMated, static_cast<int16_t>(Today() - 4), 0).ok());
  // A mating 4 days ago puts the Trans curve day at 4 plus the set's mating-day offset.
  EXPECT_EQ(Le16At(Stored("Trans.dat", 24), 8), 4 + set_->MatingDayOffset());
  EXPECT_EQ(Stored("Trans.dat", 24)[2], 1);  // still in the station

  fail_writes_ = true;
  // Once writes fail, Commit reports the error and the in-memory record keeps station 3 instead of
  // the typed 9. A failed event likewise leaves the sow in the station.
  Result<bool> r = rows.Commit(1011, "9");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(rows.record(S::kTrans).GetAt(trans_layout::kStation, FieldType::kUint8), 3);
  EXPECT_FALSE(rows.ApplyEventToFeeding(kStatusWeaned, static_cast<int16_t>(Today()), 0).ok());
  EXPECT_EQ(rows.record(S::kTrans).GetAt(trans_layout::kInStation, FieldType::kInt8), 1);
}

}  // namespace
}  // namespace veltrano::trugo
