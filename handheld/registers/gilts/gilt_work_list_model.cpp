/*
 * Keeps the gilt work list as a vector of rows, each with a stable key, a gilt index (-1 while its
 * id is still being typed), a done flag and, in the medicine list, the file position of its
 * treatment course. Rows come from station records (rest feed), from due treatment courses
 * (medicine), or are added by typed ids, tag reads, pens and list files. Cell texts are read from
 * the gilt, course, event and station records each time they are asked for. Registrations append
 * gilt events and advance or undo courses. Every change to the rows is followed by Recount so the
 * done and total counts stay current, and FollowOrder lets the view reorder rows by key.
 */
#include "handheld/registers/gilts/gilt_work_list_model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "handheld/datastore/animal_id.h"
#include "handheld/datastore/code_lists.h"
#include "handheld/datastore/day_number.h"
#include "handheld/datastore/text_helpers.h"
#include "handheld/feeding/stations/station_record.h"
#include "handheld/feeding/stations/visit_cell.h"
#include "handheld/registers/gilts/gilt_labels.h"
#include "handheld/registers/gilts/gilt_list_file.h"
#include "handheld/registers/gilts/gilt_typed_entry.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {

namespace {

namespace col = gilt_work_columns;

using namespace gilt_entry;

// Largest length of journal text asked of LookupJournalText for the journal text column.
constexpr size_t kJournalTextMax = 19;

// Parses the decimal text and stores it in tenths, truncating any further digits: "2.5" gives 25,
// and "2.57" gives 25.
int16_t Tenths(std::string_view text) { return static_cast<int16_t>(ParseDecimal(text) * 10); }

// Formats with one decimal. CellText passes a stored amount divided by 10.0, so a stored 25 shows
// as "2.5".
std::string Decimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

}  // namespace

// today_ is fixed when the model is made and dates every registration and due day after that.
// pause_reader may be empty; TagRead checks it before calling.
GiltWorkListModel::GiltWorkListModel(DataFileSet& set, DataStorePrompts& prompts, std::function<void()> pause_reader)
    : set_(set),
      prompts_(prompts),
      pause_reader_(std::move(pause_reader)),
      gilts_(set),
      records_(set),
      courses_(set, prompts),
      today_(TodayDayNumber()) {}

// The find and gilts lists are always offered. Rest feed needs the station transfer file open, and
// the medicine list needs the course file open.
std::vector<GiltList> GiltWorkListModel::lists() const {
  std::vector<GiltList> lists = {GiltList::kFind, GiltList::kGilts};
  if (set_.is_open(DataFileId::kPTrans)) lists.push_back(GiltList::kRestFeed);
  if (courses_.is_open()) lists.push_back(GiltList::kMedicine);
  return lists;
}

// The row must be in range. A gilt record that cannot be read gives a default record, so its cells
// show empty fields instead of failing.
GiltRecord GiltWorkListModel::GiltOf(int row) const {
  const Result<GiltRecord> g = gilts_.Read(rows_[static_cast<size_t>(row)].gilt);
  return g.ok() ? *g : GiltRecord();
}

// Typing rows (gilt < 0) count in neither total nor done.
void GiltWorkListModel::Recount() {
  total_ = static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const GiltWorkRow& r) { return r.gilt >= 0; }));
  done_ = static_cast<int>(
      std::count_if(rows_.begin(), rows_.end(), [](const GiltWorkRow& r) { return r.gilt >= 0 && r.done; }));
}

