/*
 * Wraps ODBC handles in two owning classes and turns driver diagnostics into Status errors.
 * Connection::Connect allocates the environment and connection handles, connects and learns the
 * identifier quote; Prepare then hands out Statement objects that each own one statement handle. A
 * statement is bound, executed, then read through RowCount or through Fetch and the column
 * readers, and its cursor is closed before it runs again. Every failure passes Failure the handle
 * whose diagnostic records describe the error.
 */
#include "farrowimport/odbc.h"

#include <array>
#include <vector>

namespace veltrano::brovik::odbc {
namespace {

// SQL_SUCCESS_WITH_INFO counts as success: it carries only warnings, such as the truncation that
// Text reads on from.
bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

}  // namespace

// Reads diagnostic records 1, 2, … until SQLGetDiagRec stops succeeding, so two records give
// "what: [S1] text1; [S2] text2", and a null handle gives just `what`. The state buffer holds the
// five-character SQLSTATE and its terminator; longer message texts are cut at 1023 characters.
Status Failure(std::string_view what, SQLSMALLINT handle_type, SQLHANDLE handle) {
  std::string message(what);
  for (SQLSMALLINT record = 1; handle != SQL_NULL_HANDLE; ++record) {
    std::array<SQLCHAR, 6> state{};
    std::array<SQLCHAR, 1024> text{};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetDiagRec(handle_type, handle, record, state.data(), &native, text.data(),
                                 static_cast<SQLSMALLINT>(text.size()), &length))) {
      break;
    }
    message += record == 1 ? ": " : "; ";
    message += "[" + std::string(reinterpret_cast<const char*>(state.data())) + "] " +
               std::string(reinterpret_cast<const char*>(text.data()));
  }
  return Status::IoError(message);
}

Result<std::unique_ptr<Connection>> Connection::Connect(const std::string& connection_string) {
  SQLHENV environment = SQL_NULL_HENV;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment))) {
    return Status::Unavailable("ODBC is not available");
  }
  // The ODBC 3 version must be set on the environment before a connection handle can be allocated
  // from it.
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC handle = SQL_NULL_HDBC;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment, &handle))) {
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return Status::Unavailable("ODBC connection handle not available");
  }
  // Owned from here on, so every later return frees both handles through the destructor.
  std::unique_ptr<Connection> connection(new Connection(environment, handle));
  // The driver call takes a non-const SQLCHAR buffer, so the string is copied into one with a
  // terminator.
  std::vector<SQLCHAR> text(connection_string.begin(), connection_string.end());
  text.push_back(0);
  const SQLRETURN rc = SQLDriverConnect(handle, nullptr, text.data(), SQL_NTS, nullptr, 0, nullptr,
                                        SQL_DRIVER_NOPROMPT);
  if (!Succeeded(rc)) return Failure("cannot connect to the database", SQL_HANDLE_DBC, handle);
  std::array<SQLCHAR, 8> quote{};
  SQLSMALLINT length = 0;
  // A driver that does not quote identifiers reports a single space; the default double quote is
  // then kept.
  if (Succeeded(SQLGetInfo(handle, SQL_IDENTIFIER_QUOTE_CHAR, quote.data(), quote.size(), &length)) &&
      quote[0] != ' ') {
    connection->quote_ = reinterpret_cast<const char*>(quote.data());
  }
  return connection;
}

Connection::~Connection() {
  // A disconnect with a transaction open (even one that only read) is
  // refused, and the connection would stay, holding its lock on the file.
  SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
  // Disconnect comes before the connection handle is freed, and the environment goes last, after
  // every connection handle made from it.
  SQLDisconnect(connection_);
  SQLFreeHandle(SQL_HANDLE_DBC, connection_);
  SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

Result<std::unique_ptr<Statement>> Connection::Prepare(const std::string& sql) {
  SQLHSTMT handle = SQL_NULL_HSTMT;
  if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &handle))) {
    // No statement handle exists, so the diagnostics come from the connection.
    return Failure("cannot make a statement", SQL_HANDLE_DBC, connection_);
  }
  // Owned before SQLPrepare so a failed prepare still frees the handle.
  auto statement = std::make_unique<Statement>(handle);
  std::vector<SQLCHAR> text(sql.begin(), sql.end());
  text.push_back(0);
  if (!Succeeded(SQLPrepare(handle, text.data(), SQL_NTS))) return Failure(sql, SQL_HANDLE_STMT, handle);
  return statement;
}

