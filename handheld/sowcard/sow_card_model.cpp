/*
 * Holds the shown sow's state apart from any window. LoadEvents reads her events from the event
 * file into per-kind lists and sets a starting status from the main rows. DeriveCycle then
 * recomputes the derived fields and writes her record back only when its bytes changed. Every
 * write goes to the files first; the in-memory sow table or list changes only after that write
 * succeeds. PrepareRemoval and PrepareMasterDataEdit read the lists and status these calls left
 * behind.
 */
#include "handheld/sowcard/sow_card_model.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "handheld/datastore/day_number.h"

namespace veltrano::trugo {

// The main list's last position is always taken, even when the list is empty; each other list
// counts only when it has rows.
int64_t SowEventLists::LastPosition() const {
  int64_t last = main.last_position();
  for (const EventRowList* list : {&supplementary, &medicine, &work}) {
    if (!list->empty()) last = std::max(last, list->last_position());
  }
  return last;
}

// Only the first `count` rows move, and each row's position moves with it; rows past `count` keep
// their places. The sort is stable, so rows of the same day keep their file order: days 30, 10, 30
// give the order 1, 0, 2.
void EventRowList::SortByDay(int count) {
  std::vector<size_t> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return rows[a].day() < rows[b].day(); });
  const std::vector<EventRecord> old_rows(rows.begin(), rows.begin() + count);
  const std::vector<int64_t> old_positions(positions.begin(), positions.begin() + count);
  for (size_t i = 0; i < order.size(); ++i) {
    rows[i] = old_rows[order[i]];
    positions[i] = old_positions[order[i]];
  }
}

// Events are read from and written to the kHaen file.
SowCardModel::SowCardModel(DataFileSet& set) : set_(set), events_(set, DataFileId::kHaen) {}

CycleContext SowCardModel::Context(int page) const {
  CycleContext c;
  c.settings = &set_.settings();
  c.gilt_files = set_.flags().HasGiltFiles != 0;
  c.desktop_records = events_.base_count();
  c.today = TodayDayNumber();
  c.page = page;
  return c;
}

// The status starts as entered on her entry day, and it stays that way when events are not wanted
// or none are read. Each main row in turn then overwrites it, so the last row decides the status.
Status SowCardModel::LoadEvents(bool with_events) {
  lists_.clear();
  state_ = CycleState{};
  if (!has_sow()) return Status::Ok();
  const SowRecord& s = sow();
  state_.status = kStatusEntered;
  state_.status_day = s.entry_day();
  if (!with_events) return Status::Ok();
  const Status read = events_.ForEachOfAnimal(s.file_number(), [this](int64_t position, const EventRecord& e) {
    const int kind = e.LoadedKind();
    if (kind >= kEventMating && kind <= kEventWorkItem) lists_.ForKind(kind).push_back(position, e);
  });
  // The desktop's records of one sow are taken in day order: a history out
  // of order would otherwise give her a status from an old cycle, which the
  // card writes over her stored one. The file is left as it is.
  EventRowList& main = lists_.main;
  // This relies on main rows arriving in file order, so that the rows below base_count form a
  // prefix. Only that prefix is sorted; rows added on the handheld stay after it.
  const auto desktop_rows = std::partition_point(main.positions.begin(), main.positions.end(),
                                                 [this](int64_t p) { return p < events_.base_count(); });
  main.SortByDay(static_cast<int>(desktop_rows - main.positions.begin()));
  for (const EventRecord& e : main.rows) {
    state_.status = static_cast<int16_t>(e.LoadedKind());
    state_.status_day = e.day();
    // A weaning that carries the kind flag leaves the sow counted as farrowed.
    if (state_.status == kEventWeaning && e.has_flag(kEventKindFlag)) state_.status = kStatusFarrowed;
  }
  // The read's status is returned even when it failed, after the status has been derived from
  // whatever rows were read.
  return read;
}

Status SowCardModel::DeriveCycle(int page, CycleGridLayout* layout) {
  if (!has_sow()) {
    state_ = CycleState{};
    if (layout != nullptr) *layout = CycleGridLayout{};
    return Status::Ok();
  }
  state_ = trugo::DeriveCycle(sow(), lists_, Context(page), layout);
  const SowRecord derived = WithDerivedFields(sow(), state_);
  // Comparing bytes avoids a write when nothing changed. A derived write adds no flags.
  if (derived.bytes() == sow().bytes()) return Status::Ok();
  return WriteSow(derived, 0);
}

