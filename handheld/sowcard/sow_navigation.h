// How the sow card chooses the shown sow: stepping through the sow table or
// through the pen order, finding a typed number, finding a read tag, and
// creating a sow by her number. Plain rules over the sow table; the card
// asks the user and loads what these return.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/sow_table.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

// The next or previous sow in table order: backward from -1 (no sow) goes
// to the last sow, from 0 stays; forward from -1 goes to the first, from
// the last stays.
int StepSowIndex(int index, int count, bool forward);

// The sows sorted by their current pen: a shorter pen text first, then by
// characters, then by table index.
class PenOrder {
 public:
  struct Entry {
    std::string pen;  // the current pen text (at most 4 bytes)
    int index = 0;    // SowTable index
  };

  // (Re)builds the list over the whole table; the position goes to the sow
  // at `shown` (0 when she is not in it). Called when pen order is switched
  // on, and again after a sow was inserted or a pen changed, so the list
  // never points at a moved sow.
  void Build(const SowTable& table, int shown);

  bool empty() const { return entries_.empty(); }
  int count() const { return static_cast<int>(entries_.size()); }
  int position() const { return position_; }
  const Entry& at(int position) const { return entries_[static_cast<size_t>(position)]; }

  // Steps with wrap-around; returns the new entry's sow index, or -1 when
  // the list is empty.
  int Step(bool forward);

  // The first sow of `pen` in pen order (its position becomes the current
  // one), or -1.
  int FirstOfPen(std::string_view pen);

 private:
  std::vector<Entry> entries_;
  int position_ = 0;
};

// A typed sow number as the table knows it: at most 9 bytes, without
// leading or trailing blanks.
std::string CleanSowNumber(std::string_view typed);

// The first sow (table order) that carries the tag: text tags are compared
// with her text transponder within its 20 bytes, numbers with her
// transponder. Tag 0 and an empty text match no sow. -1 when none does.
int FindSowByTag(const SowTable& table, bool text_tag, int32_t number, std::string_view text);

// A new sow made on the handheld: today's entry day, kind 1, the number,
// and `entry_pen` (may be empty); created in the sow file and inserted
// into the table at `index` (from FindSowIndex).
Status CreateNewSow(DataFileSet& set, int index, std::string_view number, std::string_view entry_pen,
                    bool text_tag = false, int32_t tag_number = 0, std::string_view tag_text = {});

}  // namespace veltrano::trugo