Status Connection::SetManualCommit() {
  if (!Succeeded(SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                   0))) {
    return Failure("cannot switch to manual commit", SQL_HANDLE_DBC, connection_);
  }
  return Status::Ok();
}

Status Connection::Commit() {
  if (!Succeeded(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT))) {
    return Failure("cannot commit", SQL_HANDLE_DBC, connection_);
  }
  return Status::Ok();
}

void Connection::Rollback() { SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK); }

Statement::~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, handle_); }

void Statement::LimitRows(SQLULEN rows) {
  SQLSetStmtAttr(handle_, SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(rows), 0);
}

Status Statement::BindInteger(SQLUSMALLINT number, const int64_t* value) {
  // Deferred binding: the driver keeps the pointer, so `*value` must stay valid up to the last
  // Execute that uses it.
  if (!Succeeded(SQLBindParameter(handle_, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                                  const_cast<int64_t*>(value), 0, nullptr))) {
    return Failure("cannot bind a parameter", SQL_HANDLE_STMT, handle_);
  }
  return Status::Ok();
}

Status Statement::Execute() {
  const SQLRETURN rc = SQLExecute(handle_);
  // SQL_NO_DATA is what an UPDATE or DELETE that touched no row returns; it is no error, and
  // RowCount then gives 0.
  if (!Succeeded(rc) && rc != SQL_NO_DATA) return Failure("the statement failed", SQL_HANDLE_STMT, handle_);
  return Status::Ok();
}

Result<int64_t> Statement::RowCount() {
  SQLLEN count = 0;
  if (!Succeeded(SQLRowCount(handle_, &count))) return Failure("no row count", SQL_HANDLE_STMT, handle_);
  return static_cast<int64_t>(count);
}

Result<bool> Statement::Fetch() {
  const SQLRETURN rc = SQLFetch(handle_);
  if (rc == SQL_NO_DATA) return false;
  if (!Succeeded(rc)) return Failure("cannot read the next row", SQL_HANDLE_STMT, handle_);
  return true;
}

Result<std::optional<std::string>> Statement::Text(SQLUSMALLINT number) {
  std::string text;
  std::array<char, 1024> chunk;
  while (true) {
    SQLLEN indicator = 0;
    // Reads the value in pieces of up to 1023 characters: while more remains the call returns
    // SQL_SUCCESS_WITH_INFO and the indicator gives the bytes still left, or SQL_NO_TOTAL. A
    // 2500-character value reads 1023, 1023, then 454 with SQL_SUCCESS.
    const SQLRETURN rc = SQLGetData(handle_, number, SQL_C_CHAR, chunk.data(), chunk.size(), &indicator);
    if (rc == SQL_NO_DATA) break;
    if (!Succeeded(rc)) return Failure("cannot read a column", SQL_HANDLE_STMT, handle_);
    if (indicator == SQL_NULL_DATA) return std::optional<std::string>();
    // A part that did not fit fills the chunk but for its terminator.
    const size_t got = indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(chunk.size())
                           ? chunk.size() - 1
                           : static_cast<size_t>(indicator);
    text.append(chunk.data(), got);
    // The last piece; an empty non-NULL value also ends here and gives "" rather than nullopt.
    if (rc == SQL_SUCCESS) break;
  }
  return std::optional<std::string>(std::move(text));
}

Result<int64_t> Statement::Integer(SQLUSMALLINT number) {
  int64_t value = 0;
  SQLLEN indicator = 0;
  // The whole value fits the 8-byte buffer; a NULL is refused rather than read as 0.
  if (!Succeeded(SQLGetData(handle_, number, SQL_C_SBIGINT, &value, sizeof value, &indicator))) {
    return Failure("cannot read a number", SQL_HANDLE_STMT, handle_);
  }
  if (indicator == SQL_NULL_DATA) return Status::InvalidArgument("a row has no identity");
  return value;
}

// Only the result set is dropped; the prepared statement and its bound parameters stay for the
// next Execute.
void Statement::CloseCursor() { SQLFreeStmt(handle_, SQL_CLOSE); }

}  // namespace veltrano::brovik::odbc
