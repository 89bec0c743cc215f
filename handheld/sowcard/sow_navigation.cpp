/*
 * Moves between sows of the sow table, by index or in pen order, and finds sows by typed number or
 * by transponder tag; CreateNewSow builds and stores a new record. PenOrder keeps a sorted copy of
 * the pens and indexes plus a current position, so Build must run before Step or FirstOfPen, and
 * again after the table changes.
 */
#include "handheld/sowcard/sow_navigation.h"

#include <algorithm>

#include "handheld/datastore/day_number.h"
#include "handheld/datastore/text_helpers.h"

namespace veltrano::trugo {
namespace {

constexpr size_t kTypedNumberBytes = 9;
constexpr size_t kPenBytes = 4;

}  // namespace

// Clamps without wrapping: with count 3, forward from 2 stays at 2 and back from 0 stays at 0.
// From -1, forward gives the first sow and back gives the last.
int StepSowIndex(int index, int count, bool forward) {
  if (count <= 0) return index;
  if (forward) {
    if (index < 0) return 0;
    return index < count - 1 ? index + 1 : index;
  }
  if (index < 0) return count - 1;
  return index >= 1 ? index - 1 : index;
}

void PenOrder::Build(const SowTable& table, int shown) {
  entries_.clear();
  entries_.reserve(static_cast<size_t>(table.size()));
  for (int i = 0; i < table.size(); ++i) entries_.push_back({table.at(i).current_pen().substr(0, kPenBytes), i});
  // Shorter pens come first, so "7" sorts before "12", and equal pens keep table order.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (a.pen.size() != b.pen.size()) return a.pen.size() < b.pen.size();
    if (a.pen != b.pen) return a.pen < b.pen;
    return a.index < b.index;
  });
  // If the shown index is not in the table, the position stays at 0.
  position_ = 0;
  for (int p = 0; p < count(); ++p) {
    if (entries_[static_cast<size_t>(p)].index == shown) position_ = p;
  }
}

// Wraps around: with 3 entries, forward from 2 gives 0 and back from 0 gives 2.
int PenOrder::Step(bool forward) {
  if (empty()) return -1;
  if (forward) {
    position_ = position_ >= count() - 1 ? 0 : position_ + 1;
  } else {
    position_ = (position_ == 0 ? count() : position_) - 1;
  }
  return at(position_).index;
}

int PenOrder::FirstOfPen(std::string_view pen) {
  for (int p = 0; p < count(); ++p) {
    if (at(p).pen == pen) {
      position_ = p;
      return at(p).index;
    }
  }
  return -1;
}

std::string CleanSowNumber(std::string_view typed) {
  std::string number(typed.substr(0, kTypedNumberBytes));
  TrimSpaces(number);
  return number;
}

int FindSowByTag(const SowTable& table, bool text_tag, int32_t number, std::string_view text) {
  const std::string_view tag = text.substr(0, sow_layout::kTextTransponderSize);
  // An empty text or a zero number matches nothing; otherwise the first sow with an equal tag
  // wins.
  if (text_tag ? tag.empty() : number == 0) return -1;
  for (int i = 0; i < table.size(); ++i) {
    const SowRecord& sow = table.at(i);
    if (text_tag ? sow.text_transponder() == tag : sow.transponder() == number) return i;
  }
  return -1;
}

Status CreateNewSow(DataFileSet& set, int index, std::string_view number, std::string_view entry_pen, bool text_tag,
                    int32_t tag_number, std::string_view tag_text) {
  SowRecord sow;
  sow.set_kind_flags(kSowRecordKind);
  sow.set_entry_day(static_cast<int16_t>(TodayDayNumber()));
  // The number is cut to 6 bytes and the pen to 4, and only the transponder of the tag's kind is
  // set.
  sow.set_number(number.substr(0, 6));
  sow.set_entry_pen(entry_pen.substr(0, kPenBytes));
  if (text_tag) {
    sow.set_text_transponder(tag_text);
  } else {
    sow.set_transponder(tag_number);
  }
  return set.CreateSow(index, sow);
}

}  // namespace veltrano::trugo
