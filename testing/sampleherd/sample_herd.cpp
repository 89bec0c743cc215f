#include "testing/sampleherd/sample_herd.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <unordered_set>

#include "handheld/datastore/batch_record.h"
#include "handheld/datastore/data_file_header.h"
#include "handheld/datastore/data_file_table.h"
#include "handheld/datastore/day_number.h"
#include "handheld/datastore/event_record.h"
#include "handheld/datastore/handheld_settings.h"
#include "handheld/datastore/sow_record.h"
#include "handheld/datastore/sow_table.h"
#include "platform/base/byte_order.h"
#include "testing/sampleherd/sow_history.h"

namespace veltrano::sampleherd {
namespace {

using trugo::DataFileHeader;
using trugo::EventRecord;
using trugo::SowRecord;

// A file written front to back through a buffer.
class RecordWriter {
 public:
  RecordWriter(const std::filesystem::path& path, const DataFileHeader& header) : out_(path, std::ios::binary) {
    const auto bytes = trugo::EncodeDataFileHeader(header);
    Write(bytes.data(), bytes.size());
  }
  void Write(const void* data, size_t size) { out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size)); }
  void Zeros(size_t size) {
    static const char kZeros[4096] = {};
    while (size > 0) {
      const size_t n = std::min(size, sizeof kZeros);
      Write(kZeros, n);
      size -= n;
    }
  }
  Status Finish(const std::filesystem::path& path) {
    out_.close();
    if (!out_) return Status::IoError("cannot write " + path.string());
    return Status::Ok();
  }

 private:
  std::ofstream out_;
};

// Journal entries of journal.txt (below) whose treatment is a course, and
// the days from its first treatment to its second.
struct CourseJournal {
  int32_t number;
  int second_step;
};
constexpr CourseJournal kCourseJournals[] = {{1001, 3}, {1003, 21}};
// Open sow courses made among the handheld's registrations.
constexpr int kSowCourses = 10;

// A treatment that opened a course: its place in its event file, its
// animal, and its course's next step.
struct Opening {
  int64_t position;
  int16_t animal;
  int due;
  int32_t journal;
};

class Generator {
 public:
  explicit Generator(const SampleHerdOptions& o) : o_(o), rng_(o.seed) {}

  Result<SampleHerdSummary> Run() {
    if (o_.sows < 0 || o_.appended < 0 || o_.appended > o_.sows || o_.events < 0 || o_.gilts < 0 || o_.pens < 0 ||
        o_.young_stock < 0 || o_.sows > 32000) {
      return Status::InvalidArgument("sizes must be >= 0, appended <= sows <= 32000");
    }
    summary_.data_folder = o_.network ? o_.root / "Program Files" / "Trugo" : o_.root / "My Documents";
    std::error_code ec;
    std::filesystem::create_directories(summary_.data_folder, ec);
    if (ec) return Status::IoError("cannot create " + summary_.data_folder.string() + ": " + ec.message());

    const int share = o_.handheld_events >= 0 ? std::min(o_.handheld_events, o_.events) : o_.events / 20;
    added_events_ = o_.sows > 0 ? share : 0;
    base_events_ = o_.sows > 0 ? o_.events - added_events_ : 0;
    if (desktop_sows() == 0) {  // every sow was made on the handheld: so are the events
      added_events_ += base_events_;
      base_events_ = 0;
    }
    MakeSowNumbers();
    for (auto step : {&Generator::Sows, &Generator::Events, &Generator::Courses, &Generator::YoungStock,
                      &Generator::Gilts, &Generator::Stations, &Generator::Pens, &Generator::Settings,
                      &Generator::TextLists}) {
      if (Status s = (this->*step)(); !s.ok()) return s;
    }
    return summary_;
  }

 private:
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  std::filesystem::path PathOf(std::string_view name) {
    summary_.files.emplace_back(name);
    return summary_.data_folder / std::string(name);
  }
  DataFileHeader Header(int32_t base, int32_t added) const { return DataFileHeader{base, added, o_.generation}; }
  int desktop_sows() const { return o_.sows - o_.appended; }

