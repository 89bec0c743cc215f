// The performance-test batches of "Hold.dat": the list of batches, a new
// batch, its id and its closed mark, and the animals of the open batch, which
// are kept here and written when the batch is closed again. The checks of a
// gilt for a batch and the test modes' rules live here; the screen asks the
// user through the prompts and the gilt picker.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "handheld/datastore/hold_file.h"
#include "handheld/registers/batches/batch_animal_index.h"
#include "handheld/registers/gilts/gilt_file.h"
#include "handheld/registers/common/register_prompts.h"

namespace veltrano::trugo {

inline constexpr int kTestModeStrict = 1;      // weights 28-34, age marks by breed, own farm only
inline constexpr int kTestModeAnyBreed = 2;    // no breed check
inline constexpr int kStrictWeightMin = 28;
inline constexpr int kStrictWeightMax = 34;
inline constexpr int kStrictYoungDays = 180;   // running numbers of test mode 1: born within these days
inline constexpr int kMaxPickCandidates = 20;

// The age limit of a batch of `breed` in `test_mode` (0: none).
int BatchAgeLimit(int32_t test_mode, std::string_view breed);
// Whether the age cell is marked: weight + limit < age in days.
bool AgeOverLimit(int age_limit, int weight, int age_days);

struct BatchRow {
  int64_t record = 0;  // index in Hold.dat
  int32_t batch_id = 0;
  std::string breed;   // 8-bit
  uint8_t sex = 0;
  int animals = 0;
  bool closed = false;
  bool id_editable = false;  // open and created on the handheld
};

class TestBatchModel {
 public:
  // Offers several matching gilts (Polte.dat indexes); returns the position
  // chosen, or -1 when the user cancelled.
  using GiltPicker = std::function<int(const std::vector<int>& gilts)>;

  // REQUIRES: the references outlive the model.
  TestBatchModel(GiltFile& gilts, HoldFile& hold, RegisterPrompts& prompts, GiltPicker picker);

  int32_t test_mode() const { return hold_.test_mode(); }
  // Reads the batches (test batches only, in file order) and their animals'
  // index.
  Status Load();
  const std::vector<BatchRow>& rows() const { return rows_; }

  // A new batch with `batch_id`: refused (message shown, nullopt) when a
  // batch has that id. Otherwise appended to Hold.dat and listed; returns its
  // row.
  Result<std::optional<int>> NewBatch(int32_t batch_id);
  // A typed batch id; false when refused (0, or the id of another batch).
  Result<bool> SetBatchId(int row, std::string_view text);
  Status SetClosed(int row, bool closed);

  // Opening the batch of `row`; false for a closed batch.
  Result<bool> Open(int row);
  bool is_open() const { return open_row_ >= 0; }
  int open_row() const { return open_row_; }
  const BatchRecord& open_batch() const { return open_; }
  int age_limit() const { return age_limit_; }
  // Writes the open batch back and leaves it.
  Status Close();

  // --- Animals of the open batch (row i = entry i) ---------------------------
  bool can_add_animal() const { return open_.animal_count() < batch_layout::kMaxAnimals; }
  // The id typed on animal row `row` (row == the number of animals: the row
  // appended for a new animal). false when refused.
  Result<bool> TypeAnimalId(int row, std::string_view text);
  // false when refused (not a number in range of test mode 1).
  bool SetWeight(int row, std::string_view text);
  bool SetTestDay(int row, std::string_view text, int herd_day_base);
  // Removes the entry of `row` after the user's yes; false when cancelled.
  bool DeleteAnimal(int row);

 private:
  // The outcome of checking a gilt for the open batch at `row`.
  struct Check {
    bool accepted = false;
    std::string message;  // why not (UTF-8), for the screen or the buffer
  };
  Check CheckGilt(int gilt, GiltRecord& g, int row, bool with_messages);
  bool Take(int row, const GiltRecord& g);
  std::optional<int32_t> DuplicateBatch(std::string_view dyr_id) const;
  BatchRow RowOf(int64_t index, const BatchRecord& record) const;
  bool IdTaken(int32_t id, int skip_row) const;
  void Show(const std::string& text);

  GiltFile& gilts_;
  HoldFile& hold_;
  RegisterPrompts& prompts_;
  GiltPicker picker_;
  std::vector<BatchRow> rows_;
  BatchAnimalIndex index_;
  BatchRecord open_;
  int open_row_ = -1;
  int age_limit_ = 0;
};

}  // namespace veltrano::trugo
