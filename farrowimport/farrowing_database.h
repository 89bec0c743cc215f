// The farrowing-registration database: the rows of table "dat" not yet
// imported (column "Delete" false), read in order of their identity column
// "ID" a batch at a time, and the mark that a row has been imported. The
// statements are fixed; the only values in them are bound parameters.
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

  // Up to `limit` rows not yet imported whose identity is above `after`, in
  // order of identity. REQUIRES: OpenTable succeeded.
  Result<std::vector<FarrowingRow>> RowsAfter(int64_t after, size_t limit);

  // Sets "Delete" of the row; fails unless exactly that row changed. The
  // marks reach the database with CommitMarks.
  Status MarkImported(int64_t id);
  Status CommitMarks();

 private:
  explicit FarrowingDatabase(std::unique_ptr<odbc::Connection> connection) : connection_(std::move(connection)) {}

  std::unique_ptr<odbc::Connection> connection_;
  std::unique_ptr<odbc::Statement> select_;
  std::unique_ptr<odbc::Statement> mark_;
  int64_t after_ = 0;    // parameter of select_
  int64_t mark_id_ = 0;  // parameter of mark_
};

}  // namespace veltrano::brovik
