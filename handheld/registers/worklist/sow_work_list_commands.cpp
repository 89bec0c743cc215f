/*
 * Carries out the work list's menu commands on a SowWorkList from outside the class. These
 * commands build the functions menu from the list's state, remove rows, save and load list files,
 * list sows by pen, change the pen or farm of listed sows, create a series of sows, and append
 * weaning, supplementary or medicine events for each listed sow. Sows are read from list.data(),
 * written with WriteSow and copied into the table only after the write succeeds; events go through
 * list.events(). After changing rows, the commands reset the list's total and, where they touch
 * ticks, its done counter. The treatment registrar is one function-local static, set by
 * SetSowTreatmentRegistrar and read by SowTreatmentRegistrar.
 */
#include "handheld/registers/worklist/sow_work_list_commands.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>

#include "handheld/datastore/day_number.h"
#include "handheld/datastore/text_helpers.h"
#include "handheld/registers/worklist/work_list_text.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {
namespace {

namespace cmd = work_list_commands;

using namespace work_list_text;

// "Ulovlig hændelse" and the field that made the event impossible.
std::string IllegalBecauseOf(int table, int row) { return T(3, 9) + "\n" + T(table, row); }

// The longest sow number a list-file line is read with.
constexpr size_t kListNumberLength = 100;
// Pens written to sows and weaning events are cut to this many characters.
constexpr int kPenLength = 4;

// A product that must fit the record's 16 bits.
std::optional<int16_t> Fits16(double value) {
  // Rounds down first: 1.5 per piglet times 11 piglets is 16.5 and stores 16, while 40000 is
  // rejected.
  const double v = std::floor(value);
  if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max()) return std::nullopt;
  return static_cast<int16_t>(v);
}

EventRecord NewEvent(const SowWorkList& list, const SowRecord& sow, int8_t kind) {
  // Fills the fields every bulk event shares: the sow's file number, the kind, today and her
  // current pen.
  EventRecord e;
  e.set_animal(sow.file_number());
  e.set_kind_flags(kind);
  e.set_day(static_cast<int16_t>(list.today()));
  e.set_pen(sow.current_pen());
  return e;
}

std::string Formatted(int table, int row, std::string_view value) {
  char text[160];
  // Puts `value` into the %s of a text-table format; results longer than 159 characters are cut.
  std::snprintf(text, sizeof text, T(table, row).c_str(), std::string(value).c_str());
  return text;
}

}  // namespace

std::vector<FunctionsMenuItem> BuildFunctionsMenu(const SowWorkList& list) {
  std::vector<FunctionsMenuItem> menu;
  const bool rows = !list.rows().empty();
  const FunctionsMenuItem separator;
  // The entries for removing, done handling and saving appear only when the list has rows.
  if (rows) {
    menu.push_back({0, T(1, 19), {{cmd::kRemoveDone, T(1, 20), {}}, {cmd::kRemoveNotDone, T(1, 21), {}}}});
    FunctionsMenuItem done{0, T(1, 20), {}};
    // Compares the done counter with the row count, e.g. 12 of 12; weaning is offered only then,
    // on a farrowed-sow rule list with the piglet-code range in use.
    const bool all_done = list.done() == static_cast<int>(list.rows().size());
    if (list.rule_list() == kStatusFarrowed && list.data().settings().PigletLossRangeInUse() && all_done) {
      done.items.push_back({cmd::kWeaning, T(4, 4), {}});
    }
    done.items.push_back({cmd::kSupplementary, T(4, 6), {}});
    done.items.push_back({cmd::kMedicine, T(4, 7), {}});
    menu.push_back(std::move(done));
    menu.push_back({cmd::kSave, T(1, 22), {}});
  }
  const WorkListKind kind = list.current().kind;
  // Creating sows is offered on the sows list and loading on the find list, whether or not there
  // are rows.
  if (kind == WorkListKind::kSows || kind == WorkListKind::kFind) {
    if (rows) menu.push_back(separator);
    if (kind == WorkListKind::kSows) {
      menu.push_back({cmd::kCreate, T(1, 11), {}});
    } else {
      menu.push_back({cmd::kLoad, T(1, 23), {}});
      menu.push_back({cmd::kLoadByPen, T(1, 38), {}});
    }
  }
  if (!rows) return menu;
  menu.push_back(separator);
  const DataFileSet& set = list.data();
  const bool trans = set.is_open(DataFileId::kTrans);
  const bool dm5020 = set.is_open(DataFileId::kSoData);
  // When station files are open, their entries replace the set-pen entry. Otherwise set pen is
  // offered, and the transponder entry appears only if the flags name station files.
  if (trans || dm5020) {
    if (trans) menu.push_back({cmd::kTransponder, T(1, 25), {}});
    if (dm5020) menu.push_back({cmd::kDm5020, T(1, 30), {}});
    menu.push_back(separator);
  } else {
    if (set.flags().StationFiles != 0) {
      menu.push_back({cmd::kTransponder, T(1, 25), {}});
      menu.push_back(separator);
    }
    menu.push_back({cmd::kSetPen, T(1, 24), {}});
  }
  menu.push_back({cmd::kSetFarm, T(1, 36), {}});
  return menu;
}