// Every build clears the rows, so the find and gilts lists, and any list whose file is closed,
// start empty. Shift is clamped to -1..1 and moves the due day of the medicine list. A failed
// station read stops the scan, keeps the rows found so far and returns the failure.
Status GiltWorkListModel::Build(GiltList list, int shift) {
  list_ = list;
  shift_ = std::clamp(shift, -1, 1);
  rows_.clear();
  Status s;
  if (list == GiltList::kRestFeed && set_.is_open(DataFileId::kPTrans)) {
    // limits[0] is compared with the rest feed, and limits[1] with the rest at day change.
    const std::array<float, 2> limits = set_.settings().RestFeedLimits;
    for (int g = 0; g < gilts_.count() && s.ok(); ++g) {
      Result<StationRecord> station = ReadStationRecord(records_, StationSystem::kTransGilt, g);
      if (!station.ok()) {
        s = station.status();
        break;
      }
      // The in-station flag must be exactly 1 and both rests must reach their limits. With limits
      // {2.0, 1.0}, a rest of 2.5 and a day-change rest of 0.8, the gilt is not listed.
      if (station->GetAt(trans_layout::kInStation, FieldType::kInt8) == 1 &&
          station->GetFloatAt(trans_layout::kRest) >= limits[0] &&
          station->GetFloatAt(trans_layout::kRestAtDayChange) >= limits[1]) {
        rows_.push_back({next_key_++, g});
      }
    }
  } else if (list == GiltList::kMedicine && courses_.is_open()) {
    // With today 500 and shift -1, only courses due on day 499 are listed.
    const int due = today_ + shift_;
    s = courses_.ForEach([&](int64_t position, const TreatmentCourseRecord& r) {
      // A course of an animal the gilt file does not hold is not listed.
      if (r.is_blank() || r.due_day() != due || !gilts_.valid(r.animal())) return true;
      // The course position is kept so that cells and edits can read the course again later.
      GiltWorkRow row{next_key_++, r.animal(), r.done(), position};
      // A done course whose follow-up course is also done becomes locked, and CellEditable then
      // refuses its done box.
      if (r.done() && r.follow_up() > 0) {
        const Result<TreatmentCourseRecord> next = courses_.Read(r.follow_up());
        row.locked = next.ok() && next->done();
      }
      rows_.push_back(row);
      return true;
    });
  }
  Recount();
  return s;
}

std::string GiltWorkListModel::DoneLine() const {
  return FillMessage(TableText(3, 31), {std::to_string(done_), std::to_string(total_)});
}

// Linear search. It returns -1 when no row has the key.
int GiltWorkListModel::RowOfKey(int key) const {
  for (size_t r = 0; r < rows_.size(); ++r) {
    if (rows_[r].key == key) return static_cast<int>(r);
  }
  return -1;
}

// Unknown keys are skipped. The new order is taken only when it holds as many rows as the list;
// otherwise the rows stay as they were.
void GiltWorkListModel::FollowOrder(const std::vector<int>& keys) {
  std::vector<GiltWorkRow> ordered;
  for (int key : keys) {
    const int row = RowOfKey(key);
    if (row >= 0) ordered.push_back(rows_[static_cast<size_t>(row)]);
  }
  if (ordered.size() == rows_.size()) rows_ = std::move(ordered);
}

// Positions outside the events written so far are refused before reading. A short read is reported
// as corruption, not as a partial record.
Result<EventRecord> GiltWorkListModel::ReadEvent(int64_t position) const {
  EventRecord::Bytes bytes{};
  if (position < 0 || position >= gilts_.next_event_position()) return Status::InvalidArgument("no gilt event there");
  Result<size_t> read = set_.ReadRecord(DataFileId::kPHaen, position, bytes);
  if (!read.ok()) return read.status();
  if (*read != bytes.size()) return Status::Corruption("PHaen.dat is shorter than its counts");
  return EventRecord(bytes);
}

