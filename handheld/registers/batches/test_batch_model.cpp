/*
 * rows_ keeps a summary of each test batch in Hold.dat, and open_ holds an in-memory copy of the
 * one batch that is open. Batch id and closed-mark edits are written to the file at once, while
 * animal edits stay in open_ until Close writes it back. Callers run Load first, then Open(row),
 * and only then the animal setters. index_ is built in Load and updated on id changes and on
 * Close, and it serves duplicate lookups across batches. A gilt is accepted only if it passes the
 * checks in CheckGilt: test permission, breed, not already in another batch, and sex. A sex
 * mismatch can be fixed by flipping the gilt's sex and writing it back, but only after the user
 * confirms.
 */
#include "handheld/registers/batches/test_batch_model.h"

#include <cstdlib>
#include <functional>

#include "handheld/datastore/day_number.h"
#include "handheld/registers/batches/batch_identity.h"

namespace veltrano::trugo {

namespace {

constexpr int kTestBatchMessages = 3;
constexpr int kNotFound = 35;        // "Ikke fundet"
constexpr int kBatchExists = 36;     // "Holdet er allerede oprettet"
constexpr int kNoTesting = 37;       // "Dyret kan ikke sættes i afprøvning"
constexpr int kWrongSex = 38;        // "Dyret har forkert køn, skift køn"
constexpr int kWrongBreed = 39;      // "Dyret har forkert race"
constexpr int kAlreadyInBatch = 40;  // "Dyret er allerede udvalgt i hold: %ld"

// The characters in front of an id's last 7, read as a number.
int IdPrefixNumber(const std::string& id) {
  // For example, "123456789012" (12 characters) gives "12345", which is 12345. An id shorter than
  // 7 characters gives -1.
  if (id.size() < 7) return -1;
  return std::atoi(id.substr(0, id.size() - 7).c_str());
}

// atoi reads text that does not start with digits as 0; several callers then treat 0 as refused or
// not found.
int Number(std::string_view text) { return std::atoi(std::string(text).c_str()); }

}  // namespace

// A limit of 0 means no limit, and that is the result in every mode other than strict. In strict
// mode the breed picks the limit: "LL" gives 67, "DD" gives 70, and any other breed gives 71.
int BatchAgeLimit(int32_t test_mode, std::string_view breed) {
  if (test_mode != kTestModeStrict) return 0;
  if (breed == "LL") return 67;
  if (breed == "DD") return 70;
  return 71;
}

// For example, a limit of 70, a weight of 5 and an age of 76 give 75 < 76, which is over the
// limit.
bool AgeOverLimit(int age_limit, int weight, int age_days) { return age_limit > 0 && weight + age_limit < age_days; }

TestBatchModel::TestBatchModel(GiltFile& gilts, HoldFile& hold, RegisterPrompts& prompts, GiltPicker picker)
    : gilts_(gilts), hold_(hold), prompts_(prompts), picker_(std::move(picker)) {}

// The id counts as editable only for a batch that is still open and that carries the created-here
// flag.
BatchRow TestBatchModel::RowOf(int64_t index, const BatchRecord& r) const {
  return {index, r.batch_id(), r.breed(), r.sex(), r.animal_count(), r.state() == kBatchClosed,
          r.state() == kBatchOpen && (r.flags() & kBatchCreatedHere) != 0};
}

Status TestBatchModel::Load() {
  rows_.clear();
  open_row_ = -1;
  // The index is built before the rows are read, so a failed build leaves rows_ empty.
  if (Status s = index_.Build(hold_); !s.ok()) return s;
  return hold_.ForEach([this](int64_t index, const BatchRecord& r) {
    if (r.is_test_batch()) rows_.push_back(RowOf(index, r));
    return true;
  });
}

void TestBatchModel::Show(const std::string& text) { prompts_.Show(text, "", PromptButtons::kOk); }

// skip_row excludes the row being edited; -1 checks every row.
bool TestBatchModel::IdTaken(int32_t id, int skip_row) const {
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    if (i != skip_row && rows_[static_cast<size_t>(i)].batch_id == id) return true;
  }
  return false;
}

