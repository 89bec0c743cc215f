/*
 * Tests WriteSampleHerd by writing herds into fresh folders, reading every file back as raw bytes
 * and decoding little-endian fields at fixed offsets. Record files start with a 12-byte header of
 * two int32 record counts and the generation, followed by fixed-size records. The first test
 * checks that a seed repeats the herd byte for byte and that the header counts match the file
 * sizes. The next two follow each sow's main events through her cycle and check that course,
 * event, batch, young-stock, code and order records point at each other. The last checks that
 * impossible sizes are refused.
 */
#include "testing/sampleherd/sample_herd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace veltrano::sampleherd {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Uses VELTRANO_TEST_OUTPUT when it is set, else the system temp folder, and deletes the named
// subfolder first so files from an earlier run cannot be read back as this run's output.
fs::path Folder(const std::string& name) {
  const char* out = std::getenv("VELTRANO_TEST_OUTPUT");
  const fs::path folder = fs::path(out ? out : fs::temp_directory_path().string()) / name;
  fs::remove_all(folder);
  return folder;
}

// Maps each file name directly in the folder (not in subfolders) to its whole contents, so
// comparing two maps compares the names and the bytes together.
std::map<std::string, Bytes> ReadAll(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = Bytes(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Builds the value byte by byte, so the result does not depend on the host's byte order; e.g.
// bytes 87 00 00 00 read as 135. The top byte is widened to uint32_t before its 24-bit shift so a
// byte of 0x80 or more does not land in int's sign bit. Callers keep at + 3 inside b.
int32_t Le32(const Bytes& b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

// With 150 sows of which 15 are appended, Soer.dat's header must read 135 in the first count and
// 15 in the second; generation 4 must appear at offset 8 of every record file.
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

// Herds a and b share seed 9 and must match file for file; c uses seed 10 and must differ at least
// in Soer.dat.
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
  // Each file must hold the 12 header bytes plus both counts times its record size, e.g. Soer.dat:
  // 12 + (135 + 15) * 100 = 15012 bytes.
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

// Same little-endian decoding for 16 bits; the int16_t cast makes values from 0x8000 up read as
// negative.
int16_t Le16(const Bytes& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

// What a farmer sees: each sow's main events follow her cycle in date order
// up to today and give her status; young stock in its own kinds; orders,
// batches, rules and the new handheld's language byte.
TEST(SampleHerdTest, EverySowsEventsFollowHerCycleAndGiveHerStatus) {
  SampleHerdOptions o = Options(Folder("herd-cycle"), 3);
  // A fixed today lets every event day be checked against it.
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
  // Walks the first count of 44-byte Haen.dat records. The low four bits of byte 2 give the kind,
  // with flag bits above them; kinds 2 to 4 are the main events, grouped by the animal number at
  // offset 0.
  for (int32_t k = 0; k < Le32(haen, 0); ++k) {
    const size_t at = 12 + 44 * static_cast<size_t>(k);
    const int kind = haen[at + 2] % 16;
    EXPECT_LE(Le16(haen, at + 4), 20000);
    if (kind >= 2 && kind <= 4) mains[Le16(haen, at)].push_back({kind, Le16(haen, at + 4)});
  }
  const int next_kind[5] = {0, 0, 3, 4, 2};  // mating, farrowing, weaning, mating again
  int farrowed = 0;
  // Each 100-byte Soer.dat record starts with her animal number; a sow without main events gets an
  // empty vector from operator[].
  for (int32_t i = 0; i < Le32(soer, 0); ++i) {
    const size_t at = 12 + 100 * static_cast<size_t>(i);
    const std::vector<Main>& events = mains[Le16(soer, at)];
    for (size_t k = 1; k < events.size(); ++k) {
      EXPECT_LT(events[k - 1].day, events[k].day) << "sow " << i;
      EXPECT_EQ(events[k].kind, next_kind[events[k - 1].kind]) << "sow " << i;
    }
    // Status at offset 50: 1 without main events, else the kind of her last main event. Offset 52
    // must hold that event's day, and her entry day at offset 4 must come before her first event.
    const int status = Le16(soer, at + 50);
    if (events.empty()) {
      EXPECT_EQ(status, 1) << "sow " << i;
      continue;
    }
    EXPECT_EQ(status, events.back().kind) << "sow " << i;
    EXPECT_EQ(Le16(soer, at + 52), events.back().day) << "sow " << i;
    EXPECT_LT(Le16(soer, at + 4), events.front().day) << "entered before her first event";
    // A farrowed sow (status 3) needs a nonzero piglet count at byte 27.
    if (status == 3) {
      ++farrowed;
      EXPECT_GT(soer[at + 27], 0) << "her piglets";
    }
  }
  EXPECT_GT(farrowed, 0);

  const Bytes& young = files.at("Ungdyr.dat");
  ASSERT_GT(Le32(young, 0), 0);
  // Ungdyr.dat records are also 44 bytes, with a 16-bit kind at offset 2 that must lie in 1 to 5.
  for (int32_t k = 0; k < Le32(young, 0); ++k) {
    const int kind = Le16(young, 12 + 44 * static_cast<size_t>(k) + 2);
    EXPECT_TRUE(kind >= 1 && kind <= 5) << kind;
  }
  EXPECT_GT(Le32(files.at("Bestil.dat"), 0), 0);
  const Bytes& hold = files.at("Hold.dat");
  ASSERT_EQ(Le32(hold, 0), 2);  // id series
  EXPECT_EQ(Le32(hold, 12 + 2 * 14), 1);  // test mode
  // Hold.dat is a 16-byte header, two 14-byte id series and then one 1016-byte block per batch,
  // with the batch count at offset 4; e.g. 3 batches give 16 + 28 + 3048 = 3092 bytes.
  EXPECT_EQ(hold.size(), 16u + 2 * 14 + static_cast<size_t>(Le32(hold, 4)) * 1016);
  const Bytes& settings = files.at("Herdwise.dat");
  EXPECT_EQ(settings[48], 1);
  // The 16-bit words at 54, 56, 58 and 60 count the rules of lists 1 to 4.
  for (int list = 1; list <= 4; ++list) EXPECT_GT(Le16(settings, 52 + 2 * static_cast<size_t>(list)), 0) << list;
}

// Cuts the fixed-width field at its first NUL; with no NUL, find returns npos and all `size` bytes
// are kept.
std::string TextAt(const Bytes& b, size_t at, size_t size) {
  std::string text(reinterpret_cast<const char*>(b.data() + at), size);
  return text.substr(0, text.find('\0'));
}

// The calendar week (Monday first, week 1 holding the year's first
// Thursday) of a day number, 1 = 1 January 1980.
int CalendarWeek(int day) {
  using namespace std::chrono;
  // Day 1 maps to 1 January 1980.
  const sys_days date = sys_days(year(1980) / January / 1) + days(day - 1);
  // Steps back to Monday (weekday subtraction wraps modulo 7, so a Sunday goes back 6 days), then
  // forward 3 days to that week's Thursday.
  const sys_days thursday = date - (weekday(date) - Monday) + days(3);
  // The week belongs to the year its Thursday falls in.
  const sys_days new_year = sys_days(year_month_day(thursday).year() / January / 1);
  // E.g. day 1 is a Tuesday: Thursday is 3 January 1980, 2 days after New Year, so 2 / 7 + 1 gives
  // week 1.
  return static_cast<int>((thursday - new_year).count() / 7 + 1);
}

// The records that point at others point at the right ones: each treatment
// course at its own animal's treatment of the course's medicine, due one
// course step after it; the young-stock courses carry their vaccination's
// pen, amount and count. And what the screens need: litters with female
// piglets, weighed test-batch animals with a birth day, work items of the
// herd's rules, the piglet-loss codes in koder.txt, orders whose texts
// name the week of their day.
TEST(SampleHerdTest, TheHerdsRecordsAreWholeAndPointAtTheirOwn) {
  SampleHerdOptions o = Options(Folder("herd-whole"), 5);
  o.gilt_stations = true;
  o.today = 16803;
  auto written = WriteSampleHerd(o);
  ASSERT_TRUE(written.ok());
  const auto files = ReadAll(written->data_folder);
  // The day a course falls due after its opening medicine event: 3 days for journal 1001, 21 for
  // 1003.
  const std::map<int32_t, int> second_step = {{1001, 3}, {1003, 21}};  // journal.txt's courses

  // Each pair is a file of 20-byte course records and the file of 44-byte event records they point
  // into.
  for (const auto& [courses_file, events_file] : {std::pair{"Behand.dat", "Haen.dat"}, std::pair{"PBehand.dat", "PHaen.dat"}}) {
    const Bytes& courses = files.at(courses_file);
    const Bytes& events = files.at(events_file);
    const int32_t count = Le32(courses, 0) + Le32(courses, 4);
    EXPECT_GE(count, 5) << courses_file;
    for (int32_t k = 0; k < count; ++k) {
      const size_t at = 12 + 20 * static_cast<size_t>(k);
      const int32_t journal = Le32(courses, at + 4);
      // Offset 4 holds the course's journal number and offset 12 the 0-based index of its opening
      // event across both of the event file's counts; the index is range-checked before it is
      // read.
      const int32_t opening = Le32(courses, at + 12);
      ASSERT_GE(opening, 0);
      ASSERT_LT(opening, Le32(events, 0) + Le32(events, 4)) << courses_file << " " << k;
      const size_t e = 12 + 44 * static_cast<size_t>(opening);
      EXPECT_EQ(Le16(events, e), Le16(courses, at)) << courses_file << " " << k << ": the animal's own";
      EXPECT_EQ(events[e + 2], 7) << courses_file << " " << k << ": a medicine";
      EXPECT_EQ(Le32(events, e + 12), journal) << courses_file << " " << k;
      ASSERT_EQ(second_step.count(journal), 1u) << journal;
      // E.g. journal 1001 given on day 16800 falls due on 16803, which is within a day of today.
      EXPECT_EQ(Le16(courses, at + 2), Le16(events, e + 4) + second_step.at(journal));
      EXPECT_LE(std::abs(Le16(courses, at + 2) - o.today), 1) << "due around today";
      EXPECT_EQ(Le16(courses, at + 8), 2);
      EXPECT_EQ(Le32(courses, at + 16), 0) << "still due";
    }
  }

  const Bytes& haen = files.at("Haen.dat");
  int farrowings = 0, work_items = 0;
  // Walks both counts here. Byte 2 is compared whole, so only records whose kind byte carries no
  // flag bits are counted.
  for (int32_t k = 0; k < Le32(haen, 0) + Le32(haen, 4); ++k) {
    const size_t at = 12 + 44 * static_cast<size_t>(k);
    if (haen[at + 2] == 3) {
      ++farrowings;
      EXPECT_GE(Le16(haen, at + 14), 1) << k;
      // A litter's females at offset 14 lie between 1 and the born-alive count at offset 12.
      EXPECT_LE(Le16(haen, at + 14), Le16(haen, at + 12)) << k;
    } else if (haen[at + 2] == 8) {
      ++work_items;
      EXPECT_EQ(haen[at + 3], 1) << "made from a rule";
      EXPECT_TRUE(haen[at + 11] == 2 || haen[at + 11] == 3) << k;
      // Work items carry 1 in byte 3, rule list 2 or 3 in byte 11 and rule 1 at offset 12.
      EXPECT_EQ(Le16(haen, at + 12), 1) << "the list's first rule";
    }
  }
  EXPECT_GT(farrowings, 0);
  EXPECT_GT(work_items, 0);
  const Bytes& settings = files.at("Herdwise.dat");
  // Lists 2 and 3 must hold at least one rule, so rule 1 of either list exists.
  for (int list : {2, 3}) EXPECT_GE(Le16(settings, 52 + 2 * static_cast<size_t>(list)), 1) << "rules of list " << list;

  const Bytes& hold = files.at("Hold.dat");
  const size_t first_batch = 16 + 2 * 14;
  for (int32_t b = 0; b < Le32(hold, 4); ++b) {
    const size_t batch = first_batch + 1016 * static_cast<size_t>(b);
    // Each batch counts its animals at offset 14, and the 20-byte animal records start at offset
    // 16. Each animal holds its weight at 14, its test day at 16 and its birth day at 18.
    for (int a = 0; a < Le16(hold, batch + 14); ++a) {
      const size_t animal = batch + 16 + 20 * static_cast<size_t>(a);
      EXPECT_GE(Le16(hold, animal + 14), 28) << "weighed within the test's weights";
      EXPECT_LE(Le16(hold, animal + 14), 34);
      EXPECT_GT(Le16(hold, animal + 18), 0) << "born";
      EXPECT_GT(Le16(hold, animal + 16), Le16(hold, animal + 18)) << "tested after birth";
      EXPECT_LE(Le16(hold, animal + 16), o.today);
    }
    EXPECT_GT(Le16(hold, batch + 14), 0) << "batch " << b;
  }

  const Bytes& young = files.at("Ungdyr.dat");
  const Bytes& young_courses = files.at("UBehand.dat");
  ASSERT_GT(Le32(young_courses, 0), 0);
  for (int32_t k = 0; k < Le32(young_courses, 0); ++k) {
    const size_t at = 12 + 41 * static_cast<size_t>(k);
    // Offset 22 holds the index of the Ungdyr.dat record that made the course.
    const size_t made = 12 + 44 * static_cast<size_t>(Le32(young_courses, at + 22));
    float amount = 0;
    std::memcpy(&amount, young.data() + made + 8, sizeof amount);  // little-endian like this machine
    // The amount is stored in tenths, rounded; e.g. a float of 1.5 becomes 15.
    EXPECT_EQ(Le16(young_courses, at + 30), static_cast<int>(amount * 10 + 0.5f));
    EXPECT_EQ(Le16(young_courses, at + 32), Le16(young, made + 4));
    // The 5-byte text at 36 must equal the young-stock record's text at 12 and must not be empty.
    EXPECT_EQ(TextAt(young_courses, at + 36, 5), TextAt(young, made + 12, 5));
    EXPECT_FALSE(TextAt(young_courses, at + 36, 5).empty());
  }

  // Herdwise.dat's 16-bit words at 7 and 9 bound the piglet-loss codes, and each code must start a
  // line of koder.txt followed by ", ".
  const int first_code = Le16(settings, 7), last_code = Le16(settings, 9);
  ASSERT_GE(first_code, 1);
  ASSERT_GE(last_code, first_code);
  const Bytes& koder = files.at("koder.txt");
  const std::string codes(koder.begin(), koder.end());
  for (int code = first_code; code <= last_code; ++code) {
    EXPECT_NE(codes.find("\n" + std::to_string(code) + ", "), std::string::npos) << code;
  }

  const Bytes& orders = files.at("Bestil.dat");
  ASSERT_GT(Le32(orders, 0), 0);
  for (int32_t k = 0; k < Le32(orders, 0); ++k) {
    // Bestil.dat records are 139 bytes, with the day at offset 15 and a 51-byte text at 26 naming
    // that day's calendar week.
    const size_t at = 12 + 139 * static_cast<size_t>(k);
    EXPECT_EQ(TextAt(orders, at + 26, 51), "Levering uge " + std::to_string(CalendarWeek(Le16(orders, at + 15))));
  }
}

TEST(SampleHerdTest, RefusesImpossibleSizes) {
  SampleHerdOptions o = Options(Folder("herd-bad"), 1);
  // 200 appended sows cannot fit among 150, so the writer must answer with kInvalidArgument.
  o.appended = 200;
  auto written = WriteSampleHerd(o);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.status().kind(), StatusKind::kInvalidArgument);
}

}  // namespace
}  // namespace veltrano::sampleherd