  // Unique numbers; the desktop's in table order, the handheld's as typed.
  void MakeSowNumbers() {
    std::unordered_set<std::string> used;
    const auto fresh = [&]() {
      for (;;) {
        std::string number = std::to_string(Uniform(1, Uniform(0, 3) == 0 ? 9999 : 999999));
        if (number.size() < 6 && Uniform(0, 19) == 0) number += static_cast<char>('A' + Uniform(0, 5));
        if (used.insert(number).second) return number;
      }
    };
    for (int i = 0; i < o_.sows; ++i) numbers_.push_back(fresh());
    std::sort(numbers_.begin(), numbers_.begin() + desktop_sows(), [](const std::string& a, const std::string& b) {
      return trugo::CompareSowNumbers(a, b) < 0;
    });
    summary_.sow_numbers = numbers_;
  }

  // The two year digits of a day.
  static std::string YearDigits(int day) { return std::string(trugo::FormatDayNumber(day).view().substr(4, 2)); }
  std::string YearDigits() const { return YearDigits(o_.today); }
  // Gilt i's animal id: prefix, running number, the year digits of her birth.
  static std::string GiltId(int i, int birth_day) {
    char id[32];
    std::snprintf(id, sizeof id, "DK12%05d%s", 100 + i, YearDigits(birth_day).c_str());
    return id;
  }
  std::string GiltId(int i) const { return GiltId(i, gilt_birth_days_.at(static_cast<size_t>(i))); }

  // The calendar week of a day, Monday to Sunday: the week of its Thursday,
  // counted from the week of that year's first Thursday.
  static int WeekNumber(int day) {
    const int thursday = day - (trugo::WeekdayOfDayNumber(day) - 1) + 3;
    const int year_digits = std::stoi(YearDigits(thursday));
    const int new_year = trugo::DayNumberFromDate({1, 1, year_digits - 80});
    return (thursday - new_year) / 7 + 1;
  }

  // A float32 little-endian, as the station records hold it.
  static void StoreFloat(uint8_t* p, float value) { StoreLeU32(p, std::bit_cast<uint32_t>(value)); }

  std::string PenText() { return std::to_string(Uniform(1, 40)); }

  // The desktop's events of sow k (0-based), as many as the event count
  // gives her.
  int DesktopEventsOf(int k) const {
    if (k >= desktop_sows() || base_events_ <= 0) return 0;
    const int owners = std::max(desktop_sows(), 1);
    return base_events_ / owners + (k < base_events_ % owners ? 1 : 0);
  }
  SowHistory HistoryOf(int k) const {
    return MakeSowHistory(o_.seed, static_cast<int16_t>(k + 1), DesktopEventsOf(k), o_.today);
  }

  // Every sow's status follows from her events; the entry precedes them.
  // Some sows carry marks, so that every mark list has rows.
  Status Sows() {
    const auto path = PathOf("Soer.dat");
    RecordWriter out(path, Header(desktop_sows(), o_.appended));
    for (int i = 0; i < o_.sows; ++i) {
      SowRecord sow;
      sow.set_file_number(static_cast<int16_t>(i + 1));
      sow.set_kind_flags(i < desktop_sows() ? trugo::kSowRecordKind : trugo::kSowRecordKind | trugo::kSowMasterDataChanged);
      const SowHistory history = HistoryOf(i);
      sow.set_entry_day(static_cast<int16_t>(history.first_day - Uniform(i < desktop_sows() ? 5 : 0, 40)));
      sow.set_number(numbers_[static_cast<size_t>(i)]);
      sow.set_breed(Uniform(0, 1) ? "LY" : "YL");
      if (Uniform(0, 3) != 0) sow.set_transponder(Uniform(100000, 99999999));
      sow.set_birth_day(static_cast<int16_t>(sow.entry_day() - Uniform(150, 300)));
      sow.set_litter(static_cast<int16_t>(Uniform(0, 3)));
      sow.set_current_pen(PenText());
      const int mark = Uniform(0, 19);
      if (mark < 3) sow.set_marks(static_cast<uint8_t>(1 << mark));
      DeriveStatus(history.events, sow);
      last_days_.push_back(history.last_day);
      out.Write(sow.bytes().data(), sow.bytes().size());
    }
    return out.Finish(path);
  }