// An id that already exists is not an error: the message is shown and an empty optional is
// returned. Otherwise an open, created-here record is appended, and its new row index is returned.
Result<std::optional<int>> TestBatchModel::NewBatch(int32_t batch_id) {
  if (IdTaken(batch_id, -1)) {
    Show(RegisterText(kTestBatchMessages, kBatchExists));
    return std::optional<int>();
  }
  BatchRecord r;
  r.set_batch_id(batch_id);
  r.set_state(kBatchOpen);
  r.add_flags(kBatchCreatedHere | kBatchChangedHere);
  r.set_origin(0);
  Result<int64_t> index = hold_.Append(r);
  if (!index.ok()) return index.status();
  rows_.push_back(RowOf(*index, r));
  return std::optional<int>(static_cast<int>(rows_.size()) - 1);
}

Result<bool> TestBatchModel::SetBatchId(int row, std::string_view text) {
  BatchRow& b = rows_.at(static_cast<size_t>(row));
  if (!b.id_editable) return false;
  const int32_t id = Number(text);
  // Text that is not a number reads as 0, and 0 is refused.
  if (id == 0) return false;
  if (IdTaken(id, row)) {
    Show(RegisterText(kTestBatchMessages, kBatchExists));
    return false;
  }
  Result<BatchRecord> r = hold_.Read(b.record);
  if (!r.ok()) return r.status();
  r->set_batch_id(id);
  r->add_flags(kBatchChangedHere);
  if (Status s = hold_.Write(b.record, *r); !s.ok()) return s;
  index_.Update(b.record, *r);
  b = RowOf(b.record, *r);
  return true;
}

Status TestBatchModel::SetClosed(int row, bool closed) {
  BatchRow& b = rows_.at(static_cast<size_t>(row));
  Result<BatchRecord> r = hold_.Read(b.record);
  if (!r.ok()) return r.status();
  r->set_state(closed ? kBatchClosed : kBatchOpen);
  r->add_flags(kBatchChangedHere);
  if (Status s = hold_.Write(b.record, *r); !s.ok()) return s;
  b = RowOf(b.record, *r);
  return Status::Ok();
}

// Reads the record into open_ and derives the age limit from the breed stored in the batch.
Result<bool> TestBatchModel::Open(int row) {
  const BatchRow& b = rows_.at(static_cast<size_t>(row));
  if (b.closed) return false;
  Result<BatchRecord> r = hold_.Read(b.record);
  if (!r.ok()) return r.status();
  open_ = *r;
  open_row_ = row;
  age_limit_ = BatchAgeLimit(test_mode(), open_.breed());
  return true;
}

// Without an open batch this does nothing. If the write fails, the batch stays open.
Status TestBatchModel::Close() {
  if (open_row_ < 0) return Status::Ok();
  BatchRow& b = rows_[static_cast<size_t>(open_row_)];
  if (Status s = hold_.Write(b.record, open_); !s.ok()) return s;
  index_.Update(b.record, open_);
  b = RowOf(b.record, open_);
  open_row_ = -1;
  return Status::Ok();
}

std::optional<int32_t> TestBatchModel::DuplicateBatch(std::string_view dyr_id) const {
  // The open batch in its in-memory form first: its stored form is stale.
  for (int i = 0; i < open_.animal_count(); ++i) {
    if (open_.animal_id(i) == dyr_id) return open_.batch_id();
  }
  // Indexes rows_ at open_row_, so it needs a batch to be open; TypeAnimalId checks this before
  // any CheckGilt call.
  return index_.Find(dyr_id, rows_[static_cast<size_t>(open_row_)].record);
}