// Columns up to kStep, and from kAmount on, come from the row's course and are blank outside the
// medicine list. The columns in between come from the gilt record. Out-of-range and typing rows
// give empty text.
std::string GiltWorkListModel::CellText(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  const GiltWorkRow& r = rows_[static_cast<size_t>(row)];
  if (r.gilt < 0) return {};
  const GiltRecord g = GiltOf(row);
  const int herd_base = set_.settings().HerdDayBase;
  if (column <= col::kStep || column >= col::kAmount) {
    if (!medicine()) return {};
    const Result<TreatmentCourseRecord> course = courses_.Read(r.course);
    if (!course.ok()) return {};
    switch (column) {
      case col::kJournal: return std::to_string(course->journal_number());
      case col::kJournalText: return LookupJournalText(set_.journal_list(), course->journal_number(), kJournalTextMax).value_or("");
      case col::kStep: return std::to_string(course->step());
      default: break;
    }
    // Amount, voucher and person exist only once the course is done, and are read from its done
    // event. Any other course column falls through to the person.
    if (!course->done()) return {};
    const Result<EventRecord> e = ReadEvent(course->done_event());
    if (!e.ok()) return {};
    if (column == col::kAmount) return Decimal(e->amount() / 10.0);
    if (column == col::kVoucher) return std::to_string(e->voucher());
    return e->medicine_person();
  }
  switch (column) {
    case col::kDyrId: return g.dyr_id();
    case col::kEarTag: return g.ear_tag();
    case col::kStation: {
      // Without the station transfer file, the station column shows the gilt's pen instead.
      if (!set_.is_open(DataFileId::kPTrans)) return g.pen();
      const Result<StationRecord> station = ReadStationRecord(records_, StationSystem::kTransGilt, r.gilt);
      // A gilt whose in-station flag is 0 or below shows an empty station.
      if (!station.ok() || station->GetAt(trans_layout::kInStation, FieldType::kInt8) <= 0) return {};
      return std::to_string(station->GetAt(trans_layout::kStation, FieldType::kUint8));
    }
    case col::kDay: {
      // The birth day is shown, except in the rest feed list with the visit file open, where the
      // date of the first visit cell is shown.
      if (list_ != GiltList::kRestFeed || !set_.is_open(DataFileId::kPBesog)) {
        return std::string(FormatDayNumber(g.birth_day(), herd_base).view());
      }
      const Result<std::vector<VisitCell>> cells = ReadVisitCells(records_, DataFileId::kPBesog, r.gilt);
      return cells.ok() && !cells->empty() ? cells->front().DateText() : std::string();
    }
    case col::kStatus: {
      const int status_row = GiltStatusRow(g.status());
      // An unknown status gives an empty cell; a known one shows the first two characters of its
      // table text.
      return status_row < 0 ? std::string() : std::string(TableText(6, status_row).substr(0, 2));
    }
    default: return {};
  }
}

bool GiltWorkListModel::CellEditable(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  const GiltWorkRow& r = rows_[static_cast<size_t>(row)];
  // The id can be typed only on typing rows, and the done box only on real, unlocked rows. Amount
  // and the columns after it are editable only in the medicine list.
  if (column == col::kDyrId) return r.gilt < 0;
  if (column == col::kDone) return !r.locked && r.gilt >= 0;
  return medicine() && column >= col::kAmount;
}

// The new row has gilt -1 until EnterId finds a match. The index of the new row is returned.
int GiltWorkListModel::AddTypingRow() {
  rows_.push_back({next_key_++, -1});
  return static_cast<int>(rows_.size()) - 1;
}

// Returns false for a row out of range or a text that matches no gilt, and the lookup's status
// when the search fails. The text is cut to kSearchTextMax first.
Result<bool> GiltWorkListModel::EnterId(int row, std::string_view text) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  Result<int> found = gilts_.FindByIdText(Cut(text, kSearchTextMax));
  if (!found.ok()) return found.status();
  if (*found < 0) return false;
  rows_[static_cast<size_t>(row)].gilt = *found;
  Recount();
  return true;
}

void GiltWorkListModel::RemoveLastRow() {
  if (rows_.empty()) return;
  rows_.pop_back();
  Recount();
}

// Ignored in the medicine list, where done follows the course through EditMedicine.
void GiltWorkListModel::SetDone(int row, bool done) {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || medicine()) return;
  rows_[static_cast<size_t>(row)].done = done;
  Recount();
}

// Appends one event per real row, dated today. The first failing append stops the loop and is
// returned, and events already appended stay written. On success the number written is returned.
Result<int> GiltWorkListModel::RegisterSupplementary(std::string_view code, std::string_view count) {
  if (!gilts_.has_events()) return Status::InvalidArgument("PHaen.dat is not there");
  int written = 0;
  for (const GiltWorkRow& r : rows_) {
    if (r.gilt < 0) continue;
    EventRecord e;
    e.set_animal(static_cast<int16_t>(r.gilt));
    e.set_kind_flags(kEventSupplementary);
    e.set_day(static_cast<int16_t>(today_));
    e.set_code(Cut(code, kCodeMax));
    e.set_count(static_cast<int16_t>(TypedNumber(count)));
    Result<int64_t> appended = gilts_.AppendEventRecord(e);
    if (!appended.ok()) return appended.status();
    ++written;
  }
  return written;
}

