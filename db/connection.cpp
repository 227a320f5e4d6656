#include "db/connection.h"

#include "base/text_encoding.h"
#include "db/database_error.h"

namespace rs::db {

Connection::Connection(std::string connectionName) : name_(std::move(connectionName)) {}

Connection::~Connection() = default;

void Connection::setDatabase(std::string v) {
  close();
  params_.database = std::move(v);
}

void Connection::setUserName(std::string v) {
  close();
  params_.userName = std::move(v);
}

void Connection::setPassword(std::string v) {
  close();
  params_.password = std::move(v);
}

void Connection::setParam(const std::string& name, const std::string& value) {
  std::string key = asciiUpper(name);
  if (value.empty())
    extra_.erase(key);
  else
    extra_[key] = value;
}

std::string Connection::param(const std::string& name) const {
  auto it = extra_.find(asciiUpper(name));
  return it == extra_.end() ? std::string() : it->second;
}

bool Connection::hasParam(const std::string& name) const { return extra_.count(asciiUpper(name)) != 0; }

void Connection::open() {
  if (session_) return;
  if (params_.database.empty())
    throw DatabaseError("", "Cannot connect '" + name_ + "': no database is set (SERVER NAME is empty)");
  std::unique_ptr<DriverSession> opened = openDriverSession(params_);
  {
    std::lock_guard lock(sessionMutex_);
    session_ = std::move(opened);
  }
  if (afterConnect) afterConnect(*this);  // an error leaves the session open
}

void Connection::close() {
  std::unique_ptr<DriverSession> closing;
  {
    std::lock_guard lock(sessionMutex_);
    if (!session_) return;
    sentBeforeCurrentSession_ += session_->statementsSent();
    closing = std::move(session_);
  }
  // Ended outside the lock: a cancel() meanwhile finds no session.
  closing.reset();
}

bool Connection::connected() const {
  std::lock_guard lock(sessionMutex_);
  return session_ != nullptr;
}

void Connection::cancel() {
  std::lock_guard lock(sessionMutex_);
  if (session_) session_->cancel();
}

void Connection::clearCancel() {
  std::lock_guard lock(sessionMutex_);
  if (session_) session_->clearCancel();
}

DriverSession& Connection::session() {
  if (!session_) open();
  return *session_;
}

uint64_t Connection::statementsSent() const {
  std::lock_guard lock(sessionMutex_);
  return sentBeforeCurrentSession_ + (session_ ? session_->statementsSent() : 0);
}

}  // namespace rs::db
