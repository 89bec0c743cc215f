// Numbering the breeding candidates of one litter: each animal gets an id
// drawn from the sow's id series in "Hold.dat", a sex, an ear mark, a pen and
// a tag. The result is the sow's litter record in "Hold.dat", written when
// the numbering ends; the id series is advanced and written at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "handheld/datastore/hold_file.h"
#include "handheld/datastore/sow_record.h"
#include "handheld/registers/gilts/gilt_file.h"
#include "handheld/registers/common/register_prompts.h"

namespace veltrano::trugo {

inline constexpr int kSowIdSeriesOffset = 26;  // int8 in the sow record

class GiltNumberingModel {
 public:
  // REQUIRES: the references outlive the model.
  GiltNumberingModel(GiltFile& gilts, HoldFile& hold, RegisterPrompts& prompts);

  // Prepares the litter of `sow` born on `farrowing_day` with at most
  // `female_max` females; shows the litter's gilts already on file.
  Status SetLitter(const SowRecord& sow, int female_max, int16_t farrowing_day);

  int female_max() const { return female_max_; }
  int animal_max() const { return animal_max_; }
  int male_max() const { return animal_max_ - female_max_; }
  int birth_year() const { return birth_year_; }
  bool open() const { return record_.state() == kLitterOpen; }
  const BatchRecord& record() const { return record_; }

  int numbered() const { return record_.litter_count(); }
  bool has_new_row() const { return new_row_.has_value(); }
  int row_count() const { return numbered() + (has_new_row() ? 1 : 0); }
  // Row i: a numbered animal, or the new row's proposals.
  LitterAnimal row(int i) const;
  // The sow's id series as the next proposal (without a leading "-"), its
  // year digits those of the birth year.
  std::string ProposedId() const;

  // Appends a new row with its proposals; false when one is pending, the
  // record is not open or the litter is full (never more than 32).
  bool AddRow();
  void DropNewRow() { new_row_.reset(); }

  enum class Edit { kAccepted, kRefused, kDropNewRow };
  // Column 0: an id ending in the birth year.
  Edit SetId(int row, std::string_view text);
  // Column 1: the sex letter of the current language within its maximum.
  bool SetSex(int row, std::string_view text);
  bool SetEarMark(int row, std::string_view text);
  bool SetPen(int row, std::string_view text);
  // Column 4: a tag number ("a-b" for the two-part form).
  bool SetTag(int row, std::string_view text);

  // A tag read with the focus on `focus_row`: with `next_row` a new row is
  // numbered at once first (when the litter has room). Returns the row that
  // took the tag, -1 when there is none.
  int ReadTag(int focus_row, bool next_row, int32_t tag);
  // The reader's keys after a tag: 2 female, 4 male.
  bool SetSexByKey(int row, int key);

  // Removes the last row after the user's yes.
  bool DeleteLastRow();

  // Ends the numbering: warns of too many females or males, writes the
  // litter record.
  Status Finish();

 private:
  uint8_t ProposedSex() const;
  int CountSex(uint8_t sex, int skip_row) const;
  bool AdvanceSeries(std::string_view id);
  bool NumberNewRow();

  GiltFile& gilts_;
  HoldFile& hold_;
  RegisterPrompts& prompts_;
  int female_max_ = 0;
  int animal_max_ = 0;
  int birth_year_ = 0;
  int females_on_file_ = 0;
  int males_on_file_ = 0;
  int series_ = -1;
  BatchRecord record_;
  int64_t record_index_ = -1;  // -1: a new record, appended when it holds animals
  std::optional<LitterAnimal> new_row_;
};

}  // namespace veltrano::trugo