Result<int> GiltWorkListModel::RegisterMedicine(std::string_view journal_text, std::string_view amount) {
  if (!gilts_.has_events()) return Status::InvalidArgument("PHaen.dat is not there");
  const int32_t journal = TypedNumber(journal_text);
  int written = 0;
  for (const GiltWorkRow& r : rows_) {
    if (r.gilt < 0) continue;
    // The position is taken before appending, so the course can be told the position its event
    // will get.
    const int64_t position = gilts_.next_event_position();
    // With the course file closed, every real row gets an event without a course check.
    if (courses_.is_open()) {
      // A gilt whose course refuses the treatment gets no event; the others still do.
      Result<bool> accepted =
          courses_.Register(static_cast<int16_t>(r.gilt), static_cast<int16_t>(today_), journal, position);
      if (!accepted.ok()) return accepted.status();
      if (!*accepted) continue;
    }
    EventRecord e;
    e.set_animal(static_cast<int16_t>(r.gilt));
    e.set_kind_flags(kEventMedicine);
    e.set_day(static_cast<int16_t>(today_));
    e.set_journal_number(journal);
    e.set_amount(Tenths(amount));
    e.set_medicine_person(set_.remembered_texts().LastPerson);
    Result<int64_t> appended = gilts_.AppendEventRecord(e);
    if (!appended.ok()) return appended.status();
    ++written;
  }
  return written;
}

void GiltWorkListModel::RemoveRows(bool done_rows) {
  // A typing row is removed or kept by its done flag like any other row.
  std::erase_if(rows_, [&](const GiltWorkRow& r) { return r.done == done_rows; });
  Recount();
}

// Each gilt gets the pen cut to kPenMax and the pen-changed flag. The first failing read or write
// stops the loop, leaving earlier gilts changed.
Status GiltWorkListModel::SetPen(std::string_view pen) {
  for (const GiltWorkRow& r : rows_) {
    if (r.gilt < 0) continue;
    Result<GiltRecord> g = gilts_.Read(r.gilt);
    if (!g.ok()) return g.status();
    g->set_pen(Cut(pen, kPenMax));
    g->add_flags(kGiltPenChanged);
    if (Status s = gilts_.Write(r.gilt, *g); !s.ok()) return s;
  }
  return Status::Ok();
}

// Appends every gilt that is active or unsuitable, sits in the cut pen and is not already listed.
// Gilts already on the list are never added twice.
Status GiltWorkListModel::AddPen(std::string_view pen) {
  const std::string wanted = Cut(pen, kPenMax);
  Status s = gilts_.ForEach([&](int index, const GiltRecord& g) {
    const bool listed = std::any_of(rows_.begin(), rows_.end(), [&](const GiltWorkRow& r) { return r.gilt == index; });
    if (!listed && (g.status() == kGiltActive || g.status() == kGiltUnsuitable) && g.pen() == wanted) {
      rows_.push_back({next_key_++, index});
    }
    return true;
  });
  Recount();
  return s;
}

// Mark k sets bit k-1: k = 3 ORs in 0x04. Marks already set stay set.
Status GiltWorkListModel::Vaccinate(int k) {
  if (k < 1 || k > 6) return Status::InvalidArgument("no vaccination mark " + std::to_string(k));
  for (const GiltWorkRow& r : rows_) {
    if (r.gilt < 0) continue;
    Result<GiltRecord> g = gilts_.Read(r.gilt);
    if (!g.ok()) return g.status();
    g->set_vaccination_marks(static_cast<uint8_t>(g->vaccination_marks() | (1u << (k - 1))));
    if (Status s = gilts_.Write(r.gilt, *g); !s.ok()) return s;
  }
  return Status::Ok();
}

Status GiltWorkListModel::ApplyOverlay() {
  // Nothing is written when the overlay holds no values or the station transfer file is closed.
  if (!overlay_.any() || !set_.is_open(DataFileId::kPTrans)) return Status::Ok();
  for (const GiltWorkRow& r : rows_) {
    if (r.gilt < 0) continue;
    Result<StationRecord> station = ReadStationRecord(records_, StationSystem::kTransGilt, r.gilt);
    if (!station.ok()) return station.status();
    const GiltRecord g = *gilts_.Read(r.gilt);
    if (station->GetAt(trans_layout::kInStation, FieldType::kInt8) == -1) {
      // A gilt without a place gets one when it has a transponder; without
      // one it is left out.
      if (g.transponder() == 0) continue;
      station->SetAt(trans_layout::kInStation, FieldType::kInt8, 0);
      // The curve day starts at the gilt's age: today 500 and birth day 320 give 180.
      station->SetAt(trans_layout::kCurveDay, FieldType::kInt16, today_ - g.birth_day());
      // Both fields are marked changed so the write carries them along with the overlay's values.
      station->MarkChanged((1u << trans_layout::kFieldInStation) | (1u << trans_layout::kFieldCurveDay));
    }
    overlay_.ApplyTo(*station);
    if (Status s = WriteStationRecord(records_, *station, r.gilt); !s.ok()) return s;
  }
  return Status::Ok();
}

