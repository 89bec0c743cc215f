// The farrowing-registration database: the rows of table "dat" not yet
// imported (column "Delete" false), read in order of their identity column
// "ID" a batch at a time, and the mark that a row has been imported. The
// statements are fixed; the only values in them are bound parameters.
//
// Only a row whose ID is a whole number is read: an ID of 3.5 or of a text
// would be read as another number, found again by the next batch and marked
// through another row. Such rows are listed by their rowid instead.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "farrowimport/farrowing_row.h"
#include "farrowimport/odbc.h"
#include "platform/base/status.h"

namespace veltrano::brovik {

class FarrowingDatabase {
 public:
  static Result<std::unique_ptr<FarrowingDatabase>> Connect(const std::string& connection_string);

  // Prepares the reading and marking statements and switches to manual
  // commit; fails when the table or one of its columns is missing.
  Status OpenTable();

  // Up to `limit` rows not yet imported whose identity is a whole number
  // from `from` up, in order of identity. REQUIRES: OpenTable succeeded.
  Result<std::vector<FarrowingRow>> RowsFrom(int64_t from, size_t limit);

  // The rows not yet imported whose ID is not a whole number (or NULL).
  struct RowWithoutWholeId {
    int64_t rowid = 0;
    std::string id;  // as text; "NULL" for none
  };
  Result<std::vector<RowWithoutWholeId>> RowsWithoutWholeId();

  // Sets "Delete" of the row if it is not yet set and returns the number of
  // rows that changed: 0 when the row is gone or was marked meanwhile (by
  // another run), so a caller that sees other than 1 rolls the marks back. The marks reach
  // the database with CommitMarks (which rolls them back when it fails).
  Result<int64_t> MarkImported(int64_t id);
  Status CommitMarks();
  void RollbackMarks() { connection_->Rollback(); }

 private:
  explicit FarrowingDatabase(std::unique_ptr<odbc::Connection> connection) : connection_(std::move(connection)) {}

  std::unique_ptr<odbc::Connection> connection_;
  std::unique_ptr<odbc::Statement> select_;
  std::unique_ptr<odbc::Statement> mark_;
  std::unique_ptr<odbc::Statement> without_whole_id_;
  int64_t from_ = 0;     // parameter of select_
  int64_t mark_id_ = 0;  // parameter of mark_
};

}  // namespace veltrano::brovik
