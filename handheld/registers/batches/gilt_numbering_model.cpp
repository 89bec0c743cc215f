/*
 * Holds the state of numbering one litter. SetLitter counts the litter's gilts already on file and
 * shows their ids, then loads the sow's litter record from the hold file or starts a fresh one for
 * the sow. Rows are the record's numbered animals plus at most one pending new row that carries
 * the proposed id and sex. That row becomes numbered only when SetId accepts an id, or when
 * ReadTag is called with next_row; an accepted id advances the sow's id series in the hold file at
 * once. The litter record itself is written only by Finish, and most edits are refused unless the
 * record is open.
 */
#include "handheld/registers/batches/gilt_numbering_model.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "handheld/datastore/animal_id.h"
#include "handheld/datastore/day_number.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {

namespace {

constexpr int kNumberingMessages = 3;
constexpr int kYearMismatch = 44;   // "Fødselsår og Id passer ikke sammen"
constexpr int kTooManyFemales = 47; // "For mange sogrise: %d, max. %d"
constexpr int kTooManyMales = 48;   // "For mange ornegrise: %d, max. %d"
constexpr int kFemaleLetterRow = 84;
constexpr int kMaleLetterRow = 85;
constexpr size_t kEarMarkLimit = 2;
constexpr size_t kNumberingPenLimit = 4;

// Takes the first character of the current language's text for the sex, or '\0' when that text is
// empty; SetSex compares the upper-cased typed letter against it.
char SexLetter(uint8_t sex) {
  const std::string_view letter = TableText(6, sex == 0 ? kFemaleLetterRow : kMaleLetterRow);
  return letter.empty() ? '\0' : letter.front();
}

// Drops one leading '-'. ProposedSex reads that dash as a series whose first proposal is male.
std::string WithoutDash(const std::string& series) { return !series.empty() && series[0] == '-' ? series.substr(1) : series; }

}  // namespace

GiltNumberingModel::GiltNumberingModel(GiltFile& gilts, HoldFile& hold, RegisterPrompts& prompts)
    : gilts_(gilts), hold_(hold), prompts_(prompts) {}

Status GiltNumberingModel::SetLitter(const SowRecord& sow, int female_max, int16_t farrowing_day) {
  female_max_ = female_max;
  animal_max_ = sow.piglets_with_sow();
  // Signed byte from the sow record. An index the hold file has no series for leaves proposals
  // empty and makes AdvanceSeries do nothing.
  series_ = static_cast<int8_t>(sow.bytes()[kSowIdSeriesOffset]);
  const DayText date = FormatDayNumber(farrowing_day);
  // Reads two characters at offset 4 of the formatted day; the tests' 2025 farrowing day gives 25.
  // Text shorter than 6 characters gives 0.
  birth_year_ = date.view().size() >= 6 ? std::atoi(std::string(date.view().substr(4, 2)).c_str()) : 0;

  const std::string mother(sow.number());
  std::string ids;
  females_on_file_ = males_on_file_ = 0;
  // Matches on birth day and mother number. Returning true keeps the walk going over every gilt,
  // so all of the litter's ids are gathered.
  Status s = gilts_.ForEach([&](int, const GiltRecord& g) {
    if (g.birth_day() != farrowing_day || g.mother() != mother) return true;
    (g.sex() == 0 ? females_on_file_ : males_on_file_) += 1;
    if (!ids.empty()) ids += ", ";
    ids += g.dyr_id();
    return true;
  });
  if (!s.ok()) return s;
  if (females_on_file_ + males_on_file_ > 0) {
    // Total first, then males, then females: one female on file gives "…: 1 (0, 1)".
    const std::string caption = Format("%s: %d (%d, %d)", RegisterText(6, 31).c_str(),
                                       females_on_file_ + males_on_file_, males_on_file_, females_on_file_);
    prompts_.Show(FileTextUtf8(ids), caption, PromptButtons::kOk);
  }

  record_ = BatchRecord();
  record_index_ = -1;
  new_row_.reset();
  // Takes the first litter record of this sow; returning false stops the walk there.
  s = hold_.ForEach([&](int64_t index, const BatchRecord& r) {
    if (!r.is_litter() || r.litter_sow() != sow.file_number()) return true;
    record_ = r;
    record_index_ = index;
    return false;
  });
  if (!s.ok()) return s;
  // No stored litter: the fresh record only gets the sow's file number, and Finish appends it only
  // once it holds animals.
  if (record_index_ < 0) record_.set_litter_sow(sow.file_number());
  return Status::Ok();
}

LitterAnimal GiltNumberingModel::row(int i) const {
  // Indexes below numbered() come from the record, index numbered() is the pending row, and any
  // other index yields a default animal.
  if (i < numbered()) return record_.litter_animal(i);
  return new_row_.value_or(LitterAnimal{});
}

std::string GiltNumberingModel::ProposedId() const {
  std::string id = WithoutDash(hold_.Series(series_));
  // The series may still carry another year's digits; the proposal must
  // pass the birth-year check it is proposed for.
  if (id.size() > 7) id.replace(id.size() - 2, 2, Format("%02d", birth_year_ % 100));
  return id;
}

