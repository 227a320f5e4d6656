#pragma once
// The database error a call raises: its code ("(no code)" when the error
// has none, "(no error)" when the call succeeded) and its whole message.
#include <functional>
#include <string>

#include "db/database_error.h"

namespace rs::test {

struct Raised {
  std::string code = "(no error)";
  std::string message;
};

inline Raised raised(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const db::DatabaseError& e) {
    return {e.code().empty() ? "(no code)" : e.code(), e.what()};
  }
  return {};
}

}  // namespace rs::test
