/*
 * Lists the gilts of one order for choosing or delivery. Fill walks the gilt file and lists gilts
 * already on this order; when choosing, it also lists active gilts that are on no order, have the
 * order's sex and breed, and were born within the order's age window. Checking, tags, pen edits
 * and deletions write each gilt straight back to the gilt file through Change, while rows_,
 * chosen_ and the age histogram mirror the result. Leaving delivery runs DeliveryClose, which
 * offers to take undelivered gilts off the order. OrderRows and SetNumberOrdered are free helpers
 * over the order file.
 */
#include "handheld/registers/batches/order_animals_model.h"

#include <cstdlib>

#include "handheld/datastore/day_number.h"

namespace veltrano::trugo {

namespace {

constexpr int kOrderMessages = 3;
constexpr int kDeliveredCounts = 25;   // "Valgt: %d/%d, Bestilt: %d"
constexpr int kChosenCounts = 24;      // "Valgt: %d/%d, Total: %d"
constexpr int kRemoveFromOrder = 26;   // "Dette vil fjerne polten fra bestillingen"
constexpr int kRemoveUndelivered = 23; // "Fjern de ikke udleverede dyr fra bestillingen"
constexpr int kOrderPenLimit = 4;

// Takes a gilt off the order: it is active again.
void TakeOffOrder(GiltRecord& g) {
  g.add_flags(kGiltOrderChanged | kGiltStatusChanged);
  g.set_order(kGiltNoOrder);
  g.set_status(kGiltActive);
}

}  // namespace

OrderAnimalsModel::OrderAnimalsModel(GiltFile& gilts, RegisterPrompts& prompts, int order_index,
                                     const OrderRecord& order)
    : gilts_(gilts),
      prompts_(prompts),
      order_index_(order_index),
      order_(order),
      week_start_(WeekStart(order.day())),
      select_mode_(order.choice_key() != 0 ? 1 : kOrderDelivery) {}

OrderAnimalRow OrderAnimalsModel::RowOf(int index, const GiltRecord& g) const {
  OrderAnimalRow row;
  row.gilt = index;
  row.dyr_id = g.dyr_id();
  row.pen = g.pen();
  row.breed = g.breed();
  row.ear_tag = g.ear_tag();
  // Age in weeks at the order's week start; it is also the gilt's histogram bucket.
  row.age_weeks = AgeInWeeks(week_start_, g.birth_day());
  row.index_number = g.first_card();
  return row;
}

bool OrderAnimalsModel::IsCandidate(const GiltRecord& g, const BirthWindow& window) const {
  return g.order() == kGiltNoOrder && g.status() == kGiltActive && g.sex() == order_.sex() &&
         window.contains(g.birth_day()) && BreedMatches(g.breed(), order_.breed(), breed_mode_);
}

void OrderAnimalsModel::Count(const OrderAnimalRow& row, int amount) {
  chosen_ += amount;
  histogram_.Count(row.age_weeks, amount);
}

// Starts from nothing: rows, chosen count, histogram and changed_ are all reset.
Status OrderAnimalsModel::Fill() {
  rows_.clear();
  chosen_ = 0;
  histogram_.Clear();
  changed_ = false;
  const bool choosing = !delivering();
  // The window is at least mode 1 wide, even in delivery mode.
  const BirthWindow window = OrderBirthWindow(week_start_, order_.age_weeks(), std::max(select_mode_, 1));
  return gilts_.ForEach([&](int index, const GiltRecord& g) {
    if (g.order() == order_index_) {
      OrderAnimalRow row = RowOf(index, g);
      // When choosing, every gilt on this order is checked; when delivering, only the delivered
      // ones are.
      row.checked = choosing || g.status() == kGiltDelivered;
      if (row.checked) Count(row, 1);
      rows_.push_back(std::move(row));
    } else if (choosing && IsCandidate(g, window)) {
      rows_.push_back(RowOf(index, g));
    }
    return true;
  });
}

Status OrderAnimalsModel::ChooseSelectMode(int mode) {
  if (delivering()) {
    // Leaving delivery first offers to drop undelivered gilts; a failed write stops the switch.
    if (Status s = DeliveryClose(); !s.ok()) return s;
  }
  // Clamped to the range kOrderDelivery to kOrderLargestWindow, then the list is rebuilt for the
  // new mode.
  select_mode_ = std::clamp(mode, kOrderDelivery, kOrderLargestWindow);
  return Fill();
}

Status OrderAnimalsModel::ChooseBreedMode(BreedMode mode) {
  breed_mode_ = mode;
  return Fill();
}

std::string OrderAnimalsModel::CountsLine() const {
  const int listed = static_cast<int>(rows_.size());
  if (delivering()) {
    // The delivery text takes chosen, listed, ordered; the choosing text takes chosen, ordered,
    // listed.
    return Format(RegisterText(kOrderMessages, kDeliveredCounts).c_str(), chosen_, listed, order_.ordered());
  }
  return Format(RegisterText(kOrderMessages, kChosenCounts).c_str(), chosen_, order_.ordered(), listed);
}

// Reads the gilt fresh from file, applies the change and writes it back. at() throws on a row out
// of range.
Status OrderAnimalsModel::Change(int row, const std::function<void(GiltRecord&)>& change) {
  const OrderAnimalRow& r = rows_.at(static_cast<size_t>(row));
  Result<GiltRecord> g = gilts_.Read(r.gilt);
  if (!g.ok()) return g.status();
  change(*g);
  return gilts_.Write(r.gilt, *g);
}

Status OrderAnimalsModel::SetChecked(int row, bool checked) {
  OrderAnimalRow& r = rows_.at(static_cast<size_t>(row));
  // Rows added empty and not yet filled by TakeTyped are refused.
  if (r.gilt < 0) return Status::InvalidArgument("no gilt on this row");
  const bool choose = may_choose();
  const bool deliver = delivering();
  Status s = Change(row, [&](GiltRecord& g) {
    if (choose) {
      g.add_flags(kGiltOrderChanged);
      // Checking puts the gilt on this order and unchecking takes it off, but only where choosing
      // is allowed.
      g.set_order(checked ? static_cast<int16_t>(order_index_) : kGiltNoOrder);
    }
    g.add_flags(kGiltStatusChanged);
    // A gilt becomes delivered only when it is checked in delivery; in every other case it is set
    // active.
    g.set_status(deliver && checked ? kGiltDelivered : kGiltActive);
  });
  if (!s.ok()) return s;
  // Only delivery changes give DeliveryClose something to offer.
  if (deliver) changed_ = true;
  // The count moves only when the checked state changes, so checking twice counts once.
  if (r.checked != checked) Count(r, checked ? 1 : -1);
  r.checked = checked;
  return Status::Ok();
}

Status OrderAnimalsModel::SetPen(int row, std::string_view pen) {
  OrderAnimalRow& r = rows_.at(static_cast<size_t>(row));
  if (r.gilt < 0) return Status::InvalidArgument("no gilt on this row");
  const std::string text(pen.substr(0, kOrderPenLimit));
  Status s = Change(row, [&](GiltRecord& g) {
    g.set_pen(text);
    g.add_flags(kGiltTransponderChanged);
  });
  // The listed pen follows only a successful write.
  if (s.ok()) r.pen = text;
  return s;
}

int OrderAnimalsModel::AddEmptyRow() {
  rows_.push_back(OrderAnimalRow{});
  return static_cast<int>(rows_.size()) - 1;
}

void OrderAnimalsModel::RemoveRow(int row) {
  if (row >= 0 && row < static_cast<int>(rows_.size())) rows_.erase(rows_.begin() + row);
}

// Text of 6 or more characters is looked up as a full id. Shorter text is read as a number,
// non-digits giving 0, and matched against GiltLbnr of ids of 7 or more characters among active
// gilts on no order; the latest birth day wins. The row is filled unchecked and nothing is
// written.
bool OrderAnimalsModel::TakeTyped(int row, std::string_view text) {
  if (text.empty()) return false;
  int found = -1;
  if (text.size() >= 6) {
    Result<int> by_id = gilts_.FindByIdText(text);
    found = by_id.ok() ? *by_id : -1;
  } else {
    const long number = std::strtol(std::string(text).c_str(), nullptr, 10);
    int latest = 0;
    (void)gilts_.ForEach([&](int index, const GiltRecord& g) {
      const std::string id = g.dyr_id();
      if (id.size() >= 7 && GiltLbnr(id) == number && g.order() == kGiltNoOrder && g.status() == kGiltActive &&
          (found < 0 || g.birth_day() > latest)) {
        found = index;
        latest = g.birth_day();
      }
      return true;
    });
  }
  if (found < 0) return false;
  Result<GiltRecord> g = gilts_.Read(found);
  // Re-read so a gilt that was taken meanwhile, or is already listed, is refused.
  if (!g.ok() || g->order() != kGiltNoOrder || g->status() != kGiltActive) return false;
  for (const OrderAnimalRow& r : rows_) {
    if (r.gilt == found) return false;
  }
  rows_.at(static_cast<size_t>(row)) = RowOf(found, *g);
  return true;
}

OrderAnimalsModel::TagResult OrderAnimalsModel::ReadTag(bool text_tags, int32_t tag_number,
                                                        std::string_view tag_text) {
  int found = -1;
  (void)gilts_.ForEach([&](int index, const GiltRecord& g) {
    const bool match = text_tags ? g.text_transponder() == tag_text : g.transponder() == tag_number;
    if (match) found = index;
    // Returning !match stops the walk at the first gilt with that tag.
    return !match;
  });
  // A zero number or empty text counts as no tag and yields the default result.
  if (found < 0 || (!text_tags && tag_number == 0) || (text_tags && tag_text.empty())) return {};
  for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
    OrderAnimalRow& r = rows_[static_cast<size_t>(row)];
    if (r.gilt != found) continue;
    if (r.checked) return {TagOutcome::kAlreadyChecked, row};
    if (delivering()) {
      // A tag delivers the gilt exactly as a tap on its box does.
      if (!SetChecked(row, true).ok()) return {TagOutcome::kNotListed, -1};
      return {TagOutcome::kChecked, row};
    }
    // When choosing, the gilt is put on the order with its status unchanged; otherwise only the
    // row is marked.
    if (may_choose()) {
      const Status s = Change(row, [&](GiltRecord& g) {
        g.add_flags(kGiltOrderChanged);
        g.set_order(static_cast<int16_t>(order_index_));
      });
      if (!s.ok()) return {TagOutcome::kNotListed, -1};
    }
    r.checked = true;
    Count(r, 1);
    return {TagOutcome::kChecked, row};
  }
  return {TagOutcome::kNotListed, -1};
}