Status SowCardModel::WriteSow(int16_t flags) { return WriteSow(sow(), flags); }

Status SowCardModel::WriteSow(const SowRecord& record, int16_t flags) {
  SowRecord written = record;
  // The flags are ORed into a copy, e.g. kSowPenChanged on top of her existing flags. The table
  // entry is replaced only after the file write succeeds.
  written.set_kind_flags(static_cast<int16_t>(written.kind_flags() | flags));
  if (Status s = set_.WriteSow(written); !s.ok()) return s;
  set_.sow_table().at(sow_index_) = written;
  return Status::Ok();
}

Status SowCardModel::AppendEvent(int kind, int16_t day, int16_t rule) {
  const SowRecord& s = sow();
  const HandheldSettings& settings = set_.settings();
  const RememberedTexts& remembered = set_.remembered_texts();
  EventRecord e;
  e.set_animal(s.file_number());
  e.set_kind_flags(static_cast<int8_t>(kind));
  // A day of 0 means today.
  e.set_day(day != 0 ? day : static_cast<int16_t>(TodayDayNumber()));
  e.set_pen(s.current_pen());
  switch (kind) {
    case kEventMating: {
      if (settings.MatingPregnantDefault == 1) e.add_flags(kEventKindFlag);
      const std::string* boars[3] = {&remembered.LastBoar1, &remembered.LastBoar2, &remembered.LastBoar3};
      for (int b = 0; b < 3; ++b) {
        // Bit b of BoarTextDefaults fills boar b+1 from the remembered boars, so a value of 5
        // fills boars 1 and 3.
        if (settings.BoarTextDefaults & (1 << b)) e.set_boar(b + 1, *boars[b]);
      }
      break;
    }
    case kEventWeaning:
      if (settings.PigletLossRangeInUse()) e.set_weaned(s.piglets_with_sow());
      break;
    case kEventMedicine:
      e.set_medicine_person(remembered.LastPerson);
      break;
    case kEventWorkItem:
      if (rule != 0) e.set_extra(1);
      // A work item records the sow's current status as its rule list; a nonzero rule also sets
      // extra to 1.
      e.set_rule_list(static_cast<int8_t>(state_.status));
      e.set_rule(rule);
      e.set_work_person(remembered.LastPerson);
      break;
    default:
      break;
  }
  Result<int64_t> position = events_.Append(e);
  // When the append fails, neither the list nor last_position_ changes.
  if (!position.ok()) return position.status();
  lists_.ForKind(kind).push_back(*position, e);
  last_position_ = *position;
  if (kind >= kEventMating && kind <= kEventRemoval && feeding_follower_) {
    // The follower receives born alive plus fostered as the piglet count.
    feeding_follower_(kind, e.day(), e.born_alive() + e.fostered());
  }
  return Status::Ok();
}

Status SowCardModel::RewriteEvent(int kind, int row) {
  EventRowList& list = lists_.ForKind(kind);
  if (row < 0 || row >= list.count()) return Status::InvalidArgument("no event row " + std::to_string(row));
  return events_.Rewrite(list.positions[static_cast<size_t>(row)], list.rows[static_cast<size_t>(row)]);
}

SowCardModel::MasterDataEdit SowCardModel::PrepareMasterDataEdit() const {
  const SowRecord& s = sow();
  MasterDataEdit edit;
  // A file number beyond the sow file's base count marks a sow created on the handheld.
  edit.own_record = s.file_number() > set_.header(DataFileId::kSoer).base_count;
  edit.pen_editable = lists_.all_empty() && s.current_pen() == s.entry_pen();
  return edit;
}

Result<int> SowCardModel::PrepareRemoval() {
  // For a sow already removed, no new event is made and the last main row is edited.
  if (!has_sow() || state_.status == kStatusFarrowed) return -1;
  if (state_.status != kStatusRemoved) {
    if (Status s = AppendEvent(kEventRemoval, 0, 0); !s.ok()) return s;
  }
  return lists_.main.count() - 1;
}

Status SowCardModel::DeleteEventRecord(int64_t position, EventRecord& record) {
  return events_.Delete(position, record);
}

}  // namespace veltrano::trugo