// Checks run in this order: test permission, then breed (only once the batch has animals, and not
// in any-breed mode), then the same gilt already on this row (accepted), then duplicates, then
// sex. With with_messages false, a sex mismatch is refused and the question is returned without
// asking it.
TestBatchModel::Check TestBatchModel::CheckGilt(int gilt, GiltRecord& g, int row, bool with_messages) {
  const bool has_animals = open_.animal_count() > 0;
  if (g.test_permission() == 0) return {false, RegisterText(kTestBatchMessages, kNoTesting)};
  if (has_animals && g.breed() != open_.breed() && test_mode() != kTestModeAnyBreed) {
    return {false, RegisterText(kTestBatchMessages, kWrongBreed)};
  }
  if (row < open_.animal_count() && open_.animal_id(row) == g.dyr_id()) return {true, {}};
  // Duplicates are refused before the sex is touched, so a refused gilt is
  // never changed.
  if (std::optional<int32_t> other = DuplicateBatch(g.dyr_id())) {
    return {false, Format(RegisterText(kTestBatchMessages, kAlreadyInBatch).c_str(), static_cast<long>(*other))};
  }
  if (has_animals && g.sex() != open_.sex()) {
    const std::string question = RegisterText(kTestBatchMessages, kWrongSex);
    if (!with_messages) return {false, question};
    if (prompts_.Show(question, "", PromptButtons::kOkCancel) != kIdOk) return {false, {}};
    // Flips the sex, 0 to 1 or any other value to 0, marks the change and writes the gilt. A write
    // failure refuses the gilt.
    g.set_sex(static_cast<int8_t>(g.sex() == 0 ? 1 : 0));
    g.add_flags(kGiltSexChanged);
    if (!gilts_.Write(gilt, g).ok()) return {false, {}};
  }
  return {true, {}};
}

// A new animal is always placed at animal_count and gets today as its test day. The first animal
// sets the batch's sex and breed, and the age limit along with them. An existing row keeps its
// weight and test day; only the id and birth day are replaced.
bool TestBatchModel::Take(int row, const GiltRecord& g) {
  const bool new_animal = row >= open_.animal_count();
  BatchAnimal a = new_animal ? BatchAnimal{} : open_.animal(row);
  a.dyr_id = g.dyr_id();
  a.birth_day = g.birth_day();
  if (new_animal) {
    if (!can_add_animal()) return false;
    row = open_.animal_count();
    a.test_day = static_cast<int16_t>(TodayDayNumber());
    if (row == 0) {
      open_.set_sex(static_cast<uint8_t>(g.sex()));
      open_.set_breed(g.breed());
      age_limit_ = BatchAgeLimit(test_mode(), open_.breed());
    }
    open_.set_animal_count(row + 1);
  }
  open_.set_animal(row, a);
  open_.add_flags(kBatchChangedHere);
  return true;
}

