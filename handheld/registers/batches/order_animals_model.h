// The gilts of one order: the candidates that suit it while gilts are being
// chosen, or its gilts while it is being delivered; ticking, reading tags,
// adding by id, removing, and the delivery close. Each change of a gilt is
// written to "Polte.dat" at once. Row i of the list is grid row i + 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "handheld/registers/gilts/gilt_file.h"
#include "handheld/registers/batches/order_record.h"
#include "handheld/registers/batches/order_rules.h"
#include "handheld/registers/common/register_prompts.h"

namespace veltrano::trugo {

inline constexpr int kOrderDelivery = 0;       // select mode: delivering the order
inline constexpr int kOrderLargestWindow = 10;  // select modes 1..10: choosing, +-(mode - 1) weeks

struct OrderAnimalRow {
  int gilt = -1;  // Polte.dat index; -1 on a row added for a typed id
  bool checked = false;
  std::string dyr_id, pen, breed, ear_tag;  // 8-bit texts
  int age_weeks = 0;
  int16_t index_number = 0;  // +51
};

class OrderAnimalsModel {
 public:
  // REQUIRES: `gilts` and `prompts` outlive the model.
  OrderAnimalsModel(GiltFile& gilts, RegisterPrompts& prompts, int order_index, const OrderRecord& order);

  const OrderRecord& order() const { return order_; }
  bool may_choose() const { return order_.choice_key() != 0; }
  int select_mode() const { return select_mode_; }
  bool delivering() const { return select_mode_ == kOrderDelivery; }
  BreedMode breed_mode() const { return breed_mode_; }
  int chosen() const { return chosen_; }
  const AgeHistogram& histogram() const { return histogram_; }
  const std::vector<OrderAnimalRow>& rows() const { return rows_; }
  bool changed() const { return changed_; }

  // Reads "Polte.dat" and lists the gilts of the mode.
  Status Fill();
  // A menu choice: runs the delivery close when leaving delivery mode
  // (through the prompts), then refills.
  Status ChooseSelectMode(int mode);
  Status ChooseBreedMode(BreedMode mode);

  // The counts line ("Valgt: ...") in the current language, UTF-8.
  std::string CountsLine() const;

  // The box of `row` was ticked or cleared: the gilt is changed and counted.
  Status SetChecked(int row, bool checked);
  // A pen typed on `row` (at most 4 characters).
  Status SetPen(int row, std::string_view pen);

  // Appends an empty row for a typed id; returns its index.
  int AddEmptyRow();
  // The id typed on `row`: the gilt found (by id, or by running number among
  // unordered active gilts, the latest born winning) fills the row; false
  // when none is found, it is ordered or not active, or already listed.
  bool TakeTyped(int row, std::string_view text);
  void RemoveRow(int row);

  // A tag read: the row of its gilt, -1 when no gilt carries the tag (kNoGilt)
  // or it is not listed (kNotListed).
  enum class TagOutcome { kNoGilt, kNotListed, kAlreadyChecked, kChecked };
  struct TagResult {
    TagOutcome outcome = TagOutcome::kNoGilt;
    int row = -1;
  };
  TagResult ReadTag(bool text_tags, int32_t tag_number, std::string_view tag_text);

  // Removing `row`: asks first for a ticked gilt or any gilt while
  // delivering; false when the user cancelled (the row stays).
  Result<bool> DeleteRow(int row);

  // The delivery close: when gilts were delivered here and not every listed
  // gilt is, asks whether to take the others off the order.
  Status DeliveryClose();

 private:
  Status Change(int row, const std::function<void(GiltRecord&)>& change);
  void Count(const OrderAnimalRow& row, int amount);
  OrderAnimalRow RowOf(int index, const GiltRecord& g) const;
  bool IsCandidate(const GiltRecord& g, const BirthWindow& window) const;

  GiltFile& gilts_;
  RegisterPrompts& prompts_;
  int order_index_;
  OrderRecord order_;
  int week_start_;
  int select_mode_;
  BreedMode breed_mode_ = BreedMode::kEqual;
  int chosen_ = 0;
  AgeHistogram histogram_;
  std::vector<OrderAnimalRow> rows_;
  bool changed_ = false;
};

// The rows of the orders list: one per order of "Bestil.dat".
struct OrderRow {
  std::string customer, day, ordered, age, sex, breed;  // UTF-8
  bool ordered_editable = false;
};
std::vector<OrderRow> OrderRows(const OrderFile& orders, int herd_day_base);
// The number ordered typed on order `index` (non-numeric text gives 0).
Status SetNumberOrdered(OrderFile& orders, int index, std::string_view text);

}  // namespace veltrano::trugo
