// The event files "Haen.dat" (sows) and "PHaen.dat" (gilts): the desktop's
// records first, sorted by animal, then the records appended on the handheld
// in the order they were made. Appends, rewrites in place, deletes, and the
// read of one animal's events that the cards share.
#pragma once

#include <cstdint>
#include <functional>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/event_record.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

class EventFile {
 public:
  // REQUIRES: `id` names an event file (kHaen or kPHaen) and `set` outlives
  // this object.
  EventFile(DataFileSet& set, DataFileId id) : set_(set), id_(id) {}

  bool is_open() const { return set_.is_open(id_); }
  // Header counts, never negative.
  int64_t base_count() const;
  int64_t added_count() const;
  int64_t record_count() const { return base_count() + added_count(); }

  // Writes `record` behind the last record and raises addedCount; returns
  // its position. On failure the count stays, so nothing half-written is
  // counted.
  Result<int64_t> Append(const EventRecord& record);

  // Writes `record` with EventChanged at `position`; on success `record`
  // carries the flag. A position outside the file fails with
  // "Ret pos: <position>, <base>, <added>" and writes nothing.
  Status Rewrite(int64_t position, EventRecord& record);

  // Marks `record` EventDeleted: the file's last record is dropped by
  // lowering addedCount (its bytes stay behind the counted records for the
  // next append to overwrite); any other record is rewritten with the flag.
  // A position outside the file fails with "Slet pos: <position>, <base>,
  // <added>". On failure `record` and the file are unchanged.
  Status Delete(int64_t position, EventRecord& record);

  using Visitor = std::function<void(int64_t position, const EventRecord& record)>;
  // Every record of `animal` whatever its kind: the desktop's, found by a
  // binary search on the animal (or through the index of a desktop part that
  // is not sorted), then the handheld's, in file order.
  Status ForEachOfAnimal(int16_t animal, const Visitor& visit) const;

 private:
  Result<int16_t> AnimalAt(int64_t position) const;
  Status VisitRun(int64_t first, int64_t end, int16_t animal, bool stop_at_other, const Visitor& visit) const;
  Status VisitIndexed(int16_t animal, const Visitor& visit) const;

  DataFileSet& set_;
  DataFileId id_;
};

}  // namespace veltrano::trugo
