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

TEST(SampleHerdTest, RefusesImpossibleSizes) {
  SampleHerdOptions o = Options(Folder("herd-bad"), 1);
  o.appended = 200;
  auto written = WriteSampleHerd(o);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.status().kind(), StatusKind::kInvalidArgument);
}

}  // namespace
}  // namespace veltrano::sampleherd