  // The desktop's events sorted by sow, each sow's in date order; then the
  // handheld's registrations, each dated from her last event on. The first
  // of those open treatment courses whose next steps fall due around today.
  Status Events() {
    const auto path = PathOf("Haen.dat");
    RecordWriter out(path, Header(base_events_, added_events_));
    for (int k = 0; k < desktop_sows(); ++k) {
      for (const EventRecord& e : HistoryOf(k).events) out.Write(e.bytes().data(), trugo::kEventRecordSize);
    }
    for (int j = 0; j < added_events_; ++j) {
      if (static_cast<int>(openings_.size()) < kSowCourses) {
        if (std::optional<EventRecord> e = CourseOpening(j)) {
          out.Write(e->bytes().data(), trugo::kEventRecordSize);
          continue;
        }
      }
      const int k = Uniform(0, o_.sows - 1);
      EventRecord e;
      e.set_animal(static_cast<int16_t>(k + 1));
      e.set_day(static_cast<int16_t>(Uniform(last_days_[static_cast<size_t>(k)], o_.today)));
      e.set_pen(PenText());
      if (Uniform(0, 1) == 0) {
        e.set_kind_flags(trugo::kEventMedicine);
        e.set_journal_number(1002 + Uniform(0, 3));
        e.set_amount(static_cast<int16_t>(Uniform(5, 50)));
        e.set_medicine_person("HB");
      } else {
        e.set_kind_flags(trugo::kEventSupplementary);
        e.set_code("12");
        e.set_count(1);
      }
      out.Write(e.bytes().data(), trugo::kEventRecordSize);
    }
    return out.Finish(path);
  }

  // The handheld's registration `j` as the treatment that opens a course of
  // one of the course journals, dated so that the course's second step falls
  // due yesterday, today or tomorrow; for a sow whose events all lie before
  // it. None when no sow fits.
  std::optional<EventRecord> CourseOpening(int j) {
    const CourseJournal& journal = kCourseJournals[static_cast<size_t>(j) % std::size(kCourseJournals)];
    const int due = o_.today + j % 3 - 1;
    const int day = due - journal.second_step;
    const int first = Uniform(0, o_.sows - 1);
    for (int n = 0; n < o_.sows; ++n) {
      const int k = (first + n) % o_.sows;
      if (last_days_[static_cast<size_t>(k)] > day) continue;
      EventRecord e;
      e.set_animal(static_cast<int16_t>(k + 1));
      e.set_kind_flags(trugo::kEventMedicine);
      e.set_day(static_cast<int16_t>(day));
      e.set_pen(PenText());
      e.set_journal_number(journal.number);
      e.set_amount(static_cast<int16_t>(Uniform(5, 50)));
      e.set_medicine_person("HB");
      openings_.push_back({base_events_ + j, e.animal(), due, journal.number});
      return e;
    }
    return std::nullopt;
  }

  // Treatment courses (20 bytes): +0 animal, +2 due day, +4 journal number,
  // +8 step, +10 follow-up, +12 the treatment that made the step, +16 the
  // one that carried it out (0 still due). The second steps of the courses
  // opened on the handheld, appended there as the treatments were registered.
  Status Courses() {
    const auto path = PathOf("Behand.dat");
    RecordWriter out(path, Header(0, static_cast<int32_t>(openings_.size())));
    for (const Opening& o : openings_) WriteCourse(out, o);
    return out.Finish(path);
  }
  static void WriteCourse(RecordWriter& out, const Opening& o) {
    uint8_t record[20] = {};
    StoreLe16(record, o.animal);
    StoreLe16(record + 2, static_cast<int16_t>(o.due));
    StoreLe32(record + 4, o.journal);
    StoreLe16(record + 8, 2);
    StoreLe32(record + 12, static_cast<int32_t>(o.position));
    out.Write(record, sizeof record);
  }

