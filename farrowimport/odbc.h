// A thin layer over unixODBC: owned handles and the driver's diagnostics as
// Status messages. Stands in for the database components of the desktop
// class library (connection and table).
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/status.h"

namespace veltrano::brovik::odbc {

// "<what>: [SQLSTATE] message" from the handle's diagnostic records.
Status Failure(std::string_view what, SQLSMALLINT handle_type, SQLHANDLE handle);

class Statement;

class Connection {
 public:
  // Connects without any prompt.
  static Result<std::unique_ptr<Connection>> Connect(const std::string& connection_string);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // `name` in the driver's identifier quotes (so "Delete", a keyword, can
  // name a column). REQUIRES: name holds no quote character.
  std::string Quoted(std::string_view name) const { return quote_ + std::string(name) + quote_; }

  Result<std::unique_ptr<Statement>> Prepare(const std::string& sql);

  // Manual commit: changes wait for Commit (or are dropped by Rollback).
  Status SetManualCommit();
  Status Commit();
  void Rollback();

 private:
  Connection(SQLHENV environment, SQLHDBC connection) : environment_(environment), connection_(connection) {}

  SQLHENV environment_;
  SQLHDBC connection_;
  std::string quote_ = "\"";
};

// A prepared statement whose parameters are bound as 64-bit integers.
class Statement {
 public:
  explicit Statement(SQLHSTMT handle) : handle_(handle) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Asks the driver for at most `rows` rows of a result; a driver that does
  // not know the request returns more, which the caller need not read.
  void LimitRows(SQLULEN rows);
  // Binds parameter `number` (from 1) to `*value`, read at each Execute.
  Status BindInteger(SQLUSMALLINT number, const int64_t* value);
  Status Execute();
  // The rows an UPDATE changed.
  Result<int64_t> RowCount();
  // Moves to the next row; false at the end.
  Result<bool> Fetch();
  // Column `number` (from 1) of the current row as text, nullopt for NULL.
  Result<std::optional<std::string>> Text(SQLUSMALLINT number);
  Result<int64_t> Integer(SQLUSMALLINT number);
  // Ends the current result so the statement can run again.
  void CloseCursor();

 private:
  SQLHSTMT handle_;
};

}  // namespace veltrano::brovik::odbc
