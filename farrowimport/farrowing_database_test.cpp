#include "farrowimport/farrowing_database.h"

#include <gtest/gtest.h>

#include "farrowimport/testing/registration_import_fixture.h"

namespace veltrano::brovik {
namespace {

using FarrowingDatabaseTest = RegistrationImportTest;

// A mark changes exactly the one row it names while that row is not yet
// marked; a row marked already (before, or earlier in the same
// transaction) changes none, so the import sees that someone else got
// there first.
TEST_F(FarrowingDatabaseTest, MarkChangesOnlyARowNotYetMarked) {
  WriteDatabase({Row(-3, "101", "05.03.07 10:00:00", "11:30:00"), Row(2, "102", "05.03.07 10:00:00", "11:30:00")},
                {2});
  auto database = FarrowingDatabase::Connect(*ConnectionString(ReadImportSettings(dir_ / "herdwise.ini")));
  ASSERT_TRUE(database.ok()) << database.status().ToString();
  ASSERT_TRUE((*database)->OpenTable().ok());
  const struct {
    int64_t id;
    int64_t changed;
  } marks[] = {{-3, 1}, {-3, 0}, {2, 0}, {99, 0}};
  for (const auto& mark : marks) {
    const Result<int64_t> changed = (*database)->MarkImported(mark.id);
    ASSERT_TRUE(changed.ok()) << changed.status().ToString();
    EXPECT_EQ(*changed, mark.changed) << "row " << mark.id;
  }
  ASSERT_TRUE((*database)->CommitMarks().ok());
  EXPECT_EQ(Marks(), (std::map<int64_t, bool>{{-3, true}, {2, true}}));
}

}  // namespace
}  // namespace veltrano::brovik