  // A young-stock registration (44 bytes): +0 day, +2 kind (1 entry,
  // 2 delivery, 3 dead, 4 medicine, 5 slaughtered), +4 count, +8 float
  // weight (medicine: amount), +12 pen (5), +17 text (11: code, destination
  // pen or person), +28 journal number, +32 remark (12).
  struct Young {
    int day;
    int kind;
    int count;
    float weight;
    std::string pen, text;
    int32_t journal = 0;
    std::string remark;
  };
  static void WriteYoung(RecordWriter& out, const Young& y) {
    uint8_t r[trugo::kEventRecordSize] = {};
    StoreLe16(r, static_cast<int16_t>(y.day));
    StoreLe16(r + 2, static_cast<int16_t>(y.kind));
    StoreLe16(r + 4, static_cast<int16_t>(y.count));
    StoreFloat(r + 8, y.weight);
    StoreFixedText(r + 12, 5, y.pen);
    StoreFixedText(r + 17, 11, y.text);
    StoreLe32(r + 28, y.journal);
    StoreFixedText(r + 32, 12, y.remark);
    out.Write(r, sizeof r);
  }

  // Pens of weaners: an entry, then deaths, a vaccination whose follow-up
  // is due around today, deliveries and slaughter, in date order. The
  // vaccinations' next steps are the courses of "UBehand.dat".
  Status YoungStock() {
    std::vector<Young> made;
    std::vector<std::pair<std::string, int>> vaccinated;  // remark, position
    for (int pen = 0; static_cast<int>(made.size()) < o_.young_stock; ++pen) {
      const std::string name = std::to_string(60 + pen);
      const int entry = o_.today - 21 - Uniform(0, 40);
      std::vector<Young> series = {{entry, 1, Uniform(120, 220), 7.5f, name, "", 0, ""},
                                   {entry + Uniform(1, 10), 3, 1, 0.0f, name, "99", 0, ""},
                                   {o_.today - 21 + Uniform(-1, 1), 4, Uniform(100, 200), 2.5f, name, "HB", 1003,
                                    "Stald " + name},
                                   {entry + Uniform(10, 20), 2, Uniform(20, 40), 30.5f, name, std::to_string(70 + pen), 0, ""},
                                   {o_.today - Uniform(0, 3), 5, Uniform(5, 15), 95.0f, name, "", 0, ""}};
      std::stable_sort(series.begin(), series.end(), [](const Young& a, const Young& b) { return a.day < b.day; });
      for (const Young& y : series) {
        if (static_cast<int>(made.size()) == o_.young_stock) break;
        if (y.kind == 4) vaccinated.emplace_back(y.remark, static_cast<int>(made.size()));
        made.push_back(y);
      }
    }
    const auto path = PathOf("Ungdyr.dat");
    RecordWriter out(path, Header(static_cast<int32_t>(made.size()), 0));
    for (const Young& y : made) WriteYoung(out, y);
    if (Status s = out.Finish(path); !s.ok()) return s;
    // Young-stock courses (41 bytes): +0 key (the registration's remark),
    // +12 due day, +14 journal number, +18 step, +20 follow-up, +22 the
    // registration that made it, +26 the one that carried it out (-1 open),
    // +30 amount in tenths, +32 number of animals, +34 day of the last
    // treatment, +36 pen: the vaccination's own.
    const auto courses = PathOf("UBehand.dat");
    RecordWriter c(courses, Header(static_cast<int32_t>(vaccinated.size()), 0));
    for (const auto& [remark, position] : vaccinated) {
      const Young& y = made[static_cast<size_t>(position)];
      uint8_t record[41] = {};
      StoreFixedText(record, 12, remark);
      StoreLe16(record + 12, static_cast<int16_t>(y.day + 21));
      StoreLe32(record + 14, y.journal);
      StoreLe16(record + 18, 2);
      StoreLe32(record + 22, position);
      StoreLe32(record + 26, -1);
      StoreLe16(record + 30, static_cast<int16_t>(std::lround(y.weight * 10)));
      StoreLe16(record + 32, static_cast<int16_t>(y.count));
      StoreLe16(record + 34, static_cast<int16_t>(y.day));
      StoreFixedText(record + 36, 5, y.pen);
      c.Write(record, sizeof record);
    }
    return c.Finish(courses);
  }