void RemoveRows(SowWorkList& list, bool ticked) {
  // Walks from the last row down, so erasing a row never shifts a row still to be visited.
  for (int r = static_cast<int>(list.rows().size()) - 1; r >= 0; --r) {
    if (list.rows()[static_cast<size_t>(r)].checked() == ticked) list.RemoveRow(r);
  }
  list.set_total(static_cast<int>(list.rows().size()));
  // Every remaining row is now in the other state, so done becomes 0 after removing ticked rows
  // and equals the new total after removing unticked ones. For example, 10 rows with 4 ticked,
  // ticked removed, leave total 6 and done 0. The piglet counters are not changed.
  list.AddToDone((ticked ? 0 : list.total()) - list.done(), 0);
}

Status SaveListFile(SowWorkList& list, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Status::IoError("cannot write " + path.string());
  const WorkListRule* rule = list.rule();
  const int herd_day_base = list.data().settings().HerdDayBase;
  for (const WorkListRow& row : list.rows()) {
    // Rows without a sow are not saved.
    if (row.sow_index < 0) continue;
    const SowRecord& sow = list.data().sow_table().at(row.sow_index);
    std::string date;
    // Only ticked rows get a date: today, or, on a rule list with an action, the day of the row's
    // work item when it can be read whole.
    if (row.checked()) {
      int day = list.today();
      if (rule != nullptr && rule->WorkAction() >= 1 && row.event_position >= 0) {
        uint8_t bytes[kEventRecordSize] = {};
        Result<size_t> read = list.data().ReadRecord(DataFileId::kHaen, row.event_position, bytes);
        if (read.ok() && *read == sizeof bytes) day = EventRecord::FromBytes(bytes).day();
      }
      date = std::string(FormatDayNumber(day, herd_day_base).view());
    }
    // The free text: the list's name, without a trailing " *" mark, on the
    // line (a rule's name comes from the settings file).
    std::string note = OnOneLine(list.current().text.substr(0, 39));
    // A name ending in '*' loses its last two characters, so "Weaning *" becomes "Weaning" and a
    // lone "*" becomes empty.
    if (!note.empty() && note.back() == '*') note.erase(note.size() >= 2 ? note.size() - 2 : 0);
    // Each line is number;date; note, done text, ended with CR LF; unticked rows leave the date
    // empty, so their line starts number;;.
    out << sow.number() << ';' << date << "; " << note << ", " << T(1, row.checked() ? 20 : 21) << "\r\n";
  }
  // Closing before the check makes a failed write of buffered text show up as an error.
  out.close();
  if (!out) return Status::IoError("cannot write " + path.string());
  return Status::Ok();
}

