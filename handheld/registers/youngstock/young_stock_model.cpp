/*
 * The rules behind both young-stock screens live here. YoungStockModel keeps the file positions of
 * the registrations that pass the filters, plus the file count as the new-entry position. Edit
 * writes a changed field back in place, or appends a record when a kind or count is typed on the
 * new-entry row. Medicine registrations with a journal and a remark are bound to a treatment
 * course: RegisterYoungStockTreatment must accept changes to their journal or remark, and Delete
 * removes or undoes the course. YoungStockTreatmentModel lists the courses due on today plus the
 * shift, and its edits append, rewrite or retire the course's done registration.
 */
#include "handheld/registers/youngstock/young_stock_model.h"

#include <cstdlib>

#include "handheld/datastore/code_lists.h"
#include "handheld/datastore/day_number.h"
#include "handheld/datastore/text_helpers.h"

namespace veltrano::trugo {

namespace yc = young_columns;

namespace {

constexpr int kKindTable = 6;       // rows 1-5: the kind texts
// Edited cell text is cut to this many file bytes after conversion.
constexpr size_t kEditBytes = 10;
constexpr size_t kPersonBytes = 10;
constexpr std::string_view kCannotDelete = "Kan ikke slettes";

// An error result counts as a refusal, just like any answer other than kTreatmentAccepted.
bool Accepted(const Result<int>& registered) { return registered.ok() && *registered == kTreatmentAccepted; }

// Values outside 1 to 5 give an empty text, so such kinds show a blank kind cell.
std::string KindText(int kind) { return kind >= 1 && kind <= 5 ? RegisterText(kKindTable, kind) : std::string(); }

}  // namespace

std::string& YoungStockPerson() {
  // A function-local static shared by both models for the life of the process; it starts empty.
  static std::string person;
  return person;
}

// For kYoungDelivery with no pen chosen: day 45, kind 0, count 28, weight 44, pen 48, code 0,
// to-pen 31, and the four medicine columns 0.
std::array<int, yc::kCount_> YoungStockColumnWidths(int f, bool pen_chosen) {
  const bool all = f == 0;
  const bool medicine = all || f == kYoungMedicine;
  return {45,
          all ? 55 : 0,
          28,
          f == kYoungMedicine ? 0 : 44,
          pen_chosen ? 0 : 48,
          all || f == kYoungDead ? 31 : 0,
          all || f == kYoungDelivery ? 31 : 0,
          medicine ? 31 : 0,
          medicine ? 47 : 0,
          medicine ? 50 : 0,
          medicine ? 57 : 0};
}

YoungStockModel::YoungStockModel(YoungStockFile& file, YoungStockCourses& courses, DataStorePrompts& course_prompts,
                                 RegisterPrompts& prompts, int herd_day_base)
    : file_(file), courses_(courses), course_prompts_(course_prompts), prompts_(prompts), herd_day_base_(herd_day_base) {}

Status YoungStockModel::Fill() {
  positions_.clear();
  const int32_t n = file_.count();
  // Listing stops after kYoungStockListLimit entries. Records of kind kYoungNone are the ones
  // Delete has retired.
  for (int32_t k = 0; k < n && static_cast<int>(positions_.size()) < kYoungStockListLimit; ++k) {
    Result<YoungStockRecord> r = file_.Read(k);
    // A read error returns at once, before the new-entry position is appended.
    if (!r.ok()) return r.status();
    if (r->kind() == kYoungNone) continue;
    if (kind_filter_ != 0 && r->kind() != kind_filter_) continue;
    if (!pen_filter_.empty() && r->pen() != pen_filter_) continue;
    positions_.push_back(k);
  }
  // The file count is the new-entry position; is_new_entry and Cells recognise it by that value.
  positions_.push_back(n);
  return Status::Ok();
}

bool YoungStockModel::BelongsToCourse(const YoungStockRecord& r) const {
  // All four conditions must hold; a medicine registration without a journal or remark is edited
  // and deleted like any other.
  return courses_.present() && r.kind() == kYoungMedicine && r.journal() != 0 && !r.remark().empty();
}

YoungStockRow YoungStockModel::Cells(int32_t position, const YoungStockRecord& r) const {
  YoungStockRow row;
  const bool fresh = position == file_.count();
  const int kind = r.kind();
  const bool medicine = kind == kYoungMedicine;
  const bool course = BelongsToCourse(r);
  // The day is locked on a registration bound to a course.
  row[yc::kDay] = {std::string(FormatDayNumber(r.day(), herd_day_base_).view()), !course};
  row[yc::kKind] = {fresh ? std::string() : KindText(kind), true};
  row[yc::kCount] = {r.count() != 0 ? Format("%d", r.count()) : std::string(), true};
  // For medicine the weight field holds the amount instead, so it is shown in the amount column
  // with one decimal.
  row[yc::kWeight] = {r.weight() != 0 && !medicine ? Format("%G", static_cast<double>(r.weight())) : std::string(),
                      !medicine};
  row[yc::kPen] = {FileTextUtf8(r.pen()), true};
  // Code, to-pen and person all display the same text field, chosen by kind.
  row[yc::kCode] = {kind == kYoungDead ? FileTextUtf8(r.text()) : std::string(), kind == kYoungDead};
  row[yc::kToPen] = {kind == kYoungDelivery ? FileTextUtf8(r.text()) : std::string(), kind == kYoungDelivery};
  row[yc::kJournal] = {medicine && r.journal() != 0 ? Format("%d", r.journal()) : std::string(), medicine && !course};
  row[yc::kAmount] = {medicine && r.weight() != 0 ? Format("%.1f", static_cast<double>(r.weight())) : std::string(),
                      medicine};
  row[yc::kRemark] = {medicine ? FileTextUtf8(r.remark()) : std::string(), medicine && !course};
  row[yc::kPerson] = {medicine ? FileTextUtf8(r.text()) : std::string(), medicine};
  if (fresh) {
    for (int c = 0; c < yc::kCount_; ++c) {
      // On the new-entry row only day and kind are open, plus count when a kind filter fixes the
      // kind. With filter 3, for example, count becomes editable.
      const bool open = c == yc::kDay || c == yc::kKind || (c == yc::kCount && kind_filter_ != 0);
      row[static_cast<size_t>(c)].editable = open;
    }
  }
  return row;
}

Result<YoungStockRow> YoungStockModel::Row(int row) const {
  const int32_t p = position(row);
  Result<YoungStockRecord> r = file_.Read(p);
  if (!r.ok()) return r.status();
  return Cells(p, *r);
}

Result<int32_t> YoungStockModel::Create(YoungStockRecord& r) {
  // The filters are stamped into the new record so it still passes them on the next Fill.
  if (kind_filter_ != 0) r.set_kind(static_cast<int16_t>(kind_filter_));
  if (!pen_filter_.empty()) r.set_pen(pen_filter_);
  if (r.kind() == kYoungMedicine) r.set_text(YoungStockPerson());
  return file_.Append(r);
}

Result<YoungStockModel::EditResult> YoungStockModel::Edit(int row, int column, std::string_view utf8_text) {
  const int32_t p = position(row);
  Result<YoungStockRecord> read = file_.Read(p);
  if (!read.ok()) return read.status();
  YoungStockRecord r = *read;
  const std::string text = FileTextFromUtf8(utf8_text, kEditBytes);
  const bool fresh = p == file_.count();
  bool creating = false;
  switch (column) {
    case yc::kDay: {
      const ParsedDay day = ParseDayNumber(text, false, herd_day_base_);
      // An unreadable day is refused and nothing is written.
      if (!day.valid) return EditResult{};
      r.set_day(static_cast<int16_t>(day.day));
      break;
    }
    case yc::kKind: {
      int kind = 0;
      for (int k = 1; k <= 5; ++k) {
        if (utf8_text == KindText(k)) kind = k;
      }
      // Text matching no kind is accepted without any change and without a write.
      if (kind == 0) return EditResult{true, false};
      r.set_kind(static_cast<int16_t>(kind));
      creating = fresh;
      break;
    }
    case yc::kCount:
      // Text that is not a number gives 0.
      r.set_count(static_cast<int16_t>(std::atoi(text.c_str())));
      creating = fresh;
      break;
    case yc::kWeight:
    case yc::kAmount:
      r.set_weight(static_cast<float>(ParseDecimal(text)));
      break;
    case yc::kPen:
      // The pen is cut to its four bytes.
      r.set_pen(text.substr(0, 4));
      break;
    case yc::kCode:
    case yc::kToPen:
      r.set_text(text);
      break;
    case yc::kJournal: {
      const int32_t journal = std::atoi(text.c_str());
      // The course check runs only when the course file is present and both journal and remark are
      // non-empty; a refusal leaves the record unchanged.
      if (courses_.present() && journal != 0 && !r.remark().empty() &&
          !Accepted(RegisterYoungStockTreatment(courses_.set(), course_prompts_, r.remark(), r.day(), journal, p))) {
        return EditResult{};
      }
      r.set_journal(journal);
      break;
    }
    case yc::kRemark:
      if (courses_.present() && r.journal() != 0 && !text.empty() &&
          !Accepted(RegisterYoungStockTreatment(courses_.set(), course_prompts_, text, r.day(), r.journal(), p))) {
        return EditResult{};
      }
      r.set_remark(text);
      break;
    case yc::kPerson:
      r.set_text(text.substr(0, kPersonBytes));
      // The typed person becomes the one proposed for the next medicine registration.
      YoungStockPerson() = text.substr(0, kPersonBytes);
      break;
    default:
      return EditResult{};
  }
  // The appended position replaces the new-entry slot, then the new file count is pushed. If the
  // append added one record at 40, the tail 40 becomes 40, 41.
  if (creating) {
    Result<int32_t> made = Create(r);
    if (!made.ok()) return made.status();
    positions_.back() = *made;
    positions_.push_back(file_.count());
    return EditResult{true, true};
  }
  // Every other edit rewrites the record at its position.
  if (Status s = file_.Write(p, r); !s.ok()) return s;
  return EditResult{true, false};
}

Status YoungStockModel::SetCode(int row, std::string_view code) {
  Result<YoungStockRecord> r = file_.Read(position(row));
  if (!r.ok()) return r.status();
  // Unlike Edit, the picked value is written without a course check.
  r->set_text(code);
  return file_.Write(position(row), *r);
}

Status YoungStockModel::SetJournal(int row, int32_t journal) {
  Result<YoungStockRecord> r = file_.Read(position(row));
  if (!r.ok()) return r.status();
  r->set_journal(journal);
  return file_.Write(position(row), *r);
}

Result<bool> YoungStockModel::Delete(int row) {
  // Out-of-range and new-entry rows return false without asking anything.
  if (row < 0 || row >= row_count() || is_new_entry(row)) return false;
  const int32_t p = position(row);
  Result<YoungStockRecord> r = file_.Read(p);
  if (!r.ok()) return r.status();
  int64_t course = -1;
  std::optional<YoungStockCourseRecord> record;
  if (BelongsToCourse(*r)) {
    Result<int64_t> found = courses_.FindFirst(r->journal(), r->remark());
    if (!found.ok()) return found.status();
    if (*found >= 0) {
      Result<YoungStockCourseRecord> c = courses_.Read(*found);
      if (!c.ok()) return c.status();
      // A course-bound registration that is neither the course's start nor its done event is
      // refused. One whose course is not found is deleted like any other.
      if (c->start_event() != p && c->done_event() != p) {
        prompts_.Show(FileTextUtf8(kCannotDelete), "", PromptButtons::kOk);
        return false;
      }
      course = *found;
      record = *c;
    }
  }
  // Any answer but OK to the confirmation leaves everything unchanged.
  if (prompts_.Show(RegisterText(3, 2), RegisterText(1, 13), PromptButtons::kOkCancel) != kIdOk) return false;
  // Deleting the start event removes the course; deleting the done event undoes the treatment
  // step.
  if (record && record->start_event() == p) {
    if (Status s = courses_.Remove(course); !s.ok()) return s;
  } else if (record) {
    if (Status s = UndoYoungStockTreatment(courses_.set(), static_cast<int>(course), *record); !s.ok()) return s;
  }
  // The record stays in the file with kind kYoungNone, and Fill skips it. Erasing its position
  // shifts later list rows down by one.
  r->set_kind(kYoungNone);
  if (Status s = file_.Write(p, *r); !s.ok()) return s;
  positions_.erase(positions_.begin() + row);
  return true;
}

// --- Treatments ---------------------------------------------------------------

namespace tc = treatment_columns;

YoungStockTreatmentModel::YoungStockTreatmentModel(YoungStockFile& file, YoungStockCourses& courses)
    : file_(file), courses_(courses) {}

Result<TreatmentRow> YoungStockTreatmentModel::RowOf(int64_t course) const {
  Result<YoungStockCourseRecord> c = courses_.Read(course);
  if (!c.ok()) return c.status();
  TreatmentRow row;
  row.course = course;
  row.text[tc::kJournal] = Format("%ld", static_cast<long>(c->journal_number()));
  row.text[tc::kName] = FileTextUtf8(
      LookupJournalText(courses_.set().journal_list(), c->journal_number(), 19).value_or(std::string()));
  row.text[tc::kStep] = Format("%d", c->step());
  row.text[tc::kPen] = FileTextUtf8(c->pen());
  row.text[tc::kText] = FileTextUtf8(c->key());
  int animals = c->animals();
  // Animals come from the start registration when it lies inside the file, and from the course
  // record otherwise.
  if (c->start_event() >= 0 && c->start_event() < file_.count()) {
    Result<YoungStockRecord> start = file_.Read(c->start_event());
    if (start.ok()) animals = start->count();
  }
  row.text[tc::kAnimals] = Format("%d", animals);
  row.done = c->done();
  // Amount, pigs and person are shown only for a done course whose done registration can be read.
  if (row.done && c->done_event() < file_.count()) {
    Result<YoungStockRecord> done = file_.Read(c->done_event());
    if (done.ok()) {
      row.text[tc::kAmount] = Format("%.1f", static_cast<double>(done->weight()));
      row.text[tc::kPigs] = Format("%d", done->count());
      row.text[tc::kPerson] = FileTextUtf8(done->text());
    }
  }
  if (row.done && c->follow_up() > 0) {
    Result<YoungStockCourseRecord> next = courses_.Read(c->follow_up());
    // A done follow-up step locks this row's done box.
    row.done_locked = next.ok() && next->done();
  }
  return row;
}

Status YoungStockTreatmentModel::Fill() {
  rows_.clear();
  // A course is listed only when its due day equals today plus the shift; blank course records are
  // skipped.
  const int day = TodayDayNumber() + shift_;
  for (int64_t k = 0; k < courses_.count(); ++k) {
    Result<YoungStockCourseRecord> c = courses_.Read(k);
    if (!c.ok()) return c.status();
    if (c->is_blank() || c->due_day() != day) continue;
    Result<TreatmentRow> row = RowOf(k);
    if (!row.ok()) return row.status();
    rows_.push_back(std::move(*row));
  }
  return Status::Ok();
}

Status YoungStockTreatmentModel::Edit(int row, int column, std::string_view utf8_text) {
  // Using at() makes a bad row index throw std::out_of_range.
  TreatmentRow& shown = rows_.at(static_cast<size_t>(row));
  Result<YoungStockCourseRecord> c = courses_.Read(shown.course);
  if (!c.ok()) return c.status();
  const std::string text = FileTextFromUtf8(utf8_text, 12);
  const int16_t today = static_cast<int16_t>(TodayDayNumber());

  YoungStockRecord r;
  // The record to write comes from one of three sources. A done course uses its done registration.
  // A done-box tick uses a today-dated copy of the start registration. Anything else builds a
  // medicine record from the course.
  if (c->done()) {
    Result<YoungStockRecord> done = file_.Read(c->done_event());
    if (!done.ok()) return done.status();
    r = *done;
  } else if (column == tc::kDone && c->start_event() >= 0 && c->start_event() < file_.count()) {
    Result<YoungStockRecord> start = file_.Read(c->start_event());
    if (!start.ok()) return start.status();
    r = *start;
    r.set_day(today);
    r.set_text(YoungStockPerson());
    // A start registration deleted since still names the treatment; the copy
    // is a medicine registration the list shows.
    r.set_kind(kYoungMedicine);
  } else {
    r.set_day(today);
    r.set_kind(kYoungMedicine);
    r.set_journal(c->journal_number());
    r.set_pen(c->pen());
    r.set_remark(c->key());
    r.set_text(YoungStockPerson());
    if (column == tc::kDone) {
      r.set_count(c->animals());
      // Amount is stored in tenths, so 25 becomes 2.5.
      r.set_weight(static_cast<float>(c->amount_tenths()) / 10.0f);
    }
  }
  bool undo = false;
  switch (column) {
    case tc::kDone: undo = utf8_text == "0"; break;
    case tc::kAmount: r.set_weight(static_cast<float>(ParseDecimal(text))); break;
    case tc::kPigs: r.set_count(static_cast<int16_t>(std::atoi(text.c_str()))); break;
    case tc::kPerson:
      r.set_text(text.substr(0, kPersonBytes));
      YoungStockPerson() = text.substr(0, kPersonBytes);
      break;
    default: return Status::InvalidArgument("column " + std::to_string(column) + " is not edited");
  }
  if (undo) {
    // Clearing the box of a course that is not done changes nothing. Otherwise the done
    // registration is retired and the course step undone.
    if (!c->done()) return Status::Ok();
    r.set_kind(kYoungNone);
    if (Status s = file_.Write(c->done_event(), r); !s.ok()) return s;
    if (Status s = UndoYoungStockTreatment(courses_.set(), static_cast<int>(shown.course), *c); !s.ok()) return s;
  } else if (!c->done()) {
    Result<int32_t> made = file_.Append(r);
    if (!made.ok()) return made.status();
    if (Status s = AdvanceYoungStockTreatment(courses_.set(), static_cast<int>(shown.course), *c, *made); !s.ok()) return s;
  } else {
    if (Status s = file_.Write(c->done_event(), r); !s.ok()) return s;
  }
  // The row is rebuilt from the course file so it shows the stored done state and values.
  Result<TreatmentRow> fresh = RowOf(shown.course);
  if (!fresh.ok()) return fresh.status();
  shown = std::move(*fresh);
  return Status::Ok();
}

}  // namespace veltrano::trugo
