/*
 * Turns a read tag into work-list effects. FindSowByReadTag maps the tag to a sow index.
 * OnKnownSow then ticks or adds her row, or on the medicine list collects her unticked rows. When
 * the panel is a MultiReader and the list or rule calls for it, it also puts values on the display
 * and sets showing_. OnKey acts only while showing_ is set and routes to MedicineKey or to
 * AdjustValue, which picks the feeding, piglet-code, pregnancy or piglet adjuster. These adjusters
 * rely on the state OnKnownSow left behind: sow_index_, row_, pending_ with its file position, and
 * piglet_code_. Each key change is written to its file before the display is redrawn.
 */
#include "handheld/registers/worklist/work_list_reader.h"

#include <cstdio>

#include "handheld/datastore/code_lists.h"
#include "handheld/datastore/day_number.h"
#include "handheld/feeding/stations/station_record.h"
#include "handheld/feeding/stations/station_text.h"
#include "handheld/feeding/stations/visit_cell.h"
#include "handheld/registers/worklist/work_list_text.h"
#include "handheld/registers/worklist/work_rule_engine.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {
namespace {

// Upper limit for the right key in AdjustPiglets; the left key stops at 1.
constexpr int kMaxPigletsWithSow = 29;
// Width of a looked-up code text; AdjustPigletCode pads to it so a shorter text overwrites a
// longer one.
constexpr size_t kCodeTextLength = 12;
constexpr size_t kDisplayWidth = 12;

using namespace work_list_text;

// Accepts digits with at most one dash, and no dash at either end. For example, "12-5" passes,
// "12--5" has two dashes, "-12" and "12-" have an end dash, and "12a5" has a non-digit.
bool WellFormedTextTag(std::string_view text) {
  if (text.empty() || text.front() == '-' || text.back() == '-') return false;
  int dashes = 0;
  for (char c : text) {
    if (c == '-') {
      ++dashes;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return dashes <= 1;
}

// Whether one more step is allowed, checked before adding. A negative step needs the value above
// the bound, a positive one below it. With step +5 and bound 50: 45 steps to 50, and 50 stays.
bool Steps(int value, int step, int bound) { return step < 0 ? value > bound : value < bound; }

}  // namespace

// A numeric tag of 0 is rejected so it cannot match sows whose transponder is 0.
bool UsableReadTag(bool text_tags, int32_t number, std::string_view text) {
  return text_tags ? WellFormedTextTag(text) : number != 0;
}

// Linear scan; when two sows carry the same tag, the lower index wins.
int FindSowByReadTag(const SowTable& table, bool text_tags, int32_t number, std::string_view text) {
  if (!UsableReadTag(text_tags, number, text)) return -1;
  for (int i = 0; i < table.size(); ++i) {
    const SowRecord& sow = table.at(i);
    if (text_tags ? sow.text_transponder() == text : sow.transponder() == number) return i;
  }
  return -1;
}

// Field order is system, offset, type, left step and bound, right step and bound, and change bit.
// The bits are tested in the order written, so the first present system wins. Trace: with
// adjustment and bit 0x01, the int8 at offset 5 moves by -5 down to -50 and by +5 up to 50.
std::optional<ReaderFeedingValue> ReaderFeedingValueOf(bool adjustment, int station_files) {
  using enum FieldType;
  using S = StationSystem;
  // On the plan list only Trans, BigDutchman, Schauer and ManneBck have a value. For example, the
  // Trans value at offset 4 moves within 1..9.
  if (!adjustment) {
    if (station_files & 0x01) return ReaderFeedingValue{S::kTrans, 4, kUint8, -1, 1, 1, 9, 0x10};
    if (station_files & 0x04) return ReaderFeedingValue{S::kBigDutchman, 6, kUint8, -1, 0, 1, 5, 0x10};
    if (station_files & 0x08) return ReaderFeedingValue{S::kSchauer, 3, kUint8, -1, 0, 1, 20, 0x04};
    if (station_files & 0x10) return ReaderFeedingValue{S::kManneBck, 5, kUint8, -1, 1, 1, 98, 0x04};
    return std::nullopt;
  }
  // In the Nedap and Velos rows the left step is +1 and the right step -1. The left key then
  // counts up (to 2 or 4) and the right key down to 0.
  if (station_files & 0x01) return ReaderFeedingValue{S::kTrans, 5, kInt8, -5, -50, 5, 50, 0x20};
  if (station_files & 0x02) return ReaderFeedingValue{S::kNedap, 9, kUint8, 1, 2, -1, 0, 0x20};
  if (station_files & 0x04) return ReaderFeedingValue{S::kBigDutchman, 7, kInt16, -5, -100, 5, 200, 0x20};
  if (station_files & 0x08) return ReaderFeedingValue{S::kSchauer, 4, kInt16, -5, 0, 5, 200, 0x08};
  if (station_files & 0x20) return ReaderFeedingValue{S::kVelos, 8, kInt16, 1, 4, -1, 0, 0x08};
  return std::nullopt;
}

void WorkListReader::ShowLines(std::string_view line1, std::string_view line2, std::string_view left,
                               std::string_view centre, std::string_view right) {
  panel_.ShowText(1, 0, line1, kAlignLeft);
  panel_.ShowText(2, 0, line2, kAlignLeft);
  panel_.ShowText(3, 0, left, kAlignLeft);
  panel_.ShowText(3, 0, centre, kAlignCentre);
  panel_.ShowText(3, 0, right, kAlignRight);
}

Result<int> WorkListReader::OnKnownSow(int sow_index) {
  const SowRecord& sow = list_.data().sow_table().at(sow_index);
  panel_.ShowText(0, 0, T(6, 42), kAlignLeft);
  panel_.ShowText(0, 0, sow.number(), kAlignRight);
  // Clears the previous tag's state so that keys pressed now cannot act on the last sow's event,
  // code or candidates.
  showing_ = false;
  pending_.reset();
  card_mode_ = 0;
  candidates_.clear();
  current_ = 0;
  sow_index_ = sow_index;
  // Medicine rows are chosen by course, not by rule, so that list leaves here.
  if (list_.medicine_list()) return OnMedicineSow(sow_index);
  const WorkListKind kind = list_.current().kind;
  const bool feeding_list = kind == WorkListKind::kFeedingPlan || kind == WorkListKind::kFeedingAdjustment;
  int row = list_.RowOfSow(sow_index);
  if (row < 0) {
    // Only the sows list and the two feeding lists take unknown sows. Any other list ignores the
    // tag.
    if (kind != WorkListKind::kSows && !feeding_list) return -1;
    // The new row is ticked at once and counted in both done and total, so the counters stay equal
    // for added rows.
    row = list_.AddRow(sow_index, -1, 0, "");
    list_.row(row).cells[kColDone].checked = true;
    list_.AddToDone(1, 0);
    list_.AddToTotal(1);
    panel_.SetLight('e');
    row_ = row;
    sow_index_ = sow_index;
    // Feeding values go only to a MultiReader, which has the display and keys.
    if (feeding_list && panel_.IsMultiReader()) {
      if (Status s = ShowFeeding(kind == WorkListKind::kFeedingAdjustment); !s.ok()) return s;
    }
    return row;
  }
  const WorkListRule* rule = list_.rule();
  // Already ticked: the 'f' light marks a repeat read, and nothing is counted twice.
  if (list_.rows()[static_cast<size_t>(row)].checked()) {
    panel_.SetLight('f');
  } else {
    // A rule with an action ticks through TickRow. card_mode_ is set only when the action opens a
    // card and the reader will not take the input itself.
    if (rule != nullptr && rule->WorkAction() > 0) {
      if (Status s = list_.TickRow(row, true); !s.ok()) return s;
      if (rule->WorkAction() >= kActionEdit && !ReaderTakesInput(*rule)) card_mode_ = rule->WorkAction() - 1;
    } else {
      // No rule action: tick the cell directly and add the sow's piglets to the done count.
      list_.row(row).cells[kColDone].checked = true;
      list_.AddToDone(1, sow.piglets_with_sow());
    }
    // Actions of 2 and more light '1', otherwise 'e'.
    panel_.SetLight(rule != nullptr && rule->WorkAction() >= 2 ? '1' : 'e');
  }
  const bool reader_rule = rule != nullptr && rule->ReaderMode() == kReaderModeMultiReader;
  // The early return leaves only rest-feed lists or a multi-reader rule. Past it, rule is non-null
  // unless the list is rest feed, which returns before rule is used.
  if (!panel_.IsMultiReader() || !(reader_rule || kind == WorkListKind::kRestFeed)) return row;
  row_ = row;
  sow_index_ = sow_index;
  if (kind == WorkListKind::kRestFeed) {
    if (Status s = ShowRestFeed(); !s.ok()) return s;
    return row;
  }
  const int l = list_.rule_list();
  // Piglet removal needs piglets to remove and a configured loss-code range.
  if (l == kStatusFarrowed && rule->WorkAction() == kActionSupplementary && sow.piglets_with_sow() > 0 &&
      list_.data().settings().PigletLossRangeInUse()) {
    if (Status s = StartPigletRemoval(row); !s.ok()) return s;
  } else if ((l == kStatusMated || l == kStatusFarrowed) && rule->WorkAction() == kActionEdit) {
    if (Status s = ShowPendingEvent(l); !s.ok()) return s;
  }
  return row;
}

// Covers the same list and action pairs that OnKnownSow goes on to show values for. In those cases
// card_mode_ stays 0 and the keys do the editing.
bool WorkListReader::ReaderTakesInput(const WorkListRule& rule) const {
  if (!panel_.IsMultiReader() || rule.ReaderMode() != kReaderModeMultiReader) return false;
  const int l = list_.rule_list();
  return ((l == kStatusMated || l == kStatusFarrowed) && rule.WorkAction() == kActionEdit) ||
         (l == kStatusFarrowed && rule.WorkAction() == kActionSupplementary);
}

Result<int> WorkListReader::OnMedicineSow(int sow_index) {
  const std::vector<WorkListRow>& rows = list_.rows();
  int ticked = -1;
  // Scanning from the bottom puts the bottom row first in candidates_. Because each later match
  // overwrites ticked, ticked ends as the topmost ticked row.
  for (int r = static_cast<int>(rows.size()) - 1; r >= 0; --r) {
    const WorkListRow& row = rows[static_cast<size_t>(r)];
    if (row.sow_index != sow_index) continue;
    if (row.checked()) {
      ticked = r;
    } else {
      candidates_.push_back(r);
    }
  }
  if (!candidates_.empty()) {
    panel_.SetLight('e');
    // Without a MultiReader, showing_ stays false, so keys are ignored and only the returned row
    // is used.
    if (panel_.IsMultiReader()) {
      showing_ = true;
      ShowCandidate();
    }
    return candidates_.front();
  }
  if (ticked >= 0) {
    panel_.SetLight('f');
    return ticked;
  }
  // Nothing due for her today: the right key opens her card to register one.
  if (panel_.IsMultiReader()) {
    showing_ = true;
    panel_.SetLight('m');
    panel_.ShowText(1, 0, "Ingen behand", kAlignLeft);
    panel_.ShowText(2, 0, "ling, opret?", kAlignLeft);
    panel_.ShowText(3, 0, T(2, 42), kAlignCentre);
    panel_.ShowText(3, 0, T(2, 43), kAlignRight);
  }
  return -1;
}

// Requires a non-empty candidates_, since current_candidate() returns -1 otherwise. "+1" tells
// that the left key reaches another candidate.
void WorkListReader::ShowCandidate() {
  const WorkListRow& row = list_.rows()[static_cast<size_t>(current_candidate())];
  panel_.ShowText(1, 0, T(6, 32), kAlignLeft);
  panel_.ShowText(1, 0, row.cells[kColJournal].text, kAlignRight);
  panel_.ShowText(2, 0, std::string_view(row.cells[kColMedicine].text).substr(0, kDisplayWidth), kAlignLeft);
  panel_.ShowText(3, 0, candidates_.size() > 1 ? "+1" : "   ", kAlignLeft);
  panel_.ShowText(3, 0, T(2, 42), kAlignCentre);
  panel_.ShowText(3, 0, T(2, 43), kAlignRight);
}

Result<ReaderKeyResult> WorkListReader::MedicineKey(int key) {
  // On the "nothing due" prompt only the right key acts. It clears the display and asks for the
  // card; any other key leaves the prompt up.
  if (candidates_.empty()) {
    if (key != kReaderRightKey) return ReaderKeyResult::kDone;
    showing_ = false;
    panel_.ClearDisplay();
    panel_.SetLight('1');
    return ReaderKeyResult::kOpenMedicineCard;
  }
  if (key == kReaderLeftKey) {
    if (candidates_.size() > 1) {
      // Cycles through candidates; with two, current_ goes 0, 1, 0.
      current_ = (current_ + 1) % static_cast<int>(candidates_.size());
      ShowCandidate();
    }
    return ReaderKeyResult::kDone;
  }
  if (key != kReaderRightKey) return ReaderKeyResult::kDone;
  // Yes: the course step is carried out as a tick on the list does.
  if (Status s = list_.EditMedicine(current_candidate(), kColDone, "", true, steps_); !s.ok()) return s;
  // The registered row leaves the candidates. If it was the last one, current_ wraps to 0:
  // candidates {1, 0} with current_ 1 become {1} with current_ 0.
  candidates_.erase(candidates_.begin() + current_);
  if (candidates_.empty()) {
    // With showing_ false, OnKey ignores further keys until the next tag.
    showing_ = false;
    panel_.ShowText(3, 0, " OK ", kAlignCentre);
    panel_.ShowText(3, 0, "    ", kAlignRight);
    return ReaderKeyResult::kDone;
  }
  if (current_ >= static_cast<int>(candidates_.size())) current_ = 0;
  ShowCandidate();
  return ReaderKeyResult::kDone;
}

Status WorkListReader::ShowRestFeed() {
  // The station record index is the sow's file number minus one.
  const SowRecord& sow = list_.data().sow_table().at(sow_index_);
  RecordFiles& files = list_.record_files();
  Result<StationRecord> trans = ReadStationRecord(files, StationSystem::kTrans, sow.file_number() - 1);
  if (!trans.ok()) return trans.status();
  std::string visit = "     ";
  if ((list_.data().flags().MainStationKind & 1) != 0 && files.IsOpen(DataFileId::kBesog)) {
    Result<std::vector<VisitCell>> cells = ReadVisitCells(files, DataFileId::kBesog, sow.file_number() - 1);
    if (cells.ok() && !cells->empty()) visit = (*cells)[0].DateText();
  }
  panel_.ShowText(1, 0, T(2, 41), kAlignLeft);
  panel_.ShowText(1, 0, visit, kAlignRight);
  panel_.ShowText(2, 0, T(2, 38), kAlignLeft);
  panel_.ShowText(2, 0, Format("%5.2f", trans->GetFloatAt(trans_layout::kRestAtDayChange)), kAlignRight);
  panel_.ShowText(3, 0, T(2, 37), kAlignLeft);
  panel_.ShowText(3, 0, Format("%5.2f", trans->GetFloatAt(trans_layout::kRest)), kAlignRight);
  return Status::Ok();
}

// No present system means nothing is shown and showing_ stays false, so keys do nothing.
Status WorkListReader::ShowFeeding(bool adjustment) {
  const std::optional<ReaderFeedingValue> value = ReaderFeedingValueOf(adjustment, list_.data().flags().StationFiles);
  if (!value) return Status::Ok();
  const SowRecord& sow = list_.data().sow_table().at(sow_index_);
  Result<StationRecord> read = ReadStationRecord(list_.record_files(), value->system, sow.file_number() - 1);
  if (!read.ok()) return read.status();
  const StationRecord& r = *read;
  using enum FieldType;
  std::string line2;
  switch (value->system) {
    case StationSystem::kTrans:
      if (adjustment) {
        panel_.ShowText(1, 0, "Fp", kAlignLeft);
        panel_.ShowText(1, 4, T(6, 48), kAlignLeft);
        panel_.ShowText(1, 8, T(6, 49), kAlignLeft);
        // For example, values 0, 0.0 and 45 format as "0  0.00   45".
        line2 = Format("%d %5.2f %4d", r.GetAt(4, kUint8), r.GetFloatAt(12), r.GetAt(5, kInt8));
      } else {
        panel_.ShowText(1, 0, T(6, 47), kAlignLeft);
        panel_.ShowText(1, 5, T(6, 48), kAlignLeft);
        panel_.ShowText(1, 10, T(6, 75), kAlignLeft);
        line2 = Format("%4d %5.2f %d", r.GetAt(8, kInt16), r.GetFloatAt(12), r.GetAt(4, kUint8));
      }
      break;
    case StationSystem::kNedap:
      panel_.ShowText(1, 0, "Gr", kAlignLeft);
      panel_.ShowText(1, 5, "St", kAlignLeft);
      panel_.ShowText(1, 10, "Sco", kAlignLeft);
      line2 = Format("%3d  %3d   %c", r.GetAt(6, kUint8), r.GetAt(7, kUint8),
                     NedapScoreLetter(r.GetAt(9, kUint8)));
      break;
    case StationSystem::kBigDutchman:
      panel_.ShowText(1, 0, "Mix", kAlignLeft);
      panel_.ShowText(1, 0, adjustment ? "Kur" : "Kor", kAlignCentre);
      panel_.ShowText(1, 0, adjustment ? "Korr" : "Kurv", kAlignRight);
      line2 = adjustment ? Format("%3d %3d %4d", r.GetAt(5, kUint8), r.GetAt(6, kUint8), r.GetAt(7, kInt16))
                         : Format("%3d %3d  %3d", r.GetAt(5, kUint8), r.GetAt(7, kInt16), r.GetAt(6, kUint8));
      break;
    case StationSystem::kSchauer:
      panel_.ShowText(1, 0, "St", kAlignLeft);
      panel_.ShowText(1, 0, adjustment ? "Kur" : "Kor", kAlignCentre);
      panel_.ShowText(1, 0, adjustment ? "Korr" : "Kurv", kAlignRight);
      line2 = adjustment ? Format("%2d  %3d  %3d", r.GetAt(2, kUint8), r.GetAt(3, kUint8), r.GetAt(4, kInt16))
                         : Format("%2d  %3d  %3d", r.GetAt(2, kUint8), r.GetAt(4, kInt16), r.GetAt(3, kUint8));
      break;
    case StationSystem::kManneBck:
      panel_.ShowText(1, 0, "Status", kAlignLeft);
      panel_.ShowText(1, 0, "Type", kAlignRight);
      line2 = Format("%2d        %2d", r.GetAt(4, kUint8), r.GetAt(5, kUint8));
      break;
    case StationSystem::kVelos:
      panel_.ShowText(1, 0, T(6, 104), kAlignLeft);
      panel_.ShowText(1, 0, T(6, 130), kAlignRight);
      panel_.ShowText(2, 0, Format("%3d", r.GetAt(4, kInt16)), kAlignLeft);
      line2 = " " + std::string(VelosConditionCode(r.GetAt(8, kInt16)));
      panel_.ShowText(2, 0, line2, kAlignRight);
      line2.clear();
      break;
    default:
      break;
  }
  if (!line2.empty()) panel_.ShowText(2, 0, line2, kAlignLeft);
  // The labels read ±5 exactly for the systems whose adjustment steps are 5.
  const bool fives = adjustment && value->system != StationSystem::kNedap && value->system != StationSystem::kVelos;
  panel_.ShowText(3, 0, fives ? "-5" : "-1", kAlignLeft);
  panel_.ShowText(3, 0, "OK", kAlignCentre);
  panel_.ShowText(3, 0, fives ? "+5" : "+1", kAlignRight);
  showing_ = true;
  return Status::Ok();
}

Status WorkListReader::StartPigletRemoval(int row) {
  const auto& range = list_.data().settings().PigletLossCodes;
  std::optional<std::string> text;
  // Takes the lowest code in the range that has a text. If none has one, nothing is removed.
  int code = range[0];
  for (; code <= range[1]; ++code) {
    text = LookupCodeText(list_.data().code_list(), std::to_string(code), kCodeTextLength);
    if (text) break;
  }
  if (!text) return Status::Ok();
  // The removal works on a copy and writes the file first, so a failed write leaves the in-memory
  // table as it is on file.
  SowRecord sow = list_.data().sow_table().at(sow_index_);
  sow.set_piglets_with_sow(static_cast<int8_t>(sow.piglets_with_sow() - 1));
  if (Status s = list_.data().WriteSow(sow); !s.ok()) return s;
  list_.data().sow_table().at(sow_index_) = sow;
  list_.row(row).cells[kColPiglets].text = std::to_string(sow.piglets_with_sow());
  list_.AddToDone(0, -1);
  list_.AddToPiglets(-1);
  // The count drops once, here, as one supplementary event of count 1. The keys afterwards only
  // change its code by rewriting the record at pending_position_.
  EventRecord e;
  e.set_animal(sow.file_number());
  e.set_kind_flags(kEventSupplementary);
  e.set_day(static_cast<int16_t>(list_.today()));
  e.set_pen(sow.current_pen());
  e.set_code(std::to_string(code));
  e.set_count(1);
  Result<int64_t> at = list_.events().Append(e);
  if (!at.ok()) return at.status();
  pending_ = e;
  pending_position_ = *at;
  piglet_code_ = code;
  ShowLines(*text, T(6, 30), "-1", "OK", "+1");
  panel_.ShowText(2, 0, std::to_string(code), kAlignRight);
  showing_ = true;
  return Status::Ok();
}

// Events before base_count come from the desktop, the rest from the handheld. Within each group
// the last visited match is kept, and a handheld match is preferred.
Result<std::optional<int64_t>> WorkListReader::FindLatestEvent(int16_t animal, int kind) {
  std::optional<int64_t> desktop, handheld;
  const int64_t base = list_.events().base_count();
  Status s = list_.events().ForEachOfAnimal(animal, [&](int64_t at, const EventRecord& e) {
    if (e.LoadedKind() != kind) return;
    (at < base ? desktop : handheld) = at;
  });
  if (!s.ok()) return s;
  return handheld ? handheld : desktop;
}

Status WorkListReader::ShowPendingEvent(int l) {
  const SowRecord& sow = list_.data().sow_table().at(sow_index_);
  Result<std::optional<int64_t>> found = FindLatestEvent(sow.file_number(), l);
  if (!found.ok()) return found.status();
  if (!*found) {
    panel_.ShowText(2, 0, "Error", kAlignCentre);
    return Status::Ok();
  }
  // The raw record at the found position becomes pending_, and the pregnancy or piglet keys later
  // rewrite it in place.
  uint8_t bytes[kEventRecordSize] = {};
  Result<size_t> read = list_.data().ReadRecord(DataFileId::kHaen, **found, bytes);
  if (!read.ok()) return read.status();
  pending_ = EventRecord::FromBytes(bytes);
  pending_position_ = **found;
  if (l == kStatusMated) {
    panel_.ShowText(1, 0, T(7, 1), kAlignLeft);
    panel_.ShowText(1, 0, FormatDayNumber(sow.status_day(), list_.data().settings().HerdDayBase).view(), kAlignRight);
    panel_.ShowText(2, 0, T(6, 44), kAlignLeft);
    panel_.ShowText(2, 0, T(2, pending_->has_flag(kEventKindFlag) ? 43 : 42), kAlignRight);
    panel_.ShowText(3, 0, T(2, 42), kAlignLeft);
    panel_.ShowText(3, 0, "OK", kAlignCentre);
    panel_.ShowText(3, 0, T(2, 43), kAlignRight);
  } else {
    panel_.ShowText(1, 0, T(6, 21), kAlignLeft);
    panel_.ShowText(1, 5, T(6, 25), kAlignLeft);
    panel_.ShowText(1, 10, T(7, 10), kAlignLeft);
    // For example, 12 born alive, 29 with the sow and 2 fostered show as "12    29   2".
    panel_.ShowText(2, 0, Format("%2d    %2d %3d", int{pending_->born_alive()}, int{sow.piglets_with_sow()},
                                 int{pending_->fostered()}),
                    kAlignLeft);
    panel_.ShowText(3, 0, "-1", kAlignLeft);
    panel_.ShowText(3, 0, "OK", kAlignCentre);
    panel_.ShowText(3, 0, "+1", kAlignRight);
  }
  showing_ = true;
  return Status::Ok();
}

Result<ReaderKeyResult> WorkListReader::OnKey(int key) {
  if (!showing_) return ReaderKeyResult::kDone;
  // Any key while values show resets the light and indicator, even one that changes nothing.
  panel_.SetLight('0');
  panel_.SetIndicator('f');
  if (list_.medicine_list()) return MedicineKey(key);
  Status s = AdjustValue(key);
  if (!s.ok()) return s;
  return ReaderKeyResult::kDone;
}

Status WorkListReader::AdjustValue(int key) {
  const WorkListKind kind = list_.current().kind;
  // Feeding lists need neither rule nor pending event; rest-feed and other lists without a pending
  // event fall through to no change.
  if (kind == WorkListKind::kFeedingPlan || kind == WorkListKind::kFeedingAdjustment) return AdjustFeeding(key);
  const WorkListRule* rule = list_.rule();
  if (rule == nullptr || !pending_) return Status::Ok();
  const int l = list_.rule_list();
  if (l == kStatusFarrowed && rule->WorkAction() == kActionSupplementary) return AdjustPigletCode(key);
  if (l == kStatusMated && rule->WorkAction() == kActionEdit) return AdjustPregnancy(key);
  if (l == kStatusFarrowed && rule->WorkAction() == kActionEdit) return AdjustPiglets(key);
  return Status::Ok();
}

Status WorkListReader::AdjustFeeding(int key) {
  const bool adjustment = list_.current().kind == WorkListKind::kFeedingAdjustment;
  const std::optional<ReaderFeedingValue> v = ReaderFeedingValueOf(adjustment, list_.data().flags().StationFiles);
  if (!v) return Status::Ok();
  // Re-reads the record on each key, so the value always starts from the file's current state.
  const int64_t at = list_.data().sow_table().at(sow_index_).file_number() - 1;
  Result<StationRecord> read = ReadStationRecord(list_.record_files(), v->system, at);
  if (!read.ok()) return read.status();
  StationRecord record = *read;
  int value = record.GetAt(v->offset, v->type);
  // A key at its bound leaves the value unchanged but still rewrites the record with the change
  // bit set.
  if (key == kReaderLeftKey && Steps(value, v->left_step, v->left_bound)) value += v->left_step;
  if (key == kReaderRightKey && Steps(value, v->right_step, v->right_bound)) value += v->right_step;
  record.SetAt(v->offset, v->type, value);
  record.MarkChanged(v->bit);
  if (Status s = WriteStationRecord(list_.record_files(), record, at); !s.ok()) return s;
  std::string shown = std::to_string(value);
  if (v->system == StationSystem::kNedap) shown = std::string(1, NedapScoreLetter(value));
  if (v->system == StationSystem::kVelos) shown = " " + std::string(VelosConditionCode(value));
  panel_.ShowText(2, 0, shown, kAlignRight);
  return Status::Ok();
}

Status WorkListReader::AdjustPigletCode(int key) {
  if (key != kReaderLeftKey && key != kReaderRightKey) return Status::Ok();
  const auto& range = list_.data().settings().PigletLossCodes;
  const int span = range[1] - range[0] + 1;
  std::optional<std::string> text;
  int code = piglet_code_;
  // Wraps round the range, and at most span tries are made, so a range without texts stops. With
  // range 10..12 at code 12, the right key tries 10 next.
  for (int tries = 0; tries < span; ++tries) {
    code = key == kReaderLeftKey ? (code <= range[0] ? range[1] : code - 1) : (code >= range[1] ? range[0] : code + 1);
    text = LookupCodeText(list_.data().code_list(), std::to_string(code), kCodeTextLength);
    if (text) break;
  }
  if (!text) return Status::Ok();
  piglet_code_ = code;
  pending_->set_code(std::to_string(code));
  if (Status s = list_.events().Rewrite(pending_position_, *pending_); !s.ok()) return s;
  std::string padded = *text;
  padded.resize(kCodeTextLength, ' ');
  panel_.ShowText(1, 0, padded, kAlignLeft);
  panel_.ShowText(2, 0, std::to_string(code), kAlignRight);
  return Status::Ok();
}

Status WorkListReader::AdjustPregnancy(int key) {
  EventRecord e = *pending_;
  // The left key clears the flag; any other key that reaches here sets it.
  const bool pregnant = key != kReaderLeftKey;
  e.set_kind_flags(static_cast<int8_t>(pregnant ? e.kind_flags() | kEventKindFlag : e.kind_flags() & ~kEventKindFlag));
  if (Status s = list_.events().Rewrite(pending_position_, e); !s.ok()) return s;
  pending_ = e;
  panel_.ShowText(2, 0, T(2, pregnant ? 43 : 42), kAlignRight);
  return Status::Ok();
}

Status WorkListReader::AdjustPiglets(int key) {
  SowRecord sow = list_.data().sow_table().at(sow_index_);
  int step = 0;
  // Steps stay within 1..29. fostered moves with the count, so 29 with fostered 2 becomes 28 with
  // 1.
  if (key == kReaderLeftKey && sow.piglets_with_sow() > 1) step = -1;
  if (key == kReaderRightKey && sow.piglets_with_sow() < kMaxPigletsWithSow) step = 1;
  EventRecord e = *pending_;
  if (step != 0) {
    sow.set_piglets_with_sow(static_cast<int8_t>(sow.piglets_with_sow() + step));
    e.set_fostered(static_cast<int16_t>(e.fostered() + step));
    if (Status s = list_.data().WriteSow(sow); !s.ok()) return s;
    list_.data().sow_table().at(sow_index_) = sow;
    list_.AddToDone(0, step);
    list_.AddToPiglets(step);
    list_.row(row_).cells[kColPiglets].text = std::to_string(sow.piglets_with_sow());
  }
  // At a limit the step is 0, but the event is still rewritten and the line redrawn.
  if (Status s = list_.events().Rewrite(pending_position_, e); !s.ok()) return s;
  pending_ = e;
  panel_.ShowText(2, 0, Format("%2d   %2d  %3d", int{e.born_alive()}, int{sow.piglets_with_sow()}, int{e.fostered()}),
                  kAlignLeft);
  return Status::Ok();
}

}  // namespace veltrano::trugo