  // Gilts with their master data, one or two supplementary or medicine
  // events each, and (on request) their station records, visits and open
  // treatment courses. They draw on a generator of their own, so the other
  // files keep their bytes whatever the gilts hold.
  Status Gilts() {
    if (o_.gilts == 0) return Status::Ok();
    std::mt19937 rng(o_.seed * 7919u + 19u);
    const auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    const auto polte = PathOf("Polte.dat");
    RecordWriter gilts(polte, Header(o_.gilts, 0));
    for (int i = 0; i < o_.gilts; ++i) {
      uint8_t g[trugo::kGiltRecordSize] = {};
      StoreFixedText(g + 4, 5, pick(0, 2) != 0 ? "LY" : "YY");
      StoreLe16(g + 9, static_cast<int16_t>(o_.today - pick(90, 240)));
      gilt_birth_days_.push_back(LoadLe16(g + 9));
      StoreFixedText(g + 11, 7, std::to_string(4000 + i));
      StoreLe16(g + 18, static_cast<int16_t>(pick(90, 130)));
      g[20] = pick(0, 4) == 0 ? 1 : 0;
      g[22] = 1;
      StoreFixedText(g + 23, 5, "P" + std::to_string(pick(1, 4)));
      if (pick(0, 4) != 0) StoreLe32(g + 28, 900000 + i);
      const int status = i % 9 == 8 ? 1 : i % 11 == 10 ? 3 : 0;
      g[34] = static_cast<uint8_t>(status);
      // The second order (gilts chosen on the desktop) holds every tenth gilt.
      const bool ordered = status == 0 && i % 10 == 3;
      StoreLe16(g + 32, static_cast<int16_t>(ordered ? 1 : status == 1 ? -(o_.today - pick(1, 20)) : -1));
      if (!numbers_.empty()) StoreFixedText(g + 35, 7, numbers_[static_cast<size_t>(pick(0, o_.sows - 1))]);
      StoreFixedText(g + 42, 7, "B" + std::to_string(pick(10, 99)));
      StoreLe16(g + 49, static_cast<int16_t>(pick(1, 300)));
      StoreLe16(g + 51, static_cast<int16_t>(pick(1, 300)));
      StoreFixedText(g + 53, 14, GiltId(i, LoadLe16(g + 9)));
      gilts.Write(g, sizeof g);
    }
    if (Status s = gilts.Finish(polte); !s.ok()) return s;
    if (Status s = Orders(); !s.ok()) return s;
    if (Status s = Batches(); !s.ok()) return s;
    // Every fifth gilt's first event opens a Penicillin course whose second
    // step falls due around today.
    const auto events = PathOf("PHaen.dat");
    std::vector<EventRecord> made;
    std::vector<Opening> openings;
    const CourseJournal& course = kCourseJournals[0];
    for (int i = 0; i < o_.gilts; ++i) {
      const int count = pick(1, 2);
      for (int k = 0; k < count; ++k) {
        EventRecord e;
        e.set_animal(static_cast<int16_t>(i));
        e.set_day(static_cast<int16_t>(o_.today - pick(1, 60)));
        if (i % 5 == 0 && k == 0) {
          const int due = o_.today + pick(-1, 1);
          e.set_day(static_cast<int16_t>(due - course.second_step));
          e.set_kind_flags(trugo::kEventMedicine);
          e.set_journal_number(course.number);
          e.set_amount(static_cast<int16_t>(pick(5, 40)));
          e.set_medicine_person("HB");
          openings.push_back({static_cast<int64_t>(made.size()), static_cast<int16_t>(i), due, course.number});
        } else if (pick(0, 1) == 0) {
          e.set_kind_flags(trugo::kEventSupplementary);
          e.set_code(pick(0, 1) != 0 ? "11" : "12");
          e.set_count(1);
        } else {
          e.set_kind_flags(trugo::kEventMedicine);
          e.set_journal_number(1002 + pick(0, 3));
          e.set_amount(static_cast<int16_t>(pick(5, 40)));
          e.set_medicine_person("HB");
        }
        made.push_back(e);
      }
    }
    RecordWriter phaen(events, Header(static_cast<int32_t>(made.size()), 0));
    for (const EventRecord& e : made) phaen.Write(e.bytes().data(), trugo::kEventRecordSize);
    if (Status s = phaen.Finish(events); !s.ok()) return s;
    if (!o_.gilt_stations) return Status::Ok();
    // Gilt treatment courses: the open second steps of those courses.
    const auto courses = PathOf("PBehand.dat");
    RecordWriter pbehand(courses, Header(static_cast<int32_t>(openings.size()), 0));
    for (const Opening& o : openings) WriteCourse(pbehand, o);
    if (Status s = pbehand.Finish(courses); !s.ok()) return s;
    // Station records: most gilts have a place, some with feed left over.
    const auto trans = PathOf("PTrans.dat");
    RecordWriter ptrans(trans, Header(o_.gilts, 0));
    for (int i = 0; i < o_.gilts; ++i) {
      uint8_t record[24] = {};
      const bool placed = pick(0, 3) != 0;
      record[2] = static_cast<uint8_t>(placed ? 1 : -1);
      if (placed) {
        record[3] = static_cast<uint8_t>(pick(1, 24));
        record[4] = static_cast<uint8_t>(pick(1, 9));
        StoreLe16(record + 8, static_cast<int16_t>(pick(1, 60)));
        StoreFloat(record + 12, 2.5f);
        StoreFloat(record + 16, pick(0, 2) == 0 ? 1.75f : 0.25f);
        StoreFloat(record + 20, pick(0, 2) == 0 ? 1.5f : 0.0f);
      }
      ptrans.Write(record, sizeof record);
    }
    if (Status s = ptrans.Finish(trans); !s.ok()) return s;
    constexpr int kCells = 7;
    const auto visits = PathOf("PBesog.dat");
    RecordWriter pbesog(visits, Header(kCells, 0));
    for (int i = 0; i < o_.gilts * kCells; ++i) {
      uint8_t cell[trugo::kVisitCellSize] = {};
      cell[0] = static_cast<uint8_t>(pick(1, 28));
      cell[1] = static_cast<uint8_t>(pick(1, 12));
      cell[2] = static_cast<uint8_t>(pick(0, 23));
      cell[3] = static_cast<uint8_t>(pick(0, 59));
      cell[4] = static_cast<uint8_t>(pick(1, 24));
      StoreLe16(cell + 6, static_cast<int16_t>(pick(10, 250)));
      pbesog.Write(cell, sizeof cell);
    }
    return pbesog.Finish(visits);
  }

