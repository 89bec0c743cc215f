// A small herd for the work-list tests, written byte by byte: six sows, a
// few events, treatment courses, station records and rules in the settings
// file. Today is day 15000, a Sunday.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/data_set_test_support.h"
#include "handheld/datastore/file_system.h"
#include "handheld/datastore/sow_record.h"
#include "handheld/datastore/test_bytes.h"
#include "handheld/registers/worklist/work_list_rule.h"
#include "handheld/resources/texts/language.h"

namespace veltrano::trugo::testing {

inline constexpr int kToday = 15000;

// The 8-bit text the Danish column holds for a UTF-8 literal.
inline std::string Latin1(const char* utf8) { return QString::fromUtf8(utf8).toLatin1().toStdString(); }

// Each test's herd lives in a folder named after the test.
inline std::string CurrentTestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

struct TestSow {
  int file_number;
  std::string number;
  int status, days_in_status, parity, piglets;
  uint8_t marks;
  std::string pen;
};

inline Bytes TestSowBytes(const TestSow& s) {
  SowRecord r;
  r.set_file_number(static_cast<int16_t>(s.file_number));
  r.set_kind_flags(1);
  r.set_number(s.number);
  r.set_status(static_cast<int16_t>(s.status));
  r.set_status_day(static_cast<int16_t>(kToday - s.days_in_status));
  r.set_parity(static_cast<int8_t>(s.parity));
  r.set_piglets_with_sow(static_cast<int8_t>(s.piglets));
  r.set_marks(s.marks);
  r.set_current_pen(s.pen);
  return Bytes(r.bytes().begin(), r.bytes().end());
}

// A work item of rule `rule_index` of list `list`.
inline Bytes WorkItemBytes(int animal, int list, int rule_index, int day, int flags = 0, std::string_view person = {}) {
  Bytes fields;
  fields.push_back(static_cast<uint8_t>(list));
  PutLe16(fields, rule_index + 1);
  fields.insert(fields.end(), person.begin(), person.end());
  return EventBytes(animal, 8 | flags, day, fields);
}

inline void PutFloat(Bytes& b, size_t at, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
}

class WorkListHerd {
 public:
  explicit WorkListHerd(std::string_view name) : root_(FreshFolder(name)) {
    std::filesystem::create_directories(Data());
    sows = {
        {1, "1", 2, 20, 2, 0, 0x01, "11"},  // listed, done by the desktop's first record
        {2, "2", 2, 15, 3, 0, 0, "12"},     // listed, her item is 8 days before the window
        {3, "3", 2, 30, 2, 0, 0, "13"},     // outside the window
        {4, "4", 3, 12, 2, 11, 0x02, "14"},
        {5, "5", 2, 12, 1, 0, 0, "15"},  // listed, done by a handheld item
        {6, "6", 4, 3, 4, 0, 0x04, "16"},
    };
    desktop_events = {
        WorkItemBytes(1, 2, 0, kToday - 20 + 3, 0, "Bo"),
        WorkItemBytes(2, 2, 0, kToday - 15 + 2),
        WorkItemBytes(2, 2, 0, kToday, 0x10),  // deleted
        EventBytes(3, 2, kToday - 30),
    };
    handheld_events = {WorkItemBytes(5, 2, 0, kToday, 0, "Ann")};
    settings = SettingsBytes("Ver154", 0);  // Danish
    PutFloat(settings, 3290, 1.0f);
    PutFloat(settings, 3294, 1.0f);
    // Rule 0 of list 2: window 10..20, once per cycle, sign off.
    AddRule(2, "Scan", 10, 20, kRepeatOncePerCycle, kActionSignOff);
    // Rule 1 of list 2: the same window, not tracked.
    AddRule(2, "Check", 10, 20, kRepeatNotTracked, kActionSignOff);
  }

