#include "testing/sampleherd/sample_herd.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <fstream>
#include <random>
#include <unordered_set>

#include "handheld/datastore/data_file_header.h"
#include "handheld/datastore/data_file_table.h"
#include "handheld/datastore/event_record.h"
#include "handheld/datastore/handheld_settings.h"
#include "handheld/datastore/sow_record.h"
#include "handheld/datastore/sow_table.h"
#include "platform/base/byte_order.h"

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
  int16_t DayBefore(int max_days_back) { return static_cast<int16_t>(o_.today - Uniform(0, max_days_back)); }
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

  // A float32 little-endian, as the station records hold it.
  static void StoreFloat(uint8_t* p, float value) { StoreLeU32(p, std::bit_cast<uint32_t>(value)); }

  std::string PenText() { return std::to_string(Uniform(1, 40)); }

  Status Sows() {
    const auto path = PathOf("Soer.dat");
    RecordWriter out(path, Header(desktop_sows(), o_.appended));
    for (int i = 0; i < o_.sows; ++i) {
      SowRecord sow;
      sow.set_file_number(static_cast<int16_t>(i + 1));
      sow.set_kind_flags(i < desktop_sows() ? trugo::kSowRecordKind : trugo::kSowRecordKind | trugo::kSowMasterDataChanged);
      sow.set_entry_day(DayBefore(1500));
      sow.set_number(numbers_[static_cast<size_t>(i)]);
      sow.set_breed(Uniform(0, 1) ? "LY" : "YL");
      if (Uniform(0, 3) != 0) sow.set_transponder(Uniform(100000, 99999999));
      sow.set_birth_day(static_cast<int16_t>(sow.entry_day() - Uniform(150, 300)));
      sow.set_litter(static_cast<int16_t>(Uniform(0, 8)));
      sow.set_current_pen(PenText());
      sow.set_status(static_cast<int16_t>(Uniform(1, 4)));
      sow.set_status_day(DayBefore(120));
      out.Write(sow.bytes().data(), sow.bytes().size());
    }
    return out.Finish(path);
  }

  EventRecord MakeEvent(int16_t animal) {
    EventRecord e;
    e.set_animal(animal);
    const int kind = Uniform(trugo::kEventMating, trugo::kEventWorkItem);
    e.set_kind_flags(static_cast<int8_t>(kind));
    e.set_day(DayBefore(900));
    e.set_pen(PenText());
    switch (kind) {
      case trugo::kEventMating: e.SetTextAt(trugo::event_layout::kMatingBoar1, trugo::event_layout::kBoarSize, "B" + std::to_string(Uniform(1, 99))); break;
      case trugo::kEventFarrowing:
        e.SetInt16At(trugo::event_layout::kFarrowingBornAlive, static_cast<int16_t>(Uniform(6, 18)));
        e.SetInt16At(trugo::event_layout::kFarrowingStillborn, static_cast<int16_t>(Uniform(0, 3)));
        break;
      case trugo::kEventWeaning: e.SetInt16At(trugo::event_layout::kWeaningWeaned, static_cast<int16_t>(Uniform(8, 14))); break;
      case trugo::kEventMedicine:
        e.SetInt32At(trugo::event_layout::kMedicineJournal, 1001 + Uniform(0, 4));
        e.SetInt16At(trugo::event_layout::kMedicineAmount, static_cast<int16_t>(Uniform(5, 50)));
        break;
      default: break;
    }
    return e;
  }

  // The desktop's events sorted by sow, then the handheld's in any order.
  Status Events() {
    const auto path = PathOf("Haen.dat");
    const int share = o_.handheld_events >= 0 ? std::min(o_.handheld_events, o_.events) : o_.events / 20;
    const int added = o_.sows > 0 ? share : 0;
    const int base = o_.sows > 0 ? o_.events - added : 0;
    RecordWriter out(path, Header(base, added));
    const int owners = std::max(desktop_sows(), 1);
    for (int k = 0; k < owners && base > 0; ++k) {
      const int count = base / owners + (k < base % owners ? 1 : 0);
      for (int j = 0; j < count; ++j) out.Write(MakeEvent(static_cast<int16_t>(k + 1)).bytes().data(), trugo::kEventRecordSize);
    }
    for (int j = 0; j < added; ++j) {
      EventRecord e = MakeEvent(static_cast<int16_t>(Uniform(1, o_.sows)));
      out.Write(e.bytes().data(), trugo::kEventRecordSize);
    }
    return out.Finish(path);
  }

  // Treatment courses: animal, due day, journal number, step.
  Status Courses() {
    const auto path = PathOf("Behand.dat");
    const int count = std::min(o_.sows, 10);
    RecordWriter out(path, Header(count, 0));
    for (int i = 0; i < count; ++i) {
      uint8_t record[20] = {};
      StoreLe16(record, static_cast<int16_t>(Uniform(1, o_.sows)));
      StoreLe16(record + 2, DayBefore(10));
      StoreLe32(record + 4, 1001 + Uniform(0, 4));
      StoreLe16(record + 8, 1);
      out.Write(record, sizeof record);
    }
    return out.Finish(path);
  }

  Status YoungStock() {
    const auto path = PathOf("Ungdyr.dat");
    RecordWriter out(path, Header(o_.young_stock, 0));
    for (int i = 0; i < o_.young_stock; ++i) {
      EventRecord e;
      e.set_day(DayBefore(60));
      e.set_pen(PenText());
      out.Write(e.bytes().data(), trugo::kEventRecordSize);
    }
    if (Status s = out.Finish(path); !s.ok()) return s;
    // Young-stock courses: course text, due day, journal number, step.
    const auto courses = PathOf("UBehand.dat");
    RecordWriter c(courses, Header(2, 0));
    for (int i = 0; i < 2; ++i) {
      uint8_t record[41] = {};
      StoreFixedText(record, 12, "Vaccine");
      StoreLe16(record + 12, DayBefore(5));
      StoreLe32(record + 14, 1003);
      StoreLe16(record + 18, 1);
      StoreLe32(record + 22, -1);
      StoreLe32(record + 26, -1);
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
      StoreFixedText(g + 11, 7, std::to_string(4000 + i));
      StoreLe16(g + 18, static_cast<int16_t>(pick(90, 130)));
      g[20] = pick(0, 4) == 0 ? 1 : 0;
      g[22] = 1;
      StoreFixedText(g + 23, 5, "P" + std::to_string(pick(1, 4)));
      if (pick(0, 4) != 0) StoreLe32(g + 28, 900000 + i);
      const int status = i % 9 == 8 ? 1 : i % 11 == 10 ? 3 : 0;
      g[34] = static_cast<uint8_t>(status);
      StoreLe16(g + 32, static_cast<int16_t>(status == 1 ? -(o_.today - pick(1, 20)) : -1));
      if (!numbers_.empty()) StoreFixedText(g + 35, 7, numbers_[static_cast<size_t>(pick(0, o_.sows - 1))]);
      StoreFixedText(g + 42, 7, "B" + std::to_string(pick(10, 99)));
      StoreLe16(g + 49, static_cast<int16_t>(pick(1, 300)));
      StoreLe16(g + 51, static_cast<int16_t>(pick(1, 300)));
      char id[32];
      std::snprintf(id, sizeof id, "DK12%05d%02d", 100 + i, pick(0, 99));
      StoreFixedText(g + 53, 14, id);
      gilts.Write(g, sizeof g);
    }
    if (Status s = gilts.Finish(polte); !s.ok()) return s;
    const auto orders = PathOf("Bestil.dat");
    RecordWriter bestil(orders, Header(0, 0));
    if (Status s = bestil.Finish(orders); !s.ok()) return s;
    const auto events = PathOf("PHaen.dat");
    std::vector<EventRecord> made;
    for (int i = 0; i < o_.gilts; ++i) {
      for (int k = pick(1, 2); k > 0; --k) {
        EventRecord e;
        e.set_animal(static_cast<int16_t>(i));
        e.set_day(static_cast<int16_t>(o_.today - pick(1, 60)));
        if (pick(0, 1) == 0) {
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
    // Gilt treatment courses: one open step for every fifth gilt, due around today.
    const auto courses = PathOf("PBehand.dat");
    RecordWriter pbehand(courses, Header((o_.gilts + 4) / 5, 0));
    for (int i = 0; i < o_.gilts; i += 5) {
      uint8_t record[20] = {};
      StoreLe16(record, static_cast<int16_t>(i));
      StoreLe16(record + 2, static_cast<int16_t>(o_.today + pick(-1, 1)));
      StoreLe32(record + 4, 1001);
      StoreLe16(record + 8, 2);
      pbehand.Write(record, sizeof record);
    }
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

  Status Settings() {
    const auto path = PathOf(trugo::kSettingsFileName);
    const auto bytes = trugo::EncodeNewHandheldSettings(trugo::HandheldSettings{});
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
  std::vector<std::string> numbers_;
  SampleHerdSummary summary_;
};

}  // namespace

Result<SampleHerdSummary> WriteSampleHerd(const SampleHerdOptions& options) { return Generator(options).Run(); }

}  // namespace veltrano::sampleherd