  // Orders (139 bytes): +0 int32 choice key (non-zero: the handheld chooses
  // the gilts), +4 customer (11), +15 day, +17 number ordered, +19 age in
  // weeks, +20 sex, +21 breed (5), +26 text (51), +77 customer's second
  // line (31), +108 second text (31).
  Status Orders() {
    struct Order {
      int32_t key;
      const char* customer;
      int day_back;
      int ordered, age;
      const char* breed;
    };
    const Order orders[] = {{1, "Hansen", 3, 5, 20, "LY"}, {0, "Jensen", 10, 3, 18, "LY"}, {1, "Nielsen", 0, 4, 24, "YY"}};
    const auto path = PathOf("Bestil.dat");
    RecordWriter out(path, Header(static_cast<int32_t>(std::size(orders)), 0));
    for (const Order& o : orders) {
      uint8_t r[139] = {};
      StoreLe32(r, o.key);
      StoreFixedText(r + 4, 11, o.customer);
      StoreLe16(r + 17, static_cast<int16_t>(o.ordered));
      r[19] = static_cast<uint8_t>(o.age);
      StoreFixedText(r + 21, 5, o.breed);
      const int day = o_.today - o_.today % 7 - o.day_back;
      StoreLe16(r + 15, static_cast<int16_t>(day));
      StoreFixedText(r + 26, 51, "Levering uge " + std::to_string(WeekNumber(day)));
      StoreFixedText(r + 77, 31, std::string(o.customer) + " Svineavl");
      out.Write(r, sizeof r);
    }
    return out.Finish(path);
  }

