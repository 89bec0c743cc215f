/*
 * Tests SowTable's ordering and loading: numbers sort by length and then by bytes, Insert grows by
 * kGrowth, and a two-step load places appended sows exactly where FindSowIndex plus Insert would,
 * even when desktop records are out of order. The last test covers animal-id formatting and the
 * litter filter.
 */
#include "handheld/datastore/sow_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "handheld/datastore/animal_id.h"
#include "handheld/datastore/test_bytes.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;

// Builds a record with only file number, kind and number set, so tests can read positions back
// from file numbers.
SowRecord Sow(int file_number, std::string_view number) { return SowRecord::FromBytes(SowBytes(file_number, number)); }

// Fills the span StartLoad returns before calling FinishLoad, which reads those records to place
// them.
void Load(SowTable& table, const std::vector<SowRecord>& records, int desktop) {
  const std::span<SowRecord> room = table.StartLoad(static_cast<int>(records.size()));
  std::copy(records.begin(), records.end(), room.begin());
  table.FinishLoad(desktop);
}

std::vector<std::string> Numbers(const SowTable& table) {
  std::vector<std::string> out;
  for (int i = 0; i < table.size(); ++i) out.emplace_back(table.at(i).number());
  return out;
}

TEST(SowTableTest, NumbersSortByLengthThenByCharacters) {
  SowTable table;
  for (const char* number : {"100", "9A", "10", "9", "B", "10A"}) {
    const int index = table.FindSowIndex(number);
    EXPECT_FALSE(table.SowFound());
    table.Insert(index, Sow(table.size() + 1, number));
  }
  // Length comes first, then bytes: 9 < B by code, 10 < 9A as '1' < '9', and 100 < 10A as '0' <
  // 'A'.
  EXPECT_EQ(Numbers(table), (std::vector<std::string>{"9", "B", "10", "9A", "100", "10A"}));
  EXPECT_EQ(table.FindSowIndex("9A"), 3);
  EXPECT_TRUE(table.SowFound());
  // 99 has length 2, so it sorts after 10 and before 9A because '9' < 'A'; it would go in at 3.
  EXPECT_EQ(table.FindSowIndex("99"), 3);  // between 10 and 9A
  EXPECT_FALSE(table.SowFound());
  // With low 2 above high 1 the loop never runs and low is returned.
  EXPECT_EQ(table.FindSowIndex("9", 2, 1), 2);  // empty range gives low
  EXPECT_FALSE(table.SowFound());
}

TEST(SowTableTest, InsertGrowsByThirtyWhenFull) {
  SowTable table;
  std::vector<SowRecord> records;
  for (int i = 0; i < 5; ++i) records.push_back(Sow(i + 1, std::to_string(i + 1)));
  Load(table, records, 5);
  // StartLoad(5) reserves 5 + kGrowth = 35 slots.
  EXPECT_EQ(table.capacity(), 35);
  for (int i = 6; i < 35; ++i) table.Insert(table.size(), Sow(i, std::to_string(i)));  // at the end: no move
  EXPECT_EQ(table.size(), 34);
  EXPECT_EQ(table.capacity(), 35);
  // Insert checks size() + 1 >= capacity_ before storing, so 35 >= 35 triggers Reserve(35 + 30).
  table.Insert(table.size(), Sow(35, "35"));  // 34 + 1 >= 35: grows
  EXPECT_EQ(table.capacity(), 65);
  // 29 inserts in the loop plus this one; the five loaded records stay counted as the desktop's.
  EXPECT_EQ(table.inserted_count(), 30);
  EXPECT_EQ(table.desktop_count(), 5);
  EXPECT_EQ(table.at(34).file_number(), 35);
}

TEST(SowTableTest, LoadingPlacesAppendedSowsAsInsertingThemOneByOneWould) {
  std::mt19937 rng(3);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> numbers;
    std::set<std::string> used;
    while (numbers.size() < 300) {
      // Lengths 1 to 9, letters, and a byte 0x01 that must not be taken for the end.
      std::string n = std::to_string(std::uniform_int_distribution<int>(1, rng() % 3 ? 99999 : 999999999)(rng));
      if (rng() % 7 == 0) n += 'A';
      if (rng() % 50 == 0) n.back() = '\x01';
      if (used.insert(n).second) numbers.push_back(n);
    }
    // Only the first `desktop` numbers are sorted, as the desktop writes them; the appended ones
    // stay in random order.
    const int desktop = static_cast<int>(rng() % 300);
    std::sort(numbers.begin(), numbers.begin() + desktop,
              [](const std::string& a, const std::string& b) { return CompareSowNumbers(a, b) < 0; });
    std::vector<SowRecord> records;
    for (size_t i = 0; i < numbers.size(); ++i) {
      Bytes bytes = SowBytes(static_cast<int>(i + 1), numbers[i]);
      // A size below 9 keeps this byte inside the ten-byte field at 11, one past the terminator,
      // so the order must ignore it.
      if (numbers[i].size() < 9) bytes[11 + numbers[i].size() + 1] = 'Z';  // left-overs behind the terminator
      records.push_back(SowRecord::FromBytes(bytes));
    }

    SowTable one_by_one;
    // The reference loads the desktop records, then places each appended one with FindSowIndex and
    // Insert; the numbers are unique, so ties cannot differ.
    Load(one_by_one, std::vector<SowRecord>(records.begin(), records.begin() + desktop), desktop);
    for (size_t i = static_cast<size_t>(desktop); i < records.size(); ++i) {
      one_by_one.Insert(one_by_one.FindSowIndex(records[i].number()), records[i]);
    }
    SowTable loaded;
    Load(loaded, records, desktop);
    ASSERT_EQ(loaded.size(), one_by_one.size());
    // Whole-record comparison, so the same record, not only the same number, sits at each index.
    for (int i = 0; i < loaded.size(); ++i) ASSERT_EQ(loaded.at(i).bytes(), one_by_one.at(i).bytes()) << i;
    EXPECT_EQ(loaded.inserted_count(), 300 - desktop);
    // StartLoad(300) reserves 300 + 30, and FinishLoad leaves the capacity as it is.
    EXPECT_EQ(loaded.capacity(), 330);
  }
}