Status LoadListFile(SowWorkList& list, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Status::IoError("cannot read " + path.string());
  // Rows and the done, done-piglet and piglet counters are cleared before reading; if the file
  // cannot be opened, the list is left unchanged.
  list.ClearRows();
  list.AddToDone(-list.done(), -list.done_piglets());
  list.AddToPiglets(-list.total_piglets());
  SowTable& table = list.data().sow_table();
  std::string line;
  while (std::getline(in, line)) {
    const size_t semicolon = line.find(';');
    if (semicolon == std::string::npos) continue;
    // The number is the text before the first ';', cut to 100 characters and trimmed; blank
    // numbers and sows not in the table are skipped.
    std::string number = line.substr(0, std::min(semicolon, kListNumberLength));
    TrimSpaces(number);
    if (number.empty()) continue;
    const int index = table.FindSowIndex(number);
    if (!table.SowFound()) continue;
    // getline leaves the CR of CR LF lines, so an empty date puts ';' or CR after the first ';'.
    // Anything else, such as the first character of a date, ticks the row, matching the lines
    // SaveListFile writes.
    const char after = semicolon + 1 < line.size() ? line[semicolon + 1] : '\r';
    const int row = list.AddRow(index, -1, 0, "");
    if (after != ';' && after != '\r') {
      list.row(row).cells[kColDone].checked = true;
      // A ticked line raises done by one row only; done piglets are not added.
      list.AddToDone(1, 0);
    }
  }
  // The total is set from the rows at the end; AddRow has already added each sow's piglets.
  list.set_total(static_cast<int>(list.rows().size()));
  return Status::Ok();
}

void LoadByPen(SowWorkList& list, std::string_view pen) {
  const SowTable& table = list.data().sow_table();
  std::set<int> listed;
  // Sows already on a row are not added again; the pen must match exactly.
  for (const WorkListRow& row : list.rows()) listed.insert(row.sow_index);
  // Sow-file order: by file number, not by the table's number order.
  std::vector<std::pair<int, int>> found;
  for (int i = 0; i < table.size(); ++i) {
    if (table.at(i).current_pen() == pen && !listed.contains(i)) found.emplace_back(table.at(i).file_number(), i);
  }
  std::sort(found.begin(), found.end());
  for (const auto& [file_number, index] : found) list.AddRow(index, -1, 0, "");
  // AddRow leaves the total alone, so it is reset from the row count.
  list.set_total(static_cast<int>(list.rows().size()));
}

Status SetPenOfListed(SowWorkList& list, std::string_view pen) {
  for (const WorkListRow& row : list.rows()) {
    if (row.sow_index < 0) continue;
    // Works on a copy and stores it in the table only after WriteSow succeeds; an error stops the
    // loop with earlier sows already written.
    SowRecord sow = list.data().sow_table().at(row.sow_index);
    sow.set_current_pen(pen.substr(0, kPenLength));
    // The pen-changed flag is added to the sow's kind flags, keeping the others.
    sow.set_kind_flags(static_cast<int16_t>(sow.kind_flags() | kSowPenChanged));
    if (Status s = list.data().WriteSow(sow); !s.ok()) return s;
    list.data().sow_table().at(row.sow_index) = sow;
  }
  // Rows are refilled because the pen cell shows the pen. Each row passes its own person text,
  // which FillRow shows again only on ticked rows.
  for (int r = 0; r < static_cast<int>(list.rows().size()); ++r) list.RefillRow(r, list.rows()[static_cast<size_t>(r)].cells[kColPerson].text);
  return Status::Ok();
}

Status SetFarmOfListed(SowWorkList& list, int16_t farm) {
  for (const WorkListRow& row : list.rows()) {
    if (row.sow_index < 0) continue;
    // As SetPenOfListed, but the master-data-changed flag is set and no row is refilled.
    SowRecord sow = list.data().sow_table().at(row.sow_index);
    sow.set_farm(farm);
    sow.set_kind_flags(static_cast<int16_t>(sow.kind_flags() | kSowMasterDataChanged));
    if (Status s = list.data().WriteSow(sow); !s.ok()) return s;
    list.data().sow_table().at(row.sow_index) = sow;
  }
  return Status::Ok();
}

int NextFreeSowNumber(const SowTable& table) {
  long highest = 0;
  for (int i = 0; i < table.size(); ++i) {
    const std::string number(table.at(i).number());
    char* end = nullptr;
    const long n = std::strtol(number.c_str(), &end, 10);
    // Only numbers that strtol reads to the very end count: from "17", "A5" and "102" the result
    // is 103, and it is 0 when no such number is above 0.
    if (end != number.c_str() && *end == '\0') highest = std::max(highest, n);
  }
  return highest > 0 ? static_cast<int>(highest + 1) : 0;
}

