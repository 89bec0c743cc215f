// The gilts of "Polte.dat" and their events in "PHaen.dat". The handheld
// never adds or removes a gilt: it reads a whole record, changes the named
// fields and flags, and writes the whole record back in place. A gilt is
// known by its index (0-based position), which is also its animal number in
// the side files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/event_file.h"
#include "handheld/registers/gilts/gilt_record.h"
#include "platform/base/status.h"

namespace veltrano::trugo {

// The running number ("Lbnr") of an animal id: the decimal value of its
// last 7 characters divided by 100, i.e. the five characters before the last
// two; -1 for an id shorter than 7 characters.
int32_t GiltLbnr(std::string_view dyr_id);

// A typed transponder for readers that deliver numbers: the decimal value,
// or -(a * 10000 + b) for "a-b" (a < 200000, b < 10000). nullopt for 0,
// parts out of range, or a value beyond 32 bits.
std::optional<int32_t> GiltTransponderFromText(std::string_view text);

class GiltFile {
 public:
  // REQUIRES: `set` outlives this object.
  explicit GiltFile(DataFileSet& set) : set_(set), events_(set, DataFileId::kPHaen) {}

  bool is_open() const { return set_.is_open(DataFileId::kPolte); }
  // GiltCount; 0 without gilt files.
  int32_t count() const;
  bool valid(int index) const { return index >= 0 && index < count(); }

  // Gilt `index`; an index outside the file fails.
  Result<GiltRecord> Read(int index) const;
  Status Write(int index, const GiltRecord& record);

  using GiltVisitor = std::function<bool(int index, const GiltRecord& record)>;
  // Every gilt in file order until the visitor returns false.
  Status ForEach(const GiltVisitor& visit) const;

  // The search the gilt screens share: a text of 6 or more characters is an
  // animal id (exact match, first in file order); a shorter one a running
  // number, of whose gilts the latest born wins (on equal birth days the
  // first). -1 when none is found or the text is empty.
  Result<int> FindByIdText(std::string_view text) const;

  // Whether the reader delivers text tags (reader types 6 and 8), which the
  // gilts carry at +67; other readers give numbers, carried at +28.
  bool reads_text_tags() const;
  // The first gilt in file order that carries the tag (`text` for text
  // tags, else `number`); -1 for none. A tag of 0 or an empty text matches
  // no gilt, not the gilts that have none.
  Result<int> FindByTag(int32_t number, std::string_view text) const;

  // --- Gilt events ("PHaen.dat") ------------------------------------------
  bool has_events() const { return events_.is_open(); }
  // A new event of `kind` dated `day` (0: today); medicine takes the person
  // last typed. Returns its position.
  Result<int64_t> AppendEvent(int index, int kind, int16_t day);
  // Appends an event the caller has filled (animal, kind, day and the rest).
  Result<int64_t> AppendEventRecord(const EventRecord& record) { return events_.Append(record); }
  // Where the next appended event goes.
  int64_t next_event_position() const { return events_.record_count(); }
  Status MarkEventChanged(int64_t position, EventRecord& record) { return events_.Rewrite(position, record); }
  Status DeleteEvent(int64_t position, EventRecord& record) { return events_.Delete(position, record); }
  Status ForEachEvent(int index, const EventFile::Visitor& visit) const;

 private:
  DataFileSet& set_;
  EventFile events_;
};

}  // namespace veltrano::trugo
