/*
 * Checks Status kinds, the predicates and ToString's "Kind: message" form. It also checks that a
 * Result holds either a value or a failed Status.
 */
#include "platform/base/status.h"

#include <gtest/gtest.h>

namespace veltrano {
namespace {

TEST(StatusTest, KindsAndText) {
  EXPECT_TRUE(Status::Ok().ok());
  const Status s = Status::Corruption("Soer.dat: short header");
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.kind(), StatusKind::kCorruption);
  EXPECT_EQ(s.ToString(), "Corruption: Soer.dat: short header");
  EXPECT_TRUE(Status::NotFound("x").IsNotFound());
}

TEST(StatusTest, ResultCarriesValueOrStatus) {
  Result<int> good(42);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 42);
  // Built from a failed Status, so no value is held and ok() reads false.
  Result<int> bad(Status::TimedOut("no answer"));
  EXPECT_FALSE(bad.ok());
  EXPECT_TRUE(bad.status().IsTimedOut());
}

}  // namespace
}  // namespace veltrano