Result<bool> TestBatchModel::TypeAnimalId(int row, std::string_view text) {
  // row may equal animal_count, which appends a new animal.
  if (open_row_ < 0 || text.empty() || row < 0 || row > open_.animal_count()) return false;
  if (row == open_.animal_count() && !can_add_animal()) return false;
  const auto checked_with_messages = [&](int gilt) -> Result<bool> {
    Result<GiltRecord> g = gilts_.Read(gilt);
    if (!g.ok()) return g.status();
    Check c = CheckGilt(gilt, *g, row, true);
    if (!c.accepted) {
      if (!c.message.empty()) Show(c.message);
      return false;
    }
    return Take(row, *g);
  };
  const int32_t number = Number(text);
  const int farm = BatchIdFarm(open_.batch_id());
  // An id, or a running number of test mode 1 on the batch's farm among young
  // animals: the first gilt that fits is checked with messages.
  std::function<bool(const GiltRecord&)> first_fit;
  // Text of six or more characters is matched as a whole id. In strict mode, shorter text is a
  // running number, matched against gilts born after today minus kStrictYoungDays whose id prefix
  // is the batch's farm. For both, the first match is checked with messages.
  if (text.size() >= 6) {
    first_fit = [&](const GiltRecord& g) { return g.dyr_id() == text; };
  } else if (test_mode() == kTestModeStrict) {
    const int young_from = TodayDayNumber() - kStrictYoungDays;
    first_fit = [&, young_from](const GiltRecord& g) {
      const std::string id = g.dyr_id();
      return id.size() > 7 && GiltLbnr(id) == number && g.birth_day() > young_from && IdPrefixNumber(id) == farm;
    };
  }
  if (first_fit) {
    int found = -1;
    Status s = gilts_.ForEach([&](int index, const GiltRecord& g) {
      if (first_fit(g)) found = index;
      return found < 0;
    });
    if (!s.ok()) return s;
    if (found < 0) {
      Show(RegisterText(kTestBatchMessages, kNotFound));
      return false;
    }
    return checked_with_messages(found);
  }
  // In other modes, every gilt with that running number is checked silently, up to
  // kMaxPickCandidates gilts that pass.
  std::vector<int> passing;
  std::vector<GiltRecord> records;
  std::string kept;
  Status s = gilts_.ForEach([&](int index, const GiltRecord& g) {
    const std::string id = g.dyr_id();
    if (id.size() < 7 || GiltLbnr(id) != number) return true;
    GiltRecord copy = g;
    Check c = CheckGilt(index, copy, row, false);
    if (c.accepted) {
      passing.push_back(index);
      records.push_back(copy);
    } else if (IdPrefixNumber(id) == farm) {
      // The message of a refused gilt from the batch's own farm is kept, so it can be shown
      // instead of "not found"; when several are refused, the last one wins.
      kept = c.message;
    }
    return static_cast<int>(passing.size()) < kMaxPickCandidates;
  });
  if (!s.ok()) return s;
  if (passing.empty()) {
    Show(kept.empty() ? RegisterText(kTestBatchMessages, kNotFound) : kept);
    return false;
  }
  size_t chosen = 0;
  if (passing.size() > 1) {
    // With several candidates the picker chooses. A missing picker, or an index out of range,
    // refuses the entry.
    const int pick = picker_ ? picker_(passing) : -1;
    if (pick < 0 || pick >= static_cast<int>(passing.size())) return false;
    chosen = static_cast<size_t>(pick);
  }
  return Take(row, records[chosen]);
}

bool TestBatchModel::SetWeight(int row, std::string_view text) {
  if (row < 0 || row >= open_.animal_count()) return false;
  const int weight = Number(text);
  // In strict mode, weights outside kStrictWeightMin to kStrictWeightMax are refused; non-numeric
  // text reads as 0.
  if (test_mode() == kTestModeStrict && (weight < kStrictWeightMin || weight > kStrictWeightMax)) return false;
  BatchAnimal a = open_.animal(row);
  a.weight = static_cast<int16_t>(weight);
  open_.set_animal(row, a);
  open_.add_flags(kBatchChangedHere);
  return true;
}

bool TestBatchModel::SetTestDay(int row, std::string_view text, int herd_day_base) {
  if (row < 0 || row >= open_.animal_count()) return false;
  // The text is parsed against the herd's day base; text that does not parse is refused.
  const ParsedDay day = ParseDayNumber(text, false, herd_day_base);
  if (!day.valid) return false;
  BatchAnimal a = open_.animal(row);
  a.test_day = static_cast<int16_t>(day.day);
  open_.set_animal(row, a);
  open_.add_flags(kBatchChangedHere);
  return true;
}

bool TestBatchModel::DeleteAnimal(int row) {
  // The user must confirm the deletion before the animal is removed from open_; nothing is written
  // to the file until Close.
  if (prompts_.Show(RegisterText(kTestBatchMessages, 2), RegisterText(1, 13), PromptButtons::kOkCancel) != kIdOk) {
    return false;
  }
  open_.RemoveAnimal(row);
  open_.add_flags(kBatchChangedHere);
  return true;
}

}  // namespace veltrano::trugo
