#pragma once
// An error reported by the database server or the driver. `code` is the
// server's error code ("ORA-01017") where there is one; the message is the
// server's text, prefixed with that code as Oracle prints it.
#include <string>

#include "base/errors.h"

namespace rs::db {

class DatabaseError : public rs::Error {
 public:
  DatabaseError(std::string code, const std::string& text)
      : rs::Error(code.empty() ? text : code + ": " + text), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

}  // namespace rs::db