Result<bool> OrderAnimalsModel::DeleteRow(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  OrderAnimalRow& r = rows_[static_cast<size_t>(row)];
  // Asks only for listed gilts that are checked, or for any gilt while delivering; cancel keeps
  // the row. Unchecked candidates and empty rows go without a prompt or a write.
  if (r.gilt >= 0 && (delivering() || r.checked)) {
    if (prompts_.Show(RegisterText(kOrderMessages, kRemoveFromOrder), RegisterText(1, 13), PromptButtons::kOkCancel) !=
        kIdOk) {
      return false;
    }
    if (Status s = Change(row, TakeOffOrder); !s.ok()) return s;
    if (r.checked) Count(r, -1);
  }
  RemoveRow(row);
  return true;
}

Status OrderAnimalsModel::DeliveryClose() {
  if (!changed_) return Status::Ok();
  int checked = 0;
  for (const OrderAnimalRow& r : rows_) checked += r.checked ? 1 : 0;
  // Empty rows count as unchecked here.
  if (checked >= static_cast<int>(rows_.size())) return Status::Ok();
  if (prompts_.Show(RegisterText(kOrderMessages, kRemoveUndelivered), RegisterText(2, 30), PromptButtons::kOkCancel) !=
      kIdOk) {
    // Cancel leaves the gilts on the order and changed_ set, so the offer is made again next time.
    return Status::Ok();
  }
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    const OrderAnimalRow& r = rows_[static_cast<size_t>(row)];
    if (r.checked || r.gilt < 0) continue;
    if (Status s = Change(row, TakeOffOrder); !s.ok()) return s;
  }
  // Cleared only once every write has succeeded.
  changed_ = false;
  return Status::Ok();
}

