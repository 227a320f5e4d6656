#pragma once
// A database connection with named parameters, as the module's data module
// keeps it. It opens itself when a statement needs it, runs an after-connect
// handler on every connect, and commits every statement on its own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
  void close();
  bool connected() const { return session_ != nullptr; }

  // Runs after every connect, with this connection.
  std::function<void(Connection&)> afterConnect;

  // The open session; opens the connection first when it is closed.
  DriverSession& session();

  // Statements sent through this connection since it was created, across
  // reconnects.
  uint64_t statementsSent() const;

 private:
  std::string name_;
  ConnectParams params_;
  std::map<std::string, std::string> extra_;  // upper-case name -> value
  std::unique_ptr<DriverSession> session_;
  uint64_t sentBeforeCurrentSession_ = 0;
};

}  // namespace rs::db
