// The shown sow's events on the sow card, kept as whole 44-byte records
// beside their positions in "Haen.dat", in four lists by kind: the main
// list (matings, farrowings, weanings, removals: her cycle history), the
// supplementary registrations, the medicine and the work items. Within a
// list the desktop's rows come first, then the handheld's in append order.
// The desktop's rows of the main list are in day order (the cycle is
// derived from their order, and the desktop writes them so); those of the
// other lists are in file order.
#pragma once

#include <cstdint>
#include <vector>

#include "handheld/datastore/event_record.h"

namespace veltrano::trugo {

struct EventRowList {
  std::vector<EventRecord> rows;
  std::vector<int64_t> positions;

  int count() const { return static_cast<int>(rows.size()); }
  bool empty() const { return rows.empty(); }
  void clear() {
    rows.clear();
    positions.clear();
  }
  void push_back(int64_t position, const EventRecord& record) {
    rows.push_back(record);
    positions.push_back(position);
  }
  void erase(int row) {
    rows.erase(rows.begin() + row);
    positions.erase(positions.begin() + row);
  }
  // -1 when empty.
  int64_t last_position() const { return positions.empty() ? -1 : positions.back(); }
  // Puts the first `count` rows in day order; rows of one day keep their
  // order, so rows already in day order stay as they are.
  void SortByDay(int count);
};

struct SowEventLists {
  EventRowList main;
  EventRowList supplementary;
  EventRowList medicine;
  EventRowList work;

  // The list a kind belongs to: 6, 7, 8 their own, anything else the main
  // list.
  EventRowList& ForKind(int kind) {
    switch (kind) {
      case kEventSupplementary: return supplementary;
      case kEventMedicine: return medicine;
      case kEventWorkItem: return work;
      default: return main;
    }
  }
  const EventRowList& ForKind(int kind) const { return const_cast<SowEventLists*>(this)->ForKind(kind); }
  void clear() {
    main.clear();
    supplementary.clear();
    medicine.clear();
    work.clear();
  }
  bool all_empty() const { return main.empty() && supplementary.empty() && medicine.empty() && work.empty(); }
  // The position of the latest record in any list: each list's last row is
  // its latest; -1 when all are empty.
  int64_t LastPosition() const;
};

}  // namespace veltrano::trugo
