// The journal of the batch in flight, "brovik.journal" in the registration
// folder: written (and flushed) before a batch's records are committed and
// removed once its rows are marked, so a run that ends half-way through a
// batch (a crash, a full disk) leaves behind exactly what the next run needs
// to finish or forget it: how many records each registration file held
// before the batch and every record of every row of it (docs/journal.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "farrowimport/farrowing_row.h"
#include "platform/base/status.h"

namespace veltrano::brovik {

inline constexpr char kJournalFileName[] = "brovik.journal";

// A converted row and the records it writes.
struct BatchRow {
  int64_t id = 0;
  std::string sow;
  std::vector<PendingRecord> records;
};

struct BatchJournal {
  // The records of "ottla.reg" and "terminal.reg" before the batch.
  uint32_t ottla_before = 0;
  uint32_t terminal_before = 0;
  std::vector<BatchRow> rows;

  // The batch's records for `file`, in the order they are written.
  std::vector<RecordBytes> RecordsOf(RegFile file) const;
  uint32_t& BeforeOf(RegFile file) { return file == RegFile::kOttla ? ottla_before : terminal_before; }
};

std::string EncodeJournal(const BatchJournal& journal);
// Refuses a journal that is cut short, carries bytes after its end or is
// not one.
Result<BatchJournal> DecodeJournal(std::string_view bytes);

// Replaces the journal by `journal`, on disk when the call returns.
Status WriteJournal(const std::filesystem::path& file, const BatchJournal& journal);
// The journal, or nullopt when there is none.
Result<std::optional<BatchJournal>> ReadJournal(const std::filesystem::path& file);
// Removes the journal (the removal on disk when the call returns).
Status RemoveJournal(const std::filesystem::path& file);

}  // namespace veltrano::brovik
