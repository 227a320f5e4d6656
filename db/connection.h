#pragma once
// A database connection with named parameters, as the module's data module
// keeps it. It opens itself when a statement needs it, runs an after-connect
// handler on every connect, and commits every statement on its own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "db/driver.h"

namespace rs::db {

class Connection {
 public:
  explicit Connection(std::string connectionName = {});
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& connectionName() const { return name_; }

  // Setting the database, user name or password of an open connection
  // closes it first.
  void setDatabase(std::string v);
  void setUserName(std::string v);
  void setPassword(std::string v);
  const std::string& database() const { return params_.database; }
  const std::string& userName() const { return params_.userName; }

  // Free-form parameters by name (letter case ignored); an empty value
  // removes the parameter.
  void setParam(const std::string& name, const std::string& value);
  std::string param(const std::string& name) const;  // empty when absent
  bool hasParam(const std::string& name) const;

  // Opens the session and runs afterConnect. A failed connect leaves the
  // connection closed; a failing afterConnect leaves it open and rethrows.
  void open();
  // Closes the session; a session the server has killed closes too.
  void close();
  bool connected() const;

  // Asks the statement this connection's session is running to stop; when
  // none is running, the next statement the session starts stops instead.
  // The statement then fails with DatabaseError code "ORA-01013", text
  // "user requested cancel of current operation", and the session stays
  // usable. Safe to call from any thread while another thread runs
  // statements on this connection; does nothing when there is no session.
  void cancel();
  // Forgets a cancel request that no statement has met yet.
  void clearCancel();

  // Runs after every connect, with this connection.
  std::function<void(Connection&)> afterConnect;

  // The open session; opens the connection first when it is closed.
  DriverSession& session();

  // Statements sent through this connection since it was created, across
  // reconnects (any thread may ask).
  uint64_t statementsSent() const;

 private:
  std::string name_;
  ConnectParams params_;
  std::map<std::string, std::string> extra_;  // upper-case name -> value
  // Guards session_ against cancel() from another thread while open() or
  // close() replaces it; statements run on the session without it.
  mutable std::mutex sessionMutex_;
  std::unique_ptr<DriverSession> session_;
  uint64_t sentBeforeCurrentSession_ = 0;
};

}  // namespace rs::db