// Each case breaks the desktop's order, so loading must sort the index over records that stay
// where they lie.
TEST(SowTableTest, DesktopSowsOutOfOrderAreAllFoundAndKeptAsStored) {
  struct Case {
    const char* name;
    std::vector<std::string> desktop;
    std::vector<std::string> appended;
  };
  const Case cases[] = {
      {"one out of place", {"1", "2", "30", "4", "5", "6", "7"}, {}},
      {"reversed", {"900", "80", "70", "7", "6"}, {"75", "1"}},
      {"longer before shorter", {"10", "9", "11"}, {"8"}},
      {"equal numbers", {"5", "3", "5", "3"}, {"4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SowRecord> records;
    for (const std::string& n : c.desktop) records.push_back(Sow(static_cast<int>(records.size() + 1), n));
    for (const std::string& n : c.appended) records.push_back(Sow(static_cast<int>(records.size() + 1), n));
    SowTable table;
    Load(table, records, static_cast<int>(c.desktop.size()));
    ASSERT_EQ(table.size(), static_cast<int>(records.size()));
    for (int i = 1; i < table.size(); ++i) {
      // No neighbouring pair descends in sort order.
      EXPECT_LE(CompareSowNumbers(table.at(i - 1).number(), table.at(i).number()), 0) << i;
    }
    // Every sow is found, and each record is the one stored at its position.
    for (const SowRecord& record : records) {
      const int index = table.FindSowIndex(record.number());
      ASSERT_TRUE(table.SowFound()) << record.number();
      EXPECT_EQ(table.at(index).number(), record.number());
      // File numbers are 1-based positions in `records`, so this checks that at() returns the
      // record stored at that position.
      const int position = table.at(index).file_number() - 1;
      EXPECT_EQ(records[static_cast<size_t>(position)].number(), record.number());
    }
    // Equal numbers stay in file order.
    for (int i = 1; i < table.size(); ++i) {
      // Only the equal numbers case has ties; there the lower file number must come first.
      if (table.at(i - 1).number() == table.at(i).number()) {
        EXPECT_LT(table.at(i - 1).file_number(), table.at(i).file_number());
      }
    }
    // A new number still goes to its sorted place.
    const int at = table.FindSowIndex("65");
    EXPECT_FALSE(table.SowFound());
    table.Insert(at, Sow(table.size() + 1, "65"));
    EXPECT_EQ(table.at(table.FindSowIndex("65")).number(), "65");
    EXPECT_TRUE(table.SowFound());
  }
}

TEST(SowTableTest, AnimalIdsAndLitterFilter) {
  // Negative ids print their absolute value split at 10000 into zero-padded groups of at least
  // five digits: 123450678 gives 12345 and 00678. Zero prints empty and positive ids print
  // plainly.
  EXPECT_EQ(FormatAnimalId(-123450678), "12345-00678");
  EXPECT_EQ(FormatAnimalId(0), "");
  EXPECT_EQ(FormatAnimalId(4711), "4711");
  EXPECT_EQ(FormatAnimalId(-5), "00000-00005");
  EXPECT_EQ(FormatAnimalId(INT32_MIN), "214748-03648");
  EXPECT_EQ(AnimalIdText(-10001), QString("00001-00001"));
  struct Case {
    int filter;
    int8_t litter;
    bool matches;
  };
  // Each case pairs a filter with a litter and whether LitterMatches accepts it; filters 0 and 5
  // reject litter 1.
  for (const Case& c : {Case{1, 0, true}, Case{2, 1, true}, Case{2, 2, false}, Case{3, 5, true}, Case{4, 5, false},
                        Case{4, 4, true}, Case{3, -1, false}, Case{4, -2, true}, Case{0, 1, false},
                        Case{5, 1, false}}) {
    // int{} prints the int8_t litter as a number rather than as a character.
    EXPECT_EQ(LitterMatches(c.filter, c.litter), c.matches) << c.filter << " " << int{c.litter};
  }
}

}  // namespace
}  // namespace veltrano::trugo