Status CreateSows(SowWorkList& list, const SowSeries& series, const OpenCreatedSow& open_card) {
  // A series with a non-positive first number or count creates nothing and succeeds.
  if (series.first <= 0 || series.count <= 0) return Status::Ok();
  SowTable& table = list.data().sow_table();
  // Every number is checked before any sow is made, so one taken number, e.g. 201 in the series
  // 200 to 202, creates none of them.
  for (int k = 0; k < series.count; ++k) {
    const std::string number = std::to_string(series.first + k);
    table.FindSowIndex(number);
    if (table.SowFound()) return Status::InvalidArgument(Formatted(3, 46, number));
  }
  SowRecord previous;
  for (int k = 0; k < series.count; ++k) {
    SowRecord sow;
    sow.set_kind_flags(kSowRecordKind);
    sow.set_number(std::to_string(series.first + k));
    // The first sow is entered today. Each later one copies pen, farm, entry and birth days, breed
    // and entry pen from the previous sow, and gets status entered on her entry day unless each
    // sow is to be edited.
    if (k == 0) {
      sow.set_entry_day(static_cast<int16_t>(list.today()));
    } else {
      sow.set_current_pen(previous.current_pen());
      sow.set_farm(previous.farm());
      sow.set_entry_day(previous.entry_day());
      sow.set_birth_day(previous.birth_day());
      sow.set_breed(previous.breed());
      sow.set_entry_pen(previous.entry_pen());
      if (!series.edit_each) {
        sow.set_status(kStatusEntered);
        sow.set_status_day(sow.entry_day());
      }
    }
    // The index FindSowIndex returns for the new number is where CreateSow puts her.
    const int index = table.FindSowIndex(sow.number());
    if (Status s = list.data().CreateSow(index, sow); !s.ok()) return s;
    // Rows shown before keep pointing at their own sows.
    list.SowInserted(index);
    // The row is added after the shift so it points at the new sow, and the total is raised here
    // because AddRow leaves it alone.
    list.AddRow(index, -1, 0, "");
    list.AddToTotal(1);
    // The card opens for the first sow and, when each is edited, for every sow; a false answer
    // ends the series and keeps the sows created so far.
    if ((k == 0 || series.edit_each) && open_card && !open_card(index)) {
      previous = table.at(index);
      break;
    }
    // The previous sow is read back from the table, so the next one copies her as she stands after
    // the card.
    previous = table.at(index);
  }
  return Status::Ok();
}

Status BulkWeaning(SowWorkList& list, std::string_view weight, std::string_view to_pen,
                   std::vector<SkippedSow>* skipped) {
  // The weight is per piglet: "1.5" for a sow with 11 piglets stores 16 after rounding down.
  const double per_piglet = ParseDecimal(weight);
  for (int r = 0; r < static_cast<int>(list.rows().size()); ++r) {
    const int index = list.rows()[static_cast<size_t>(r)].sow_index;
    if (index < 0) continue;
    SowRecord sow = list.data().sow_table().at(index);
    const std::optional<int16_t> total = Fits16(per_piglet * sow.piglets_with_sow());
    // A total that does not fit 16 bits skips the sow and, when a list is given, reports the row.
    if (!total) {
      if (skipped) skipped->push_back({r, IllegalBecauseOf(6, 45)});
      continue;
    }
    EventRecord e = NewEvent(list, sow, kEventWeaning);
    e.set_weaned(sow.piglets_with_sow());
    e.set_weight(*total);
    e.set_to_pen(to_pen.substr(0, kPenLength));
    Result<int64_t> at = list.events().Append(e);
    if (!at.ok()) return at.status();
    // Once the event is appended the sow becomes weaned today; an append or write error stops the
    // run with earlier sows already done.
    sow.set_status(kStatusWeaned);
    sow.set_status_day(static_cast<int16_t>(list.today()));
    if (Status s = list.data().WriteSow(sow); !s.ok()) return s;
    list.data().sow_table().at(index) = sow;
  }
  return Status::Ok();
}

