// The feeding records on a real data-file set, opened from a sample herd:
// lookups, moves and record reads go through DataFileRecords to the files.
#include <gtest/gtest.h>

#include "handheld/feeding/common/record_files.h"
#include "handheld/feeding/pens/pen_lookup.h"
#include "handheld/feeding/pens/pen_moves.h"
#include "handheld/feeding/stations/station_record.h"
#include "testing/sampleherd/sample_herd.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

// Opens a sample herd's data files through DataFileSet and runs the pen and station-record code
// through DataFileRecords, so moves and reads reach the real files. AnswerOk answers the data
// store's prompts and fails the test on any message box, so a prompt while opening or moving shows
// up as a failure.
class AnswerOk : public DataStorePrompts {
 public:
  int MessageBox(std::string_view text, std::string_view, PromptButtons) override {
    ADD_FAILURE() << "unexpected message: " << text;
    return kIdOk;
  }
  int TableMessageBox(std::span<const int>, int, PromptButtons) override {
    ADD_FAILURE() << "unexpected table message";
    return kIdOk;
  }
};

TEST(DataFileRecords, PenMovesWriteThroughToTheOpenFiles) {
  testsupport::TempDir dir;
  sampleherd::SampleHerdOptions options;
  options.root = dir.path();
  options.sows = 20;
  options.appended = 0;
  options.events = 40;
  options.gilts = 0;
  options.pens = 6;
  options.stations = true;
  auto herd = sampleherd::WriteSampleHerd(options);
  ASSERT_TRUE(herd.ok()) << herd.status().ToString();

  AnswerOk prompts;
  DataFileSet set(DeviceRoot{dir.path()}, PosixFileSystem(), prompts);
  ASSERT_TRUE(set.OpenDataFiles());
  DataFileRecords files(set);

  auto sow = ReadStationRecord(files, StationSystem::kDm5020, 0);
  ASSERT_TRUE(sow.ok());
  EXPECT_EQ(sow->GetAt(dm5020_sow_layout::kSowNumber, FieldType::kInt32), std::atoi(herd->sow_numbers.front().c_str()));
  // Moving to pen 0 first takes the sow out of her pen, so the count taken next does not already
  // include her.
  ASSERT_TRUE(MoveSowToPen(files, *sow, 0).ok());  // out of whatever pen she had
  auto found = FindDm5020Pen(files, 104);
  ASSERT_TRUE(found.ok());
  ASSERT_TRUE(found->found());
  // The pen's sow count is a signed byte in the pen record.
  const int sows_before = static_cast<int8_t>(found->record[dm5020_pen_layout::kSows]);

  auto moved = MoveSowToPen(files, *sow, 104);
  ASSERT_TRUE(moved.ok());
  EXPECT_TRUE(*moved);
  // The sow's record is written back so that the reread below sees pen 104.
  ASSERT_TRUE(WriteStationRecord(files, *sow, 0).ok());

  auto again = FindDm5020Pen(files, 104);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->index, 3);
  // The move updated pen 104's record in the file, raising its count by one.
  EXPECT_EQ(static_cast<int8_t>(again->record[dm5020_pen_layout::kSows]), sows_before + 1);
  auto reread = ReadStationRecord(files, StationSystem::kDm5020, 0);
  ASSERT_TRUE(reread.ok());
  EXPECT_EQ(reread->GetAt(dm5020_sow_layout::kPen, FieldType::kInt16), 104);

  // A sow beyond the end of "Trans.dat" reads as having no record.
  auto beyond = ReadStationRecord(files, StationSystem::kTrans, 5000);
  ASSERT_TRUE(beyond.ok());
  EXPECT_EQ(beyond->Get(trans_layout::kFieldInStation), -1);
  // The files are closed while the temporary directory still exists.
  set.CloseDataFiles();
}

}  // namespace
}  // namespace veltrano::trugo