  // "Hold.dat": two id series (the second proposes a male first), the test
  // mode, an open and a closed test batch of gilts, each animal weighed.
  Status Batches() {
    const std::string year = YearDigits();
    const std::array<std::string, 2> series = {"DK12301000" + year, "-DK4560200" + year};
    const auto path = PathOf("Hold.dat");
    RecordWriter out(path, Header(static_cast<int32_t>(series.size()), 2));
    for (const std::string& text : series) {
      uint8_t field[14] = {};
      StoreFixedText(field, sizeof field, text);
      out.Write(field, sizeof field);
    }
    uint8_t mode[4];
    StoreLe32(mode, 1);
    out.Write(mode, sizeof mode);
    for (int b = 0; b < 2; ++b) {
      trugo::BatchRecord batch;
      batch.set_state(b == 0 ? trugo::kBatchOpen : trugo::kBatchClosed);
      batch.set_breed("LY");
      batch.set_batch_id(std::stoi(year) * 10000000 + 123 * 10000 + 1000 + 50 + b + 1);
      for (int a = 0; a < 2 && a + 2 * b < o_.gilts; ++a) {
        // Weighed at 30 kg, 90 days old: within the test's weights and ages.
        const int gilt = a + 2 * b;
        trugo::BatchAnimal animal;
        animal.dyr_id = GiltId(gilt);
        animal.birth_day = gilt_birth_days_.at(static_cast<size_t>(gilt));
        animal.weight = 30;
        animal.test_day = static_cast<int16_t>(animal.birth_day + 90);
        batch.set_animal(a, animal);
        batch.set_animal_count(a + 1);
      }
      out.Write(batch.bytes().data(), batch.bytes().size());
    }
    return out.Finish(path);
  }

  Status Stations() {
    if (!o_.stations) return Status::Ok();
    const auto trans = PathOf("Trans.dat");
    RecordWriter t(trans, Header(-3, 0));  // the mating-day offset of the feeding curves
    t.Zeros(static_cast<size_t>(o_.sows) * 24);
    if (Status s = t.Finish(trans); !s.ok()) return s;
    constexpr int kCells = 7;
    const auto visits = PathOf("Besog.dat");
    RecordWriter b(visits, Header(kCells, 0));
    b.Zeros(static_cast<size_t>(o_.sows) * kCells * trugo::kVisitCellSize);
    return b.Finish(visits);
  }