Status BulkSupplementary(SowWorkList& list, std::string_view code, std::string_view count,
                         std::vector<SkippedSow>* skipped) {
  (void)skipped;
  // The count is read with atoi and cut to 16 bits; the code is cut to 6 characters. No sow is
  // skipped or changed.
  const int16_t n = static_cast<int16_t>(std::atoi(std::string(count).c_str()));
  for (const WorkListRow& row : list.rows()) {
    if (row.sow_index < 0) continue;
    const SowRecord& sow = list.data().sow_table().at(row.sow_index);
    EventRecord e = NewEvent(list, sow, kEventSupplementary);
    e.SetTextAt(event_layout::kSupplementaryCode, event_layout::kCodeSize, code.substr(0, 6));
    e.set_count(n);
    Result<int64_t> at = list.events().Append(e);
    if (!at.ok()) return at.status();
  }
  return Status::Ok();
}

namespace {
RegisterTreatment& Registrar() {
  // One registrar, created on first use; SetSowTreatmentRegistrar replaces it and
  // SowTreatmentRegistrar hands out the same object.
  static RegisterTreatment registrar;
  return registrar;
}
}  // namespace

void SetSowTreatmentRegistrar(RegisterTreatment registrar) { Registrar() = std::move(registrar); }
const RegisterTreatment& SowTreatmentRegistrar() { return Registrar(); }

Status BulkMedicine(SowWorkList& list, const BulkMedicineInput& input, const AskPigs& ask_pigs,
                    const RegisterTreatment& register_treatment, std::vector<SkippedSow>* skipped) {
  // Amounts are stored in tenths: a dose of 2.5 per sow gives 25, and 0.5 per pig for 11 pigs
  // gives 55.
  const double amount = ParseDecimal(input.amount);
  const bool courses = list.data().is_open(DataFileId::kBehand);
  for (int r = 0; r < static_cast<int>(list.rows().size()); ++r) {
    const int index = list.rows()[static_cast<size_t>(r)].sow_index;
    if (index < 0) continue;
    const SowRecord& sow = list.data().sow_table().at(index);
    EventRecord e = NewEvent(list, sow, kEventMedicine);
    e.set_journal_number(input.journal);
    e.set_medicine_person(list.person());
    std::optional<int16_t> tenths;
    if (input.per_pig) {
      // Per-pig doses apply only to farrowed sows. ask_pigs is offered her piglet count, and when
      // it gives no answer she is skipped without a report.
      if (sow.status() != kStatusFarrowed) {
        if (skipped) skipped->push_back({r, T(3, 9)});
        continue;
      }
      const std::optional<int> pigs = ask_pigs ? ask_pigs(r, sow.piglets_with_sow()) : std::nullopt;
      if (!pigs) continue;
      const std::optional<int16_t> stored_pigs = Fits16(*pigs);
      tenths = Fits16(amount * *pigs * 10);
      if (!stored_pigs || !tenths) {
        if (skipped) skipped->push_back({r, IllegalBecauseOf(6, 33)});
        continue;
      }
      e.set_pigs(*stored_pigs);
    } else {
      tenths = Fits16(amount * 10);
      if (!tenths) {
        if (skipped) skipped->push_back({r, IllegalBecauseOf(6, 33)});
        continue;
      }
    }
    e.set_amount(*tenths);
    // The event count before the append is passed to the registrar as the event's position.
    const int64_t position = list.events().record_count();
    // With the course file open, every sow needs the registrar: without one, each sow is skipped
    // and reported. A false answer skips her without a report, and an error stops the run.
    if (courses && !register_treatment) {
      if (skipped) skipped->push_back({r, IllegalBecauseOf(4, 7)});
      continue;
    }
    if (courses) {
      Result<bool> accepted = register_treatment(list.data(), sow.file_number(), list.today(), input.journal, position);
      if (!accepted.ok()) return accepted.status();
      if (!*accepted) continue;
    }
    Result<int64_t> at = list.events().Append(e);
    if (!at.ok()) return at.status();
  }
  return Status::Ok();
}

}  // namespace veltrano::trugo