// Counts only numbered rows, not the pending row or the gilts on file. skip_row leaves out the row
// being edited so its own sex is not counted against it; -1 counts all.
int GiltNumberingModel::CountSex(uint8_t sex, int skip_row) const {
  int n = 0;
  for (int i = 0; i < numbered(); ++i) {
    if (i != skip_row && record_.litter_animal(i).sex == sex) ++n;
  }
  return n;
}

uint8_t GiltNumberingModel::ProposedSex() const {
  uint8_t sex;
  // First proposal: male for a dashed series, female otherwise. Later proposals repeat the sex of
  // the last numbered animal.
  if (numbered() == 0) {
    const std::string series = hold_.Series(series_);
    sex = !series.empty() && series[0] == '-' ? 1 : 0;
  } else {
    sex = record_.litter_animal(numbered() - 1).sex;
  }
  const int max = sex == 0 ? female_max_ : male_max();
  // One more of that sex over its maximum flips the proposal; e.g. female maximum 3 with three
  // females numbered proposes a male. The flipped sex is not checked again.
  if (CountSex(sex, -1) + 1 > max) sex = sex == 0 ? 1 : 0;
  return sex;
}

bool GiltNumberingModel::AddRow() {
  // Room is the smaller of the sow's piglet count and the record's capacity.
  const int room = std::min(animal_max_, batch_layout::kMaxLitterAnimals);
  if (has_new_row() || !open() || numbered() >= room) return false;
  LitterAnimal a;
  a.dyr_id = ProposedId();
  a.sex = ProposedSex();
  new_row_ = a;
  return true;
}

bool GiltNumberingModel::AdvanceSeries(std::string_view id) {
  if (!hold_.valid_series(series_)) return false;
  const std::optional<std::string> next = NextAnimalId(id);
  if (!next) return false;  // at the top of its range: the series stays
  const bool dash = hold_.Series(series_).starts_with('-');
  // Writes the next id back with the series' dash kept, e.g. "-DK1230004525" becomes
  // "-DK1230004625". False when the index is invalid, there is no next id, or the write fails.
  return hold_.SetSeries(series_, (dash ? "-" : "") + *next).ok();
}

// The new row becomes a numbered animal.
bool GiltNumberingModel::NumberNewRow() {
  // Appends at index numbered() and raises the count; needs a pending row and free capacity.
  if (!new_row_ || numbered() >= batch_layout::kMaxLitterAnimals) return false;
  const int i = numbered();
  record_.set_litter_animal(i, *new_row_);
  record_.set_litter_count(i + 1);
  new_row_.reset();
  return true;
}

GiltNumberingModel::Edit GiltNumberingModel::SetId(int row, std::string_view text) {
  const bool is_new = has_new_row() && row == numbered();
  // Ids of 7 characters or fewer: on the pending row the caller is told to drop it, on a numbered
  // row the edit is refused.
  if (text.size() <= 7) return is_new ? Edit::kDropNewRow : Edit::kRefused;
  // Last two characters parsed as a number must equal the birth year. On a mismatch the message is
  // shown and the row stays pending.
  if (std::atoi(std::string(text.substr(text.size() - 2)).c_str()) != birth_year_) {
    prompts_.Show(RegisterText(kNumberingMessages, kYearMismatch), "", PromptButtons::kOk);
    return Edit::kRefused;
  }
  if (!open()) return Edit::kRefused;
  if (is_new) {
    // The typed id, not the proposal, is stored and drives the series: its successor becomes the
    // next proposal.
    new_row_->dyr_id = std::string(text);
    if (!NumberNewRow()) return Edit::kRefused;
    AdvanceSeries(text);
    return Edit::kAccepted;
  }
  // Also refuses index numbered() when no row is pending.
  if (row < 0 || row >= numbered()) return Edit::kRefused;
  LitterAnimal a = record_.litter_animal(row);
  a.dyr_id = std::string(text);
  record_.set_litter_animal(row, a);
  return Edit::kAccepted;
}

bool GiltNumberingModel::SetSex(int row, std::string_view text) {
  if (text.empty() || !open()) return false;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
  uint8_t sex;
  if (c == SexLetter(0)) {
    sex = 0;
  } else if (c == SexLetter(1)) {
    sex = 1;
  } else {
    return false;
  }
  const bool is_new = has_new_row() && row == numbered();
  const int others = CountSex(sex, is_new ? -1 : row);
  // For the pending row every numbered row counts; for a numbered row its own sex is skipped, so
  // keeping a sex is not counted twice.
  if (others + 1 > (sex == 0 ? female_max_ : male_max())) return false;
  if (is_new) {
    new_row_->sex = sex;
    return true;
  }
  if (row < 0 || row >= numbered()) return false;
  LitterAnimal a = record_.litter_animal(row);
  a.sex = sex;
  record_.set_litter_animal(row, a);
  return true;
}