  Status Pens() {
    if (o_.pens == 0) return Status::Ok();
    const auto sti = PathOf("StiData.dat");
    RecordWriter pens(sti, Header(o_.pens, trugo::kDefaultPenRecordLength));
    for (int i = 0; i < o_.pens; ++i) {
      uint8_t record[trugo::kDefaultPenRecordLength] = {};
      StoreLe16(record + 48, static_cast<int16_t>(101 + i));  // pen numbers ascending
      pens.Write(record, sizeof record);
    }
    uint8_t name[trugo::kControllerNameSize] = {};
    StoreFixedText(name, sizeof name, "Stald 1");
    pens.Write(name, sizeof name);
    if (Status s = pens.Finish(sti); !s.ok()) return s;
    const auto sodata = PathOf("SoData.dat");
    RecordWriter sows(sodata, Header(-2, 26));  // mating and weaning day offsets
    for (int i = 0; i < o_.sows; ++i) {
      uint8_t record[24] = {};
      StoreLe32(record + 6, std::atoi(numbers_[static_cast<size_t>(i)].c_str()));
      StoreLe16(record + 10, static_cast<int16_t>(Uniform(0, 3) == 0 ? 101 + Uniform(0, o_.pens - 1) : 0));
      sows.Write(record, sizeof record);
    }
    return sows.Finish(sodata);
  }

  // A work rule (32 bytes): +0 name (21), +21 litter filter (1 all), +22
  // action (1 sign off), +23 repeat mode (1 once per cycle, 2 daily), +24
  // days from, +26 days to, +28 weekdays (bit 0 Monday), +29 weekday (0 any).
  struct Rule {
    int list;  // the sows' status the rule looks at
    const char* name;
    int repeat, from, to;
  };
  static constexpr Rule kRules[] = {{1, "Brunstkontrol", 1, 0, 60},  {2, "Scanning", 1, 21, 35},
                                    {2, "Flyt til fare", 1, 105, 112}, {3, "Jern", 1, 2, 5},
                                    {3, "Kastrering", 1, 3, 7},       {4, "Brunst", 2, 0, 10}};

  // The settings of a new handheld (language byte 1), with work-list rules
  // for every status that has sows and the piglet-loss range on the code
  // "Doed" of koder.txt.
  Status Settings() {
    const auto path = PathOf(trugo::kSettingsFileName);
    trugo::HandheldSettings settings;
    settings.LanguageIndex = 1;
    settings.PigletLossCodes = {99, 99};
    for (const Rule& r : kRules) {
      const int slot = settings.WorkListRuleCounts[static_cast<size_t>(r.list)]++;
      uint8_t* rule = settings.WorkListRules.data() + r.list * 640 + slot * 32;
      StoreFixedText(rule, 21, r.name);
      rule[21] = 1;
      rule[22] = 1;
      rule[23] = static_cast<uint8_t>(r.repeat);
      StoreLe16(rule + 24, static_cast<int16_t>(r.from));
      StoreLe16(rule + 26, static_cast<int16_t>(r.to));
      rule[28] = 0x7F;
    }
    const auto bytes = trugo::EncodeNewHandheldSettings(settings);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? Status::Ok() : Status::IoError("cannot write " + path.string());
  }

  Status TextLists() {
    const auto write = [&](std::string_view name, std::string_view text) {
      const auto path = PathOf(name);
      std::ofstream out(path, std::ios::binary);
      out << text;
      return out ? Status::Ok() : Status::IoError("cannot write " + path.string());
    };
    if (Status s = write("koder.txt", "11, Halt\r\n12, Benproblemer\r\n31, Omloebning\r\n99, Doed\r\n"); !s.ok()) return s;
    return write("journal.txt",
                 "1001,A, Penicillin,0;3;7\r\n1002,A, Jern\r\n1003,B, Vaccine,0;21\r\n1004,A, Oxytocin\r\n"
                 "1005,C, Ormemiddel\r\n");
  }

  const SampleHerdOptions& o_;
  std::mt19937 rng_;
  std::vector<Opening> openings_;  // the sows' course-opening treatments
  std::vector<std::string> numbers_;
  std::vector<int16_t> last_days_;  // each sow's last event day
  std::vector<int16_t> gilt_birth_days_;
  int base_events_ = 0;
  int added_events_ = 0;
  SampleHerdSummary summary_;
};

}  // namespace

Result<SampleHerdSummary> WriteSampleHerd(const SampleHerdOptions& options) { return Generator(options).Run(); }

}  // namespace veltrano::sampleherd
