/*
 * Prepares three statements over table dat once in OpenTable and reuses them: a batched select of
 * unimported rows whose ID is whole, an update that marks one row, and a listing of unimported
 * rows whose ID is not whole or is NULL. Parameters are bound by address to the members from_ and
 * mark_id_, so RowsFrom and MarkImported set those members and then execute. OpenTable must
 * succeed before any other method; it ends by switching to manual commit, so marks stay pending
 * until CommitMarks or RollbackMarks.
 */
#include "farrowimport/farrowing_database.h"

namespace veltrano::brovik {

// The constructor is private, so this is the only way to get an instance; a failed connection
// returns its status and no object.
Result<std::unique_ptr<FarrowingDatabase>> FarrowingDatabase::Connect(const std::string& connection_string) {
  auto connection = odbc::Connection::Connect(connection_string);
  if (!connection.ok()) return connection.status();
  return std::unique_ptr<FarrowingDatabase>(new FarrowingDatabase(std::move(connection).value()));
}

Status FarrowingDatabase::OpenTable() {
  const odbc::Connection& c = *connection_;
  std::string columns = c.Quoted(kIdColumn);
  for (const char* name : kColumnNames) columns += ", " + c.Quoted(name);
  const std::string id = c.Quoted(kIdColumn);
  // True only when the ID equals its own integer cast: 7 passes, while 3.5 casts to 3 and fails,
  // so such rows are left out of the batched select. A NULL ID makes the comparison NULL, not
  // true, so NULL IDs are left out as well.
  const std::string whole_id = id + " = CAST(" + id + " AS INTEGER)";
  const std::string not_imported = c.Quoted(kImportedColumn) + " = 0";
  const std::string select = "SELECT " + columns + " FROM " + c.Quoted(kTableName) + " WHERE " + not_imported +
                             " AND " + id + " >= ? AND " + whole_id + " ORDER BY " + id;
  auto prepared = connection_->Prepare(select);
  if (!prepared.ok()) return prepared.status();
  select_ = std::move(prepared).value();
  // The parameter is bound to the address of from_, not to its current value, so each Execute uses
  // whatever from_ holds at that moment.
  if (Status bound = select_->BindInteger(1, &from_); !bound.ok()) return bound;

  const std::string mark = "UPDATE " + c.Quoted(kTableName) + " SET " + c.Quoted(kImportedColumn) + " = 1 WHERE " +
                           c.Quoted(kIdColumn) + " = ? AND " + not_imported;
  prepared = connection_->Prepare(mark);
  if (!prepared.ok()) return prepared.status();
  mark_ = std::move(prepared).value();
  if (Status bound = mark_->BindInteger(1, &mark_id_); !bound.ok()) return bound;

  const std::string without_whole_id = "SELECT rowid, CAST(" + id + " AS TEXT) FROM " + c.Quoted(kTableName) +
                                       " WHERE " + not_imported + " AND (" + id + " IS NULL OR NOT (" + whole_id +
                                       ")) ORDER BY rowid";
  prepared = connection_->Prepare(without_whole_id);
  if (!prepared.ok()) return prepared.status();
  without_whole_id_ = std::move(prepared).value();
  // Manual commit is switched on only after all three statements are prepared, so a failure
  // earlier leaves the commit mode untouched.
  return connection_->SetManualCommit();
}

Status FarrowingDatabase::CommitMarks() {
  Status status = connection_->Commit();
  // A failed commit is rolled back here, so no marks stay pending after it.
  if (!status.ok()) connection_->Rollback();
  return status;
}

Result<std::vector<FarrowingRow>> FarrowingDatabase::RowsFrom(int64_t from, size_t limit) {
  from_ = from;
  // Without the limit the SQLite driver would gather every remaining row on
  // each call, making the import quadratic.
  select_->LimitRows(limit);
  std::vector<FarrowingRow> rows;
  Status status = select_->Execute();
  // The loop ends at the limit, at the end of the rows or at the first error; a row whose reading
  // failed is not added.
  while (status.ok() && rows.size() < limit) {
    const Result<bool> more = select_->Fetch();
    if (!more.ok()) {
      status = more.status();
      break;
    }
    if (!*more) break;
    FarrowingRow row;
    const Result<int64_t> id = select_->Integer(1);
    if (!id.ok()) {
      status = id.status();
      break;
    }
    row.id = *id;
    for (int column = 0; column < kColumnCount && status.ok(); ++column) {
      // Result column 1 is the ID, so value column k is result column k + 2; this relies on
      // kColumnNames being in the order of the SELECT list built in OpenTable.
      auto text = select_->Text(static_cast<SQLUSMALLINT>(column + 2));
      if (!text.ok()) {
        status = text.status();
      } else if (*text) {
        row.Set(static_cast<Column>(column), std::move(**text));
      } else {
        row.SetNull(static_cast<Column>(column));
      }
    }
    rows.push_back(std::move(row));
  }
  // The cursor is closed on every path, errors included, so the statement can be executed again on
  // the next call.
  select_->CloseCursor();
  if (!status.ok()) return status;
  return rows;
}

Result<std::vector<FarrowingDatabase::RowWithoutWholeId>> FarrowingDatabase::RowsWithoutWholeId() {
  std::vector<RowWithoutWholeId> rows;
  Status status = without_whole_id_->Execute();
  while (status.ok()) {
    const Result<bool> more = without_whole_id_->Fetch();
    if (!more.ok()) status = more.status();
    if (!status.ok() || !*more) break;
    RowWithoutWholeId row;
    const Result<int64_t> rowid = without_whole_id_->Integer(1);
    auto id = without_whole_id_->Text(2);
    if (!rowid.ok()) status = rowid.status();
    if (!id.ok()) status = id.status();
    if (!status.ok()) break;
    row.rowid = *rowid;
    // A NULL ID is given as the word NULL.
    row.id = id->value_or("NULL");
    rows.push_back(std::move(row));
  }
  without_whole_id_->CloseCursor();
  if (!status.ok()) return status;
  return rows;
}

Result<int64_t> FarrowingDatabase::MarkImported(int64_t id) {
  // Set before Execute because the parameter is bound by address.
  mark_id_ = id;
  if (Status status = mark_->Execute(); !status.ok()) return status;
  const Result<int64_t> changed = mark_->RowCount();
  // The count is read before the cursor closes. Marking the same ID twice in one transaction gives
  // 1 then 0, since the first update already set Delete.
  mark_->CloseCursor();
  return changed;
}

}  // namespace veltrano::brovik
