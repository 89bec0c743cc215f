#include "testing/sampleherd/sample_herd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

namespace veltrano::sampleherd {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

fs::path Folder(const std::string& name) {
  const char* out = std::getenv("VELTRANO_TEST_OUTPUT");
  const fs::path folder = fs::path(out ? out : fs::temp_directory_path().string()) / name;
  fs::remove_all(folder);
  return folder;
}

std::map<std::string, Bytes> ReadAll(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = Bytes(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

int32_t Le32(const Bytes& b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

SampleHerdOptions Options(const fs::path& root, uint32_t seed) {
  SampleHerdOptions o;
  o.root = root;
  o.sows = 150;
  o.appended = 15;
  o.events = 900;
  o.seed = seed;
  o.generation = 4;
  return o;
}

TEST(SampleHerdTest, SameSeedSameBytesAndCountsMatchTheFiles) {
  auto a = WriteSampleHerd(Options(Folder("herd-a"), 9));
  auto b = WriteSampleHerd(Options(Folder("herd-b"), 9));
  auto c = WriteSampleHerd(Options(Folder("herd-c"), 10));
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  const auto files = ReadAll(a->data_folder);
  EXPECT_EQ(files, ReadAll(b->data_folder));
  EXPECT_NE(files.at("Soer.dat"), ReadAll(c->data_folder).at("Soer.dat"));

  // Record files: header counts times record size, generation everywhere.
  const std::map<std::string, int> record_sizes = {{"Soer.dat", 100}, {"Haen.dat", 44}, {"Behand.dat", 20},
                                                   {"UBehand.dat", 41}, {"Polte.dat", 87}, {"PHaen.dat", 44}};
  for (const auto& [name, size] : record_sizes) {
    const Bytes& f = files.at(name);
    EXPECT_EQ(f.size(), 12u + static_cast<size_t>(Le32(f, 0) + Le32(f, 4)) * size) << name;
    EXPECT_EQ(Le32(f, 8), 4) << name;
  }
  EXPECT_EQ(Le32(files.at("Soer.dat"), 0), 135);
  EXPECT_EQ(Le32(files.at("Soer.dat"), 4), 15);
  EXPECT_EQ(files.at("Trans.dat").size(), 12u + 150 * 24);  // one station record per sow
  EXPECT_EQ(files.at("Herdwise.dat").size(), 3318u);
  EXPECT_EQ(a->sow_numbers.size(), 150u);
}

int16_t Le16(const Bytes& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

// What a farmer sees: each sow's main events follow her cycle in date order
// up to today and give her status; young stock in its own kinds; orders,
// batches, rules and the new handheld's language byte.
TEST(SampleHerdTest, EverySowsEventsFollowHerCycleAndGiveHerStatus) {
  SampleHerdOptions o = Options(Folder("herd-cycle"), 3);
  o.today = 20000;
  auto written = WriteSampleHerd(o);
  ASSERT_TRUE(written.ok());
  const auto files = ReadAll(written->data_folder);
  const Bytes& soer = files.at("Soer.dat");
  const Bytes& haen = files.at("Haen.dat");
  struct Main {
    int kind = 0;
    int day = 0;
  };
  std::map<int, std::vector<Main>> mains;
  for (int32_t k = 0; k < Le32(haen, 0); ++k) {
    const size_t at = 12 + 44 * static_cast<size_t>(k);
    const int kind = haen[at + 2] % 16;
    EXPECT_LE(Le16(haen, at + 4), 20000);
    if (kind >= 2 && kind <= 4) mains[Le16(haen, at)].push_back({kind, Le16(haen, at + 4)});
  }
  const int next_kind[5] = {0, 0, 3, 4, 2};  // mating, farrowing, weaning, mating again
  int farrowed = 0;
  for (int32_t i = 0; i < Le32(soer, 0); ++i) {
    const size_t at = 12 + 100 * static_cast<size_t>(i);
    const std::vector<Main>& events = mains[Le16(soer, at)];
    for (size_t k = 1; k < events.size(); ++k) {
      EXPECT_LT(events[k - 1].day, events[k].day) << "sow " << i;
      EXPECT_EQ(events[k].kind, next_kind[events[k - 1].kind]) << "sow " << i;
    }
    const int status = Le16(soer, at + 50);
    if (events.empty()) {
      EXPECT_EQ(status, 1) << "sow " << i;
      continue;
    }
    EXPECT_EQ(status, events.back().kind) << "sow " << i;
    EXPECT_EQ(Le16(soer, at + 52), events.back().day) << "sow " << i;
    EXPECT_LT(Le16(soer, at + 4), events.front().day) << "entered before her first event";
    if (status == 3) {
      ++farrowed;
      EXPECT_GT(soer[at + 27], 0) << "her piglets";
    }
  }
  EXPECT_GT(farrowed, 0);

  const Bytes& young = files.at("Ungdyr.dat");
  ASSERT_GT(Le32(young, 0), 0);
  for (int32_t k = 0; k < Le32(young, 0); ++k) {
    const int kind = Le16(young, 12 + 44 * static_cast<size_t>(k) + 2);
    EXPECT_TRUE(kind >= 1 && kind <= 5) << kind;
  }
  EXPECT_GT(Le32(files.at("Bestil.dat"), 0), 0);
  const Bytes& hold = files.at("Hold.dat");
  ASSERT_EQ(Le32(hold, 0), 2);  // id series
  EXPECT_EQ(Le32(hold, 12 + 2 * 14), 1);  // test mode
  EXPECT_EQ(hold.size(), 16u + 2 * 14 + static_cast<size_t>(Le32(hold, 4)) * 1016);
  const Bytes& settings = files.at("Herdwise.dat");
  EXPECT_EQ(settings[48], 1);
  for (int list = 1; list <= 4; ++list) EXPECT_GT(Le16(settings, 52 + 2 * static_cast<size_t>(list)), 0) << list;
}

TEST(SampleHerdTest, RefusesImpossibleSizes) {
  SampleHerdOptions o = Options(Folder("herd-bad"), 1);
  o.appended = 200;
  auto written = WriteSampleHerd(o);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.status().kind(), StatusKind::kInvalidArgument);
}

}  // namespace
}  // namespace veltrano::sampleherd
