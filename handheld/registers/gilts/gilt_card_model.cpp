/*
 * Keeps one gilt's record, its station record and its lists of supplementary and medicine events,
 * loaded by index from the gilt file. Every change is written to file at once; when a write fails
 * the model reloads from file, so memory never holds a value the file lacks. StatusChoiceOf works
 * out which statuses the card offers, and ChooseStatus maps the picked position back to a status
 * byte. Tag reads decide whether to load, assign or report a tag. The list methods give the card's
 * grid its cell text and read-only rules and turn cell edits into appended, rewritten or deleted
 * events, registering journal numbers with treatment courses when those are open.
 */
#include "handheld/registers/gilts/gilt_card_model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "handheld/datastore/animal_id.h"
#include "handheld/datastore/code_lists.h"
#include "handheld/datastore/day_number.h"
#include "handheld/datastore/text_helpers.h"
#include "handheld/feeding/stations/station_text.h"
#include "handheld/registers/gilts/gilt_labels.h"
#include "handheld/registers/gilts/gilt_typed_entry.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {

namespace {

using namespace gilt_entry;

// Longest text transponder stored from typed text.
constexpr size_t kTextTagMax = 15;
// Longest code text shown in the supplementary list.
constexpr size_t kCodeTextMax = 20;
// Byte layout of an order record as OrderText reads it: the customer name at offset 4, up to 11
// bytes, and the day as a little-endian 16-bit value at offset 15.
constexpr int kOrderCustomer = 4, kOrderCustomerSize = 11, kOrderDay = 15;

// Formats one number into a 32-byte buffer; snprintf cuts longer output.
std::string Printf(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Zero counts as not entered and shows blank.
std::string NumberOrEmpty(int32_t value) { return value == 0 ? std::string() : std::to_string(value); }

}  // namespace

GiltStatusChoice StatusChoiceOf(const GiltRecord& gilt) {
  using namespace gilt_rows;
  GiltStatusChoice choice;
  const int8_t status = gilt.status();
  // A gilt with an order shows either delivered alone, not changeable, or the four statuses plus
  // reserved, with reserved (entry 4) selected.
  if (gilt.order() >= 0) {
    if (status == kGiltDelivered) {
      choice.rows = {kDelivered};
      choice.selected = 0;
      return choice;
    }
    choice.rows = {kActive, kDead, kSlaughtered, kUnsuitable, kReserved};
    choice.selected = 4;
    choice.enabled = true;
    return choice;
  }
  // Here the status byte is used directly as the list position, and ChooseStatus writes the
  // position back as the byte, so these four statuses must keep the same byte order as these rows.
  if (status >= kGiltActive && status <= kGiltUnsuitable) {
    choice.rows = {kActive, kDead, kSlaughtered, kUnsuitable};
    choice.selected = status;
    choice.enabled = true;
    return choice;
  }
  // Transferred, delivered, or a byte the card does not know: shown alone
  // and not offered for change, so an unknown value is never overwritten by
  // a guess.
  const int row = status == kGiltTransferred ? kTransferred : GiltStatusRow(status);
  if (row >= 0) {
    choice.rows = {row};
    choice.selected = 0;
  }
  return choice;
}

// today_ is fixed when the model is built, so ages and curve days all count from that day.
GiltCardModel::GiltCardModel(DataFileSet& set, DataStorePrompts& prompts, std::function<void()> pause_reader)
    : set_(set),
      prompts_(prompts),
      pause_reader_(std::move(pause_reader)),
      gilts_(set),
      records_(set),
      courses_(set, prompts),
      today_(TodayDayNumber()),
      station_(StationSystem::kTransGilt) {}

Status GiltCardModel::Load(int index) {
  Result<GiltRecord> read = gilts_.Read(index);
  // A failed read leaves the previous gilt in place.
  if (!read.ok()) return read.status();
  index_ = index;
  gilt_ = *read;
  // The station record is reset first, so a gilt read without a station file never shows the
  // previous gilt's station fields.
  station_ = StationRecord(StationSystem::kTransGilt);
  if (has_station_file()) {
    Result<StationRecord> station = ReadStationRecord(records_, StationSystem::kTransGilt, index);
    if (!station.ok()) return station.status();
    station_ = *station;
  }
  // The event lists are rebuilt for the new index; their load status becomes the result.
  return LoadEvents();
}

// Rereads the current gilt, dropping any unsaved change in memory; without a gilt it does nothing.
Status GiltCardModel::Reload() { return has_gilt() ? Load(index_) : Status::Ok(); }

Status GiltCardModel::LoadEvents() {
  // Both lists are emptied first, so a failure or a missing events file leaves no stale rows.
  supplementary_.clear();
  medicine_.clear();
  if (!has_gilt() || !gilts_.has_events()) return Status::Ok();
  return gilts_.ForEachEvent(index_, [&](int64_t position, const EventRecord& e) {
    // Deleted events carry 0x10 and so never read as kind 6 or 7.
    const int kind = e.LoadedKind();
    std::vector<GiltEventRow>* list =
        kind == kEventSupplementary ? &supplementary_ : kind == kEventMedicine ? &medicine_ : nullptr;
    // Each list is capped at kGiltListRows events; the file position is kept so the row can later
    // be rewritten or deleted.
    if (list != nullptr && list->size() < kGiltListRows) list->push_back({e, position});
  });
}

// The last gilt stays put. With no gilt loaded (index -1) this gives index 0.
int GiltCardModel::NextIndex() const { return index_ < gilts_.count() - 1 ? index_ + 1 : index_; }

int GiltCardModel::PreviousIndex() const {
  // With no gilt loaded this goes to the last gilt; example: 10 gilts give index 9. The first gilt
  // stays put.
  if (index_ < 0) return gilts_.count() - 1;
  return index_ > 0 ? index_ - 1 : index_;
}

void GiltCardModel::Tell(std::string_view text, std::string_view caption) {
  prompts_.MessageBox(text, caption, PromptButtons::kOk);
}

Result<int> GiltCardModel::Search(std::string_view text) {
  const std::string typed = Cut(text, kSearchTextMax);
  Result<int> found = gilts_.FindByIdText(typed);
  // A found gilt or a read error is returned as is; the message below covers only an id not found.
  if (!found.ok() || *found >= 0) return found;
  // The message depends on the typed length: six or more characters are quoted as typed, shorter
  // text is shown as the number TypedNumber makes of it.
  if (typed.size() >= 6) {
    Tell(FillMessage(MakeTextFormat(TableText(3, 19)), {typed}), kReaderCaption);
  } else {
    Tell(FillMessage(TableText(3, 20), {std::to_string(TypedNumber(typed))}), kReaderCaption);
  }
  return -1;
}

std::string GiltCardModel::TransponderText() const {
  return gilts_.reads_text_tags() ? gilt_.text_transponder() : FormatAnimalId(gilt_.transponder());
}

int GiltCardModel::AgeWeeks() const { return GiltAgeWeeks(gilt_.birth_day(), today_); }

std::string GiltCardModel::OrderText() const {
  if (!has_gilt() || gilt_.order() < 0 || !set_.is_open(DataFileId::kBestil)) return {};
  std::array<uint8_t, kOrderRecordSize> order{};
  const Result<size_t> read = set_.ReadRecord(DataFileId::kBestil, gilt_.order(), order);
  // An order index beyond the orders file shows nothing rather than bytes
  // that belong to no order.
  if (!read.ok() || *read != order.size() || gilt_.order() >= set_.header(DataFileId::kBestil).base_count) return {};
  const char* customer = reinterpret_cast<const char*>(&order[kOrderCustomer]);
  const std::string name(customer, strnlen(customer, kOrderCustomerSize));
  // Example: bytes 0x10 and 0x27 give day 10000; a high byte of 0x80 or more reads as negative.
  const int16_t day = static_cast<int16_t>(order[kOrderDay] | (order[kOrderDay + 1] << 8));
  return name + ", " + std::string(FormatDayNumber(day, set_.settings().HerdDayBase).view());
}

int GiltCardModel::StatusDay() const {
  // A dead gilt stores its death day as a negative order below -1; example: order -5000 gives day
  // 5000. Orders of -1 and above never carry a day.
  return gilt_.status() == kGiltDead && gilt_.order() < -1 ? -gilt_.order() : 0;
}

Status GiltCardModel::WriteGilt() {
  Status s = gilts_.Write(index_, gilt_);
  // The write status is returned and the reload's status dropped; the reload only restores memory
  // to the file's contents.
  if (!s.ok()) (void)Reload();
  return s;
}

Status GiltCardModel::SetPen(std::string_view text) {
  if (!has_gilt()) return Status::Ok();
  gilt_.set_pen(Cut(text, kPenMax));
  // The change flag records which field was edited along with the written record.
  gilt_.add_flags(kGiltPenChanged);
  return WriteGilt();
}

Result<bool> GiltCardModel::SetTransponder(std::string_view text) {
  // Without a gilt nothing is stored, and false tells the card not to redraw.
  if (!has_gilt()) return false;
  if (gilts_.reads_text_tags()) {
    gilt_.set_text_transponder(Cut(text, kTextTagMax));
  } else {
    const std::optional<int32_t> number = GiltTransponderFromText(text);
    // A number that cannot be parsed is reported and nothing is written; the card keeps the typed
    // text.
    if (!number) {
      Tell(text, TableText(3, 18));
      return false;
    }
    gilt_.set_transponder(*number);
  }
  gilt_.add_flags(kGiltTransponderChanged);
  if (Status s = WriteGilt(); !s.ok()) return s;
  return true;
}

Result<bool> GiltCardModel::SetStatusDay(std::string_view text) {
  if (!has_gilt()) return false;
  const int herd_base = set_.settings().HerdDayBase;
  const ParsedDay parsed = ParseDayNumber(text, false, herd_base);
  if (!parsed.valid) {
    Tell(std::string(TableText(2, 1)) + ": " + std::string(TableText(6, 12)), kProgramCaption);
    return false;
  }
  // A day before birth is refused; the message names the day before the birth day.
  if (parsed.day < gilt_.birth_day()) {
    Tell(std::string(TableText(3, 10)) + std::string(FormatDayNumber(gilt_.birth_day() - 1, herd_base).view()),
         kProgramCaption);
    return false;
  }
  // The day is stored in the 16-bit order field as a negative value, so it must fit in int16.
  gilt_.set_order(static_cast<int16_t>(-parsed.day));
  if (Status s = WriteGilt(); !s.ok()) return s;
  if (gilts_.has_events()) {
    // With an events file, a supplementary event is also added on that day and the lists are
    // reloaded, so the card's list shows it.
    Result<int64_t> appended = gilts_.AppendEvent(index_, kEventSupplementary, static_cast<int16_t>(parsed.day));
    if (!appended.ok()) return appended.status();
    if (Status s = LoadEvents(); !s.ok()) return s;
  }
  return true;
}

Status GiltCardModel::ChooseStatus(int entry) {
  const GiltStatusChoice choice = status_choice();
  // An out-of-range entry, the entry already selected or a disabled choice changes nothing.
  if (!has_gilt() || !choice.enabled || entry < 0 || entry >= static_cast<int>(choice.rows.size()) ||
      entry == choice.selected) {
    return Status::Ok();
  }
  // Choosing a status on a gilt with an order removes the order. Example: an ordered gilt given
  // entry 1 loses its order and gets status byte 1.
  if (gilt_.order() >= 0) {
    gilt_.add_flags(kGiltOrderChanged);
    gilt_.set_order(kGiltNoOrder);
  }
  gilt_.add_flags(kGiltStatusChanged);
  gilt_.set_status(static_cast<int8_t>(entry));
  // Going back to active also drops a stored death day.
  if (entry == kGiltActive && gilt_.order() < -1) gilt_.set_order(kGiltNoOrder);
  if (Status s = WriteGilt(); !s.ok()) return s;
  // The reload recomputes the status choice and the shown fields from the file.
  return Reload();
}

Status GiltCardModel::ToggleSex() {
  if (!has_gilt()) return Status::Ok();
  gilt_.add_flags(kGiltSexChanged);
  // Sex 0 becomes 1; any other value becomes 0.
  gilt_.set_sex(gilt_.sex() == 0 ? 1 : 0);
  if (Status s = WriteGilt(); !s.ok()) return s;
  return Reload();
}

// --- Station record ------------------------------------------------------

bool GiltCardModel::has_station_place() const {
  // A gilt has a place when the in-station byte is anything but -1.
  return has_station_file() && station_.GetAt(trans_layout::kInStation, FieldType::kInt8) != -1;
}

bool GiltCardModel::offers_station_place() const {
  // A place is offered only to a gilt with a nonzero transponder and no place yet.
  return has_gilt() && has_station_file() && !has_station_place() && gilt_.transponder() != 0;
}

Status GiltCardModel::WriteStation(uint32_t bits) {
  // `bits` marks which station fields changed; 0 marks none beyond what the record already tracks.
  station_.MarkChanged(bits);
  Status s = WriteStationRecord(records_, station_, index_);
  if (!s.ok()) (void)Reload();
  return s;
}

Result<bool> GiltCardModel::CommitStationField(int number, std::string_view text) {
  // Nothing is stored without a gilt, without a station place, or when the StationFiles setting is
  // 0.
  if (!has_gilt() || !has_station_place() || set_.flags().StationFiles == 0) return false;
  if (number == trans_layout::kFieldRation) {
    // The ration is kept as a float and clamped so a negative entry stores 0.
    station_.SetFloat(number, static_cast<float>(std::max(ParseDecimal(text), 0.0)));
  } else if (FindField(StationSystem::kTransGilt, number) != nullptr) {
    station_.Set(number, TypedNumber(text));
  } else {
    // A field number the station layout does not know is refused without writing.
    return false;
  }
  if (Status s = WriteStation(0); !s.ok()) return s;
  return true;
}

Status GiltCardModel::GiveStationPlace() {
  if (!offers_station_place()) return Status::Ok();
  station_.SetAt(trans_layout::kInStation, FieldType::kInt8, 0);
  // The curve day starts at the gilt's age in days; example: today 5000 and birth day 4860 give
  // 140.
  station_.SetAt(trans_layout::kCurveDay, FieldType::kInt16, today_ - gilt_.birth_day());
  return WriteStation((1u << trans_layout::kFieldInStation) | (1u << trans_layout::kFieldCurveDay));
}

std::string GiltCardModel::StationFieldText(int number) const {
  if (number == trans_layout::kFieldRation) {
    const float ration = station_.GetFloat(number);
    // Rations of 10 and above show one decimal and smaller ones two; example: 12.5 shows "12.5",
    // 2.5 shows "2.50".
    return Printf(ration >= 10 ? "%.1f" : "%.2f", ration);
  }
  // Number 0 stands for the rest value, kept at its own offset and always shown with two decimals.
  if (number == 0) return Printf("%.2f", station_.GetFloatAt(trans_layout::kRest));
  return std::to_string(station_.Get(number));
}

std::string GiltCardModel::RestHeading() const {
  // The plain heading is used when there is no place or the formatter returns nothing.
  if (!has_station_place()) return std::string(TableText(6, 78));
  const std::optional<std::string> shown =
      FormatRestAtDayChange(station_.GetFloatAt(trans_layout::kRestAtDayChange),
                            station_.GetFloat(trans_layout::kFieldRation), set_.settings().RestFeedLimits[1]);
  return shown ? *shown : std::string(TableText(6, 78));
}

// --- Tags ------------------------------------------------------------------

Result<GiltCardModel::TagOutcome> GiltCardModel::TagRead(int32_t number, std::string_view text, bool assign) {
  const bool by_text = gilts_.reads_text_tags();
  // A read without a tag would match every gilt that has none.
  if (by_text ? text.empty() : number == 0) return TagOutcome::kNoTag;
  // FindByTag returns a negative owner when no gilt has the tag.
  const Result<int> found = gilts_.FindByTag(number, text);
  if (!found.ok()) return found.status();
  const int owner = *found;
  const std::string shown = by_text ? std::string(text) : FormatAnimalId(number);
  // The tag of the gilt already on the card changes nothing.
  if (owner >= 0 && owner == index_) return TagOutcome::kCurrent;
  // When not assigning, or with no gilt on the card, the tag's owner is loaded onto the card.
  if (owner >= 0 && (!assign || !has_gilt())) {
    if (Status loaded = Load(owner); !loaded.ok()) return loaded;
    return TagOutcome::kLoaded;
  }
  if (owner >= 0) {
    const Result<GiltRecord> owner_record = gilts_.Read(owner);
    if (!owner_record.ok()) return owner_record.status();
    // The reader is paused before the message, and the card resumes it once the message is closed.
    if (pause_reader_) pause_reader_();
    Tell(FillMessage(TableText(3, 17), {shown, owner_record->dyr_id()}), kReaderCaption);
    return TagOutcome::kOwnedByOther;
  }
  // A tag no gilt owns is written to the gilt on the card only when assigning; this path does not
  // cut the text.
  if (assign && has_gilt()) {
    if (by_text) {
      gilt_.set_text_transponder(text);
    } else {
      gilt_.set_transponder(number);
    }
    gilt_.add_flags(kGiltTransponderChanged);
    if (Status w = WriteGilt(); !w.ok()) return w;
    return TagOutcome::kAssigned;
  }
  // An unknown tag that is not being assigned is reported with the reader paused.
  if (pause_reader_) pause_reader_();
  Tell(FillMessage(TableText(3, 16), {shown}), kReaderCaption);
  return TagOutcome::kUnknown;
}

// --- Lists -------------------------------------------------------------------

std::vector<GiltView> GiltCardModel::views() const {
  // The list can be empty when neither the events file nor the visits file is open.
  std::vector<GiltView> v;
  if (gilts_.has_events()) v = {GiltView::kSupplementary, GiltView::kMedicine};
  if (set_.is_open(DataFileId::kPBesog)) v.push_back(GiltView::kVisits);
  return v;
}

// Without an events file only visits can be shown, whatever view was set, even when the visits
// file is closed too.
GiltView GiltCardModel::shown_view() const { return gilts_.has_events() ? view_ : GiltView::kVisits; }

bool GiltCardModel::has_new_row() const {
  // The empty row for a new event is offered only in the event views and not for dead or
  // slaughtered gilts.
  return has_gilt() && shown_view() != GiltView::kVisits && gilt_.status() != kGiltDead &&
         gilt_.status() != kGiltSlaughtered;
}

Result<std::vector<VisitCell>> GiltCardModel::Visits() {
  if (!has_gilt() || !set_.is_open(DataFileId::kPBesog)) return std::vector<VisitCell>{};
  return ReadVisitCells(records_, DataFileId::kPBesog, index_);
}

std::string GiltCardModel::CellText(int list_row, int column) const {
  namespace col = gilt_card_columns;
  const GiltView v = shown_view();
  const std::vector<GiltEventRow>& list = rows(v);
  // Rows past the stored events, such as the new row, show empty cells.
  if (v == GiltView::kVisits || list_row < 0 || list_row >= static_cast<int>(list.size())) return {};
  const EventRecord& e = list[static_cast<size_t>(list_row)].record;
  if (column == col::kDay) return std::string(FormatDayNumber(e.day(), set_.settings().HerdDayBase).view());
  if (v == GiltView::kSupplementary) {
    switch (column) {
      case col::kCode: return e.code();
      case col::kCount: return NumberOrEmpty(e.count());
      case col::kCodeText: return LookupCodeText(set_.code_list(), e.code(), kCodeTextMax).value_or("");
      default: return {};
    }
  }
  switch (column) {
    case col::kJournal: return NumberOrEmpty(e.journal_number());
    // Amounts are stored in tenths; example: 25 shows "2.5".
    case col::kAmount: return e.amount() == 0 ? std::string() : Printf("%.1f", e.amount() / 10.0);
    case col::kVoucher: return NumberOrEmpty(e.voucher());
    case col::kPerson: return e.medicine_person();
    default: return {};
  }
}

bool GiltCardModel::CellReadOnly(int list_row, int column) const {
  namespace col = gilt_card_columns;
  const GiltView v = shown_view();
  if (v == GiltView::kVisits) return true;
  const std::vector<GiltEventRow>& list = rows(v);
  if (v == GiltView::kSupplementary && column == col::kCodeText) return true;
  // The new-event row takes a day first; its other cells wait for the event.
  if (list_row >= static_cast<int>(list.size())) return column != col::kDay;
  const GiltEventRow& row = list[static_cast<size_t>(list_row)];
  // Events below the events file's base count keep their day; only events added after it can have
  // the day changed.
  const bool desktop = row.position < set_.header(DataFileId::kPHaen).base_count;
  if (column == col::kDay && desktop) return true;
  // A medicine event whose journal number belongs to an open course keeps both its day and its
  // journal number.
  const bool in_course = v == GiltView::kMedicine && row.record.journal_number() > 0 && courses_open();
  return in_course && (column == col::kDay || column == col::kJournal);
}

Result<GiltCardModel::EditResult> GiltCardModel::Rewrite(GiltEventRow& row) {
  // On a failed write the lists are reloaded from file, so the row loses the unsaved change.
  if (Status s = gilts_.MarkEventChanged(row.position, row.record); !s.ok()) {
    (void)LoadEvents();
    return s;
  }
  return EditResult::kStored;
}

Result<GiltCardModel::EditResult> GiltCardModel::StoreJournal(GiltEventRow& row, int32_t journal) {
  // With courses open the journal number must be accepted by the course register first; a refusal
  // stores nothing.
  if (courses_open()) {
    Result<bool> accepted = courses_.Register(static_cast<int16_t>(index_), row.record.day(), journal, row.position);
    if (!accepted.ok()) return accepted.status();
    if (!*accepted) return EditResult::kRefused;
  }
  row.record.set_journal_number(journal);
  Result<EditResult> stored = Rewrite(row);
  if (!stored.ok()) return stored;
  // A stored journal number asks the card to rebuild its list.
  return EditResult::kRebuild;
}

Result<GiltCardModel::EditResult> GiltCardModel::EditCell(int list_row, int column, std::string_view text) {
  namespace col = gilt_card_columns;
  const GiltView v = shown_view();
  // Every edit goes through CellReadOnly first, so locked cells cannot be changed here even if the
  // grid let the edit through.
  if (!has_gilt() || v == GiltView::kVisits || list_row < 0 || CellReadOnly(list_row, column)) {
    return EditResult::kRefused;
  }
  std::vector<GiltEventRow>& list = v == GiltView::kMedicine ? medicine_ : supplementary_;
  if (column == col::kDay) {
    const ParsedDay parsed = ParseDayNumber(text, false, set_.settings().HerdDayBase);
    if (list_row >= static_cast<int>(list.size())) {
      // An invalid day on the new row appends nothing; kRebuild makes the card refill the list,
      // which clears the typed text.
      if (!parsed.valid) return EditResult::kRebuild;
      const int kind = v == GiltView::kMedicine ? kEventMedicine : kEventSupplementary;
      // A valid day on the new row appends an event of the shown view's kind, and the lists are
      // reloaded to show it.
      Result<int64_t> appended = gilts_.AppendEvent(index_, kind, static_cast<int16_t>(parsed.day));
      if (!appended.ok()) return appended.status();
      if (Status s = LoadEvents(); !s.ok()) return s;
      return EditResult::kRebuild;
    }
    // An invalid day on a stored event is refused and the event keeps its day.
    if (!parsed.valid) return EditResult::kRefused;
    list[static_cast<size_t>(list_row)].record.set_day(static_cast<int16_t>(parsed.day));
    return Rewrite(list[static_cast<size_t>(list_row)]);
  }
  GiltEventRow& row = list[static_cast<size_t>(list_row)];
  if (v == GiltView::kSupplementary) {
    if (column == col::kCode) row.record.set_code(Cut(text, kCodeMax));
    if (column == col::kCount) row.record.set_count(static_cast<int16_t>(TypedNumber(text)));
    return Rewrite(row);
  }
  switch (column) {
    case col::kJournal:
      return StoreJournal(row, TypedNumber(text));
    case col::kAmount:
      // The amount is kept in tenths; example: 2.56 stores 25, because the conversion drops the
      // rest.
      row.record.set_amount(static_cast<int16_t>(ParseDecimal(text) * 10));
      break;
    case col::kVoucher:
      row.record.set_voucher(static_cast<int16_t>(TypedNumber(text)));
      break;
    case col::kPerson:
      row.record.set_medicine_person(Cut(text, kPersonMax));
      // The person is also remembered in the file set's remembered texts as the last person typed.
      set_.remembered_texts().LastPerson = Cut(text, kPersonMax);
      break;
    default:
      return EditResult::kRefused;
  }
  return Rewrite(row);
}

Result<GiltCardModel::EditResult> GiltCardModel::ChooseCode(int list_row, std::string_view code) {
  if (!has_gilt() || shown_view() != GiltView::kSupplementary || list_row < 0 ||
      list_row >= static_cast<int>(supplementary_.size())) {
    return EditResult::kRefused;
  }
  GiltEventRow& row = supplementary_[static_cast<size_t>(list_row)];
  // Only the code changes; the code text column follows it on the rebuild.
  row.record.set_code(Cut(code, kCodeMax));
  Result<EditResult> stored = Rewrite(row);
  if (!stored.ok()) return stored;
  return EditResult::kRebuild;
}

Result<GiltCardModel::EditResult> GiltCardModel::ChooseJournal(int list_row, int32_t journal) {
  if (!has_gilt() || shown_view() != GiltView::kMedicine || list_row < 0 ||
      list_row >= static_cast<int>(medicine_.size())) {
    return EditResult::kRefused;
  }
  GiltEventRow& row = medicine_[static_cast<size_t>(list_row)];
  // A treatment already in a course keeps its journal number: the list only shows it.
  if (courses_open() && row.record.journal_number() > 0) return EditResult::kRefused;
  return StoreJournal(row, journal);
}

bool GiltCardModel::CanDelete(int list_row) const {
  const GiltView v = shown_view();
  if (!has_gilt() || v == GiltView::kVisits) return false;
  const std::vector<GiltEventRow>& list = rows(v);
  // Only the last event in the list can be deleted, and only when it was added after the events
  // file's base count.
  return list_row >= 0 && list_row + 1 == static_cast<int>(list.size()) &&
         list.back().position >= set_.header(DataFileId::kPHaen).base_count;
}

Status GiltCardModel::DeleteRow(int list_row) {
  if (!CanDelete(list_row)) return Status::Ok();
  const GiltView v = shown_view();
  // The row is copied because LoadEvents below clears the list it came from.
  GiltEventRow row = rows(v).back();
  if (v == GiltView::kMedicine && courses_open()) {
    // With courses open, the medicine event is first taken back from its treatment course; if that
    // fails, the event stays.
    Status s = TakeBackGiltTreatment(set_, static_cast<int16_t>(index_), row.record.journal_number(),
                                     static_cast<int32_t>(row.position));
    if (!s.ok()) return s;
  }
  if (Status s = gilts_.DeleteEvent(row.position, row.record); !s.ok()) return s;
  // The lists are reloaded so the deleted event disappears from the card.
  return LoadEvents();
}

}  // namespace veltrano::trugo