// Unticking a done box deletes the done event and undoes the course. Any accepted edit on a course
// not yet done appends a new event and advances the course. An edit on a done course rewrites its
// done event. Returns false without writing when the cell is not editable or the column is not
// handled.
Result<bool> GiltWorkListModel::EditMedicine(int row, int column, std::string_view text, bool checked) {
  if (!medicine() || !CellEditable(row, column)) return false;
  GiltWorkRow& r = rows_[static_cast<size_t>(row)];
  Result<TreatmentCourseRecord> read = courses_.Read(r.course);
  if (!read.ok()) return read.status();
  TreatmentCourseRecord course = *read;
  const bool was_done = course.done();
  EventRecord e;
  if (was_done) {
    Result<EventRecord> by = ReadEvent(course.done_event());
    if (!by.ok()) return by.status();
    e = *by;
  } else {
    // Unticking a box that is not ticked changes nothing.
    if (column == col::kDone && !checked) return false;
    // The box repeats the treatment that started the course; another cell
    // makes a new treatment of the course's journal entry.
    Result<EventRecord> started = column == col::kDone ? ReadEvent(course.start_event()) : Result<EventRecord>(EventRecord());
    // If the starting event cannot be read, the new event starts from a blank record.
    if (started.ok()) e = *started;
    e.set_animal(static_cast<int16_t>(r.gilt));
    e.set_kind_flags(kEventMedicine);
    e.set_day(static_cast<int16_t>(today_));
    e.set_journal_number(course.journal_number());
    e.set_medicine_person(set_.remembered_texts().LastPerson);
  }
  bool undo = false;
  switch (column) {
    case col::kDone:
      if (checked) {
        e.set_day(static_cast<int16_t>(today_));
        e.set_medicine_person(set_.remembered_texts().LastPerson);
      } else {
        undo = true;
      }
      break;
    case col::kAmount: e.set_amount(Tenths(text)); break;
    case col::kVoucher: e.set_voucher(static_cast<int16_t>(TypedNumber(text))); break;
    case col::kPerson:
      e.set_medicine_person(Cut(text, kPersonMax));
      // The typed person is remembered, so later medicine registrations and ticks use it.
      set_.remembered_texts().LastPerson = Cut(text, kPersonMax);
      break;
    default: return false;
  }
  if (undo) {
    if (Status s = gilts_.DeleteEvent(course.done_event(), e); !s.ok()) return s;
    if (Status s = courses_.Undo(r.course, course); !s.ok()) return s;
    r.done = false;
  } else if (!was_done) {
    Result<int64_t> appended = gilts_.AppendEventRecord(e);
    if (!appended.ok()) return appended.status();
    if (Status s = courses_.Advance(r.course, course, *appended); !s.ok()) return s;
    r.done = true;
  } else {
    if (Status s = gilts_.MarkEventChanged(course.done_event(), e); !s.ok()) return s;
  }
  Recount();
  return true;
}

void GiltWorkListModel::Tell(std::string_view text, std::string_view caption) {
  prompts_.MessageBox(text, caption, PromptButtons::kOk);
}