std::vector<OrderRow> OrderRows(const OrderFile& orders, int herd_day_base) {
  std::vector<OrderRow> rows;
  for (int i = 0; i < orders.count(); ++i) {
    Result<OrderRecord> o = orders.Read(i);
    // Listing stops at the first order that cannot be read.
    if (!o.ok()) break;
    OrderRow row;
    row.customer = FileTextUtf8(o->customer());
    row.day = std::string(FormatDayNumber(o->day(), herd_day_base).view());
    row.ordered = Format("%d", o->ordered());
    row.age = Format("%d", o->age_weeks());
    // Text row 84 for sex 0 and row 85 for any other sex.
    row.sex = RegisterText(6, 84 + (o->sex() == 0 ? 0 : 1));
    row.breed = FileTextUtf8(o->breed());
    row.ordered_editable = o->choice_key() != 0;
    rows.push_back(std::move(row));
  }
  return rows;
}

Status SetNumberOrdered(OrderFile& orders, int index, std::string_view text) {
  Result<OrderRecord> o = orders.Read(index);
  if (!o.ok()) return o.status();
  // atoi turns non-digits into 0, and the value is narrowed to int16.
  o->set_ordered(static_cast<int16_t>(std::atoi(std::string(text).c_str())));
  return orders.Write(index, *o);
}

}  // namespace veltrano::trugo
