#pragma once
// The interface between the data-access layer and a database driver. A
// DriverSession is one open server session; Connection owns it. Drivers
// receive statement texts exactly as the module wrote them, with named bind
// variables (":name", matched without regard to letter case).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/row_set.h"
#include "db/value.h"

namespace rs::db {

// Bind values by name; names are kept in upper case.
using Binds = std::vector<std::pair<std::string, Value>>;

struct ConnectParams {
  std::string database;  // "embedded:<file>" or an Oracle connect identifier
  std::string userName;
  std::string password;
};

class DriverSession {
 public:
  virtual ~DriverSession() = default;
  // Runs a statement or an anonymous block; commits on its own.
  virtual void execute(const std::string& sql, const Binds& binds) = 0;
  // Runs a query and fetches every row.
  virtual RowSet query(const std::string& sql, const Binds& binds) = 0;
  // Runs one statement bound once with many rows (one array of values per
  // bind name, all of equal length); all rows or none, one commit. A driver
  // may send the rows in several executes (Oracle: at most 32,767 rows per
  // execute), each counted in statementsSent().
  virtual void executeArray(const std::string& sql, const std::vector<std::string>& names,
                            const std::vector<std::vector<Value>>& columns) = 0;
  // Statements sent to the server so far (each execute, query or execute
  // of an array's rows counts one); any thread may ask.
  virtual uint64_t statementsSent() const = 0;

  // Asks the statement the session is running to stop; when none is
  // running, the next statement the session starts stops instead. The
  // statement fails with ORA-01013 and the session stays usable. Callable
  // from any thread while another thread runs the session's statements.
  virtual void cancel() = 0;
  // Forgets a cancel request that no statement has met yet (any thread).
  virtual void clearCancel() = 0;
};

// Opens a session with the driver that the database name selects:
// "embedded:<file>" the embedded database, anything else Oracle.
std::unique_ptr<DriverSession> openDriverSession(const ConnectParams& params);

}  // namespace rs::db