Result<GiltWorkListModel::TagResult> GiltWorkListModel::TagRead(int32_t number, std::string_view text) {
  TagResult result;
  // A read without a tag would match every gilt that has none.
  if (gilts_.reads_text_tags() ? text.empty() : number == 0) return result;
  Result<int> found = gilts_.FindByTag(number, text);
  if (!found.ok()) return found.status();
  result.gilt = *found;
  if (*found < 0) {
    // The reader is paused, when a callback was given, before the message box about the unknown
    // tag.
    if (pause_reader_) pause_reader_();
    Tell(FillMessage(TableText(3, 16), {gilts_.reads_text_tags() ? std::string(text) : FormatAnimalId(number)}), kReaderCaption);
    result.kind = TagResult::kUnknown;
    return result;
  }
  int open_row = -1, done_row = -1;
  // Rows are scanned from the bottom. In the medicine list both the bottom-most open and done rows
  // are found; elsewhere the first match ends the scan.
  for (int r = static_cast<int>(rows_.size()) - 1; r >= 0; --r) {
    const GiltWorkRow& row = rows_[static_cast<size_t>(r)];
    if (row.gilt != *found) continue;
    if (!row.done && open_row < 0) open_row = r;
    if (row.done && done_row < 0) done_row = r;
    if (!medicine()) break;  // outside the medicine list the bottom-most row decides
  }
  if (medicine()) {
    // The medicine list never ticks here. It reports the open row first, else the done row, with
    // light 'e' for open, 'f' for done only, and 0 for none.
    result.kind = open_row >= 0 || done_row >= 0 ? TagResult::kMedicineRow : TagResult::kMedicineNone;
    result.row = open_row >= 0 ? open_row : done_row;
    result.light = open_row >= 0 ? 'e' : done_row >= 0 ? 'f' : 0;
    return result;
  }
  if (open_row < 0 && done_row < 0) {
    // An unlisted gilt is added, already done, only in the gilts list; the other lists ignore it.
    if (list_ != GiltList::kGilts) {
      result.kind = TagResult::kIgnored;
      return result;
    }
    rows_.push_back({next_key_++, *found, true});
    Recount();
    result.kind = TagResult::kAdded;
    result.row = static_cast<int>(rows_.size()) - 1;
    result.light = 'e';
    return result;
  }
  if (open_row >= 0) {
    rows_[static_cast<size_t>(open_row)].done = true;
    Recount();
    result.kind = TagResult::kTicked;
    result.row = open_row;
    result.light = 'e';
    return result;
  }
  result.kind = TagResult::kAlreadyDone;
  result.row = done_row;
  result.light = 'f';
  return result;
}

std::vector<int> GiltWorkListModel::OpenMedicineRows(int gilt) const {
  std::vector<int> open;
  if (!medicine()) return open;
  // Rows are collected bottom-up, so the bottom-most open row comes first. The result is empty
  // outside the medicine list.
  for (int r = static_cast<int>(rows_.size()) - 1; r >= 0; --r) {
    const GiltWorkRow& row = rows_[static_cast<size_t>(r)];
    if (row.gilt == gilt && !row.done) open.push_back(r);
  }
  return open;
}

Status GiltWorkListModel::Save(const std::filesystem::path& file) const {
  // The whole file is built in memory first, so a failed gilt read returns before the file is
  // opened. Done rows carry today's date, and each row has table text 20 or 21 by its state.
  std::string bytes;
  const std::string today(FormatDayNumber(today_, set_.settings().HerdDayBase).view());
  for (const GiltWorkRow& r : rows_) {
    if (r.gilt < 0) continue;
    const Result<GiltRecord> g = gilts_.Read(r.gilt);
    if (!g.ok()) return g.status();
    bytes += FormatGiltListLine(g->dyr_id(), r.done ? today : std::string(), g->pen(),
                                TableText(1, r.done ? 20 : 21));
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // The stream state after close catches both write and close failures.
  if (!out) return Status::IoError("cannot write " + file.string());
  return Status::Ok();
}

Status GiltWorkListModel::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Status::IoError("cannot read " + file.string());
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<GiltWorkRow> loaded;
  // Each line takes the first gilt with the same dyr id, and lines matching none are dropped. A
  // failed lookup returns before the rows are replaced.
  for (const GiltListLine& line : ParseGiltListFile(bytes)) {
    int found = -1;
    Status s = gilts_.ForEach([&](int index, const GiltRecord& g) {
      if (g.dyr_id() != line.dyr_id) return true;
      found = index;
      return false;
    });
    if (!s.ok()) return s;
    if (found >= 0) loaded.push_back({next_key_++, found, line.done});
  }
  // Loaded rows carry no course, so a medicine list becomes a plain one.
  if (medicine()) list_ = GiltList::kFind;
  rows_ = std::move(loaded);
  Recount();
  return Status::Ok();
}

}  // namespace veltrano::trugo