  void AddRule(int list, std::string_view name, int from, int to, int repeat, int action, int litter = 1) {
    const int index = settings[52 + 2 * static_cast<size_t>(list)]++;
    const size_t at = 62 + 640 * static_cast<size_t>(list) + 32 * static_cast<size_t>(index);
    std::copy(name.begin(), name.end(), settings.begin() + static_cast<std::ptrdiff_t>(at));
    settings[at + 21] = static_cast<uint8_t>(litter);
    settings[at + 22] = static_cast<uint8_t>(action);
    settings[at + 23] = static_cast<uint8_t>(repeat);
    settings[at + 24] = static_cast<uint8_t>(from);
    settings[at + 26] = static_cast<uint8_t>(to);
    settings[at + 28] = 0x7F;
  }

  std::filesystem::path Data() const { return root_ / "My Documents"; }

  // Writes the files and opens the set.
  DataFileSet& Open() {
    Bytes soer = HeaderBytes(static_cast<int32_t>(sows.size()), 0, 1);
    for (const TestSow& s : sows) Append(soer, TestSowBytes(s));
    WriteFile(Data() / "Soer.dat", soer);
    Bytes haen = HeaderBytes(static_cast<int32_t>(desktop_events.size()), static_cast<int32_t>(handheld_events.size()), 1);
    for (const Bytes& e : desktop_events) Append(haen, e);
    for (const Bytes& e : handheld_events) Append(haen, e);
    WriteFile(Data() / "Haen.dat", haen);
    WriteFile(Data() / "Herdwise.dat", settings);
    if (!courses.empty()) {
      Bytes behand = HeaderBytes(static_cast<int32_t>(courses.size()), 0, 1);
      for (const Bytes& c : courses) Append(behand, c);
      WriteFile(Data() / "Behand.dat", behand);
    }
    if (!trans.empty()) {
      Bytes t = HeaderBytes(0, 0, 1);
      for (const Bytes& r : trans) Append(t, r);
      WriteFile(Data() / "Trans.dat", t);
    }
    for (const auto& [name, bytes] : extra_files) WriteFile(Data() / name, bytes);
    set_ = std::make_unique<DataFileSet>(DeviceRoot{root_}, PosixFileSystem(), prompts_);
    EXPECT_TRUE(set_->OpenDataFiles());
    rules = WorkListRuleSet::FromSettings(set_->settings());
    LanguageIndex = set_->settings().LanguageIndex;  // the shell's job in the program
    return *set_;
  }

  Bytes HaenBytes() const { return ReadFile(Data() / "Haen.dat"); }

  std::vector<TestSow> sows;
  std::vector<Bytes> desktop_events;
  std::vector<Bytes> handheld_events;
  std::vector<Bytes> courses;
  std::vector<Bytes> trans;
  std::map<std::string, Bytes> extra_files;  // written as they stand
  Bytes settings;
  WorkListRuleSet rules;

 private:
  std::filesystem::path root_;
  ScriptedPrompts prompts_;
  std::unique_ptr<DataFileSet> set_;
};

// A course record: animal, due day, journal, step, follow-up, start, done.
inline Bytes CourseBytes(int animal, int due_day, int32_t journal, int step = 1, int follow_up = 0, int32_t start = 0,
                         int32_t done = 0) {
  Bytes b;
  PutLe16(b, animal);
  PutLe16(b, due_day);
  PutLe32(b, journal);
  PutLe16(b, step);
  PutLe16(b, follow_up);
  PutLe32(b, start);
  PutLe32(b, done);
  return b;
}

// A 24-byte Trans.dat record: in-station, station, rest now and at day change.
inline Bytes TransBytes(int in_station, int station, float rest, float rest_at_change) {
  Bytes b(24, 0);
  b[2] = static_cast<uint8_t>(in_station);
  b[3] = static_cast<uint8_t>(station);
  PutFloat(b, 16, rest);
  PutFloat(b, 20, rest_at_change);
  return b;
}

}  // namespace veltrano::trugo::testing