namespace {

template <typename Change>
bool ChangeRow(BatchRecord& record, std::optional<LitterAnimal>& new_row, int numbered, int row, Change change) {
  if (new_row && row == numbered) {
    change(*new_row);
    return true;
  }
  if (row < 0 || row >= numbered) return false;
  LitterAnimal a = record.litter_animal(row);
  change(a);
  record.set_litter_animal(row, a);
  return true;
}

}  // namespace

bool GiltNumberingModel::SetEarMark(int row, std::string_view text) {
  return open() && ChangeRow(record_, new_row_, numbered(), row,
                             [&](LitterAnimal& a) { a.ear_mark = std::string(text.substr(0, kEarMarkLimit)); });
}

bool GiltNumberingModel::SetPen(int row, std::string_view text) {
  return open() && ChangeRow(record_, new_row_, numbered(), row,
                             [&](LitterAnimal& a) { a.pen = std::string(text.substr(0, kNumberingPenLimit)); });
}

bool GiltNumberingModel::SetTag(int row, std::string_view text) {
  if (!open()) return false;
  int32_t tag = 0;
  // The dash is searched from index 1, so a leading '-' stays a sign. "a-b" is stored as
  // -(a*10000+b), e.g. "12-34" gives -120034; a above 199999 or b of 10000 or more is refused.
  const size_t dash = text.size() > 1 ? text.find('-', 1) : std::string_view::npos;
  if (dash != std::string_view::npos) {
    const long a = std::atol(std::string(text.substr(0, dash)).c_str());
    const long b = std::atol(std::string(text.substr(dash + 1)).c_str());
    if (a > 199999 || b >= 10000 || a < 0 || b < 0) return false;
    tag = static_cast<int32_t>(-(a * 10000 + b));
  } else {
    // Without a separator the text is read with atol, so non-digits give 0.
    tag = static_cast<int32_t>(std::atol(std::string(text).c_str()));
  }
  return ChangeRow(record_, new_row_, numbered(), row, [&](LitterAnimal& a) { a.tag = tag; });
}

int GiltNumberingModel::ReadTag(int focus_row, bool next_row, int32_t tag) {
  if (row_count() == 0 || !open()) return -1;
  int row = focus_row;
  const int room = std::min(animal_max_, batch_layout::kMaxLitterAnimals);
  // Only with the focus on the last row and room left: a new row is numbered at once with its
  // proposals, skipping SetId's checks, and the series advances from that proposal.
  if (next_row && focus_row == row_count() - 1 && numbered() < room && !has_new_row()) {
    const std::string proposed = ProposedId();
    if (AddRow() && NumberNewRow()) {
      AdvanceSeries(proposed);
      row = numbered() - 1;
    }
  }
  // Full litter or a pending row: the tag overwrites the focus row, clamped into range. With a
  // full litter of 4, later tags keep landing on row 3.
  row = std::clamp(row, 0, row_count() - 1);
  ChangeRow(record_, new_row_, numbered(), row, [&](LitterAnimal& a) { a.tag = tag; });
  return row;
}

bool GiltNumberingModel::SetSexByKey(int row, int key) {
  // 2 gives female, 4 gives male, any other key is refused; the record's state is not checked
  // here.
  if (key != 2 && key != 4) return false;
  const uint8_t sex = key == 2 ? 0 : 1;
  return ChangeRow(record_, new_row_, numbered(), row, [&](LitterAnimal& a) { a.sex = sex; });
}

bool GiltNumberingModel::DeleteLastRow() {
  if (row_count() == 0) return false;
  if (prompts_.Show(RegisterText(kNumberingMessages, 2), RegisterText(1, 13), PromptButtons::kOkCancel) != kIdOk) {
    return false;
  }
  // Cancel leaves everything. A pending row goes first; otherwise the last numbered animal is
  // cleared and the count lowered. The id series is not moved back.
  if (has_new_row()) {
    new_row_.reset();
    return true;
  }
  const int last = numbered() - 1;
  record_.clear_litter_animal(last);
  record_.set_litter_count(last);
  return true;
}

Status GiltNumberingModel::Finish() {
  // Totals include the litter's gilts on file. The warnings below never stop the write.
  const int females = females_on_file_ + CountSex(0, -1);
  const int males = males_on_file_ + CountSex(1, -1);
  if (females > female_max_) {
    prompts_.Show(Format(RegisterText(kNumberingMessages, kTooManyFemales).c_str(), females, female_max_), "",
                  PromptButtons::kOk);
  }
  if (males > male_max()) {
    prompts_.Show(Format(RegisterText(kNumberingMessages, kTooManyMales).c_str(), males, male_max()), "",
                  PromptButtons::kOk);
  }
  // A pending row is discarded unsaved.
  new_row_.reset();
  // A stored record is rewritten in place, even when it is now empty. A new one is appended only
  // if it holds animals, and its index is kept so that a second Finish writes in place.
  if (record_index_ >= 0) return hold_.Write(record_index_, record_);
  if (numbered() == 0) return Status::Ok();
  Result<int64_t> index = hold_.Append(record_);
  if (!index.ok()) return index.status();
  record_index_ = *index;
  return Status::Ok();
}

}  // namespace veltrano::trugo
