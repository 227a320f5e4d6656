#include "db/embedded/session_authorizer.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "db/embedded/dialect.h"

namespace rs::db::embedded {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
           return up(x) == up(y);
         });
}

// The functions the dialect emits. SQLite hands the name as written in the
// statement, so the comparison ignores case.
constexpr std::string_view kFunctions[] = {
    // SQLite's own
    "COUNT", "SUM", "AVG", "MIN", "MAX", "COALESCE", "NULLIF", "ABS",
    // the server's (server_functions.h, column_rules.h)
    "RS_SYSDATE", "RS_USER", "VORNA__PKG_VORNA__GET_EMPRESA", "VORNA_PCP__PKG_PARAMETROS__REFORMATA_COD_RASTREABILIDADE",
    "RS_CONCAT", "RS_CHR", "RS_ADD", "RS_SUB", "RS_MUL", "RS_DIV", "RS_LIKE", "RS_TO_CHAR", "RS_TO_CHAR_DATE", "RS_TO_DATE", "RS_AS_DATE", "RS_TO_NUMBER",
    "RS_ROWID", "RS_ROUND", "RS_TRUNC", "RS_TRUNC_DATE", "RS_ADD_MONTHS", "RS_LAST_DAY", "RS_MOD", "RS_SIGN",
    "RS_UPPER", "RS_LOWER", "RS_REPLACE", "RS_SUBSTR", "RS_LENGTH", "RS_TRIM", "RS_LTRIM", "RS_RTRIM", "RS_LPAD",
    "RS_RPAD", "RS_INSTR", "RS_FIT_TEXT", "RS_FIT_CHAR", "RS_FIT_NUMBER", "RS_SUM", "RS_AVG"};

// An ERP schema's object in the main database: <SCHEMA>__<OBJECT>.
bool isErpObject(std::string_view name) {
  const size_t split = name.find("__");
  if (split == std::string_view::npos || split + 2 >= name.size()) return false;
  std::string schema(name.substr(0, split));
  for (char& c : schema)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return isKnownSchema(schema) && !isServerTable(name);
}

enum class Access { Read, Write };

// The session's own objects in its temp schema, and what it may do there.
bool sessionObjectAllows(std::string_view name, Access access) {
  if (sameIgnoringCase(name, "VORNA__CLAUSULA_IN")) return true;
  if (access == Access::Write) return false;
  return sameIgnoringCase(name, "DUAL") || sameIgnoringCase(name, "RS_SESSION_AUDIT") ||
         sameIgnoringCase(name, kPermittedCompaniesTable);
}

bool tableAllowed(const char* table, const char* database, Access access) {
  if (!table) return false;
  const std::string_view db = database ? database : "";
  // A read of a table none of whose columns is used comes without a
  // database name; the names of both schemas are then considered.
  if (db != "temp" && (db == "main" || db.empty()) && isErpObject(table) &&
      !(access == Access::Write && sameIgnoringCase(table, kPermittedCompaniesTable)))
    return true;
  if ((db == "temp" || db.empty()) && sessionObjectAllows(table, access)) return true;
  return false;
}

}  // namespace

bool isSessionFunction(std::string_view name) {
  return std::any_of(std::begin(kFunctions), std::end(kFunctions), [&](std::string_view f) { return sameIgnoringCase(f, name); });
}

SessionAuthorizer::Refusal SessionAuthorizer::decide(int action, const char* a, const char* b, const char* database,
                                                     const char*) {
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
      return Refusal::None;
    case SQLITE_READ:
      // Also inside views and WITH queries: SQLite names either as the
      // "view", so a WITH query named like a view would pass a check on it.
      return tableAllowed(a, database, Access::Read) ? Refusal::None : Refusal::Table;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      if (tableAllowed(a, database, Access::Write)) return Refusal::None;
      // DDL asks first to write the schema table, and stops at a refusal.
      return a && std::string_view(a).size() >= 7 && sameIgnoringCase(std::string_view(a).substr(0, 7), "sqlite_")
                 ? Refusal::Operation
                 : Refusal::Table;
    case SQLITE_FUNCTION:
      return b && isSessionFunction(b) ? Refusal::None : Refusal::Function;
    default:
      return Refusal::Operation;
  }
}

int SessionAuthorizer::callback(void* self, int action, const char* a, const char* b, const char* database,
                                const char* view) {
  auto* authorizer = static_cast<SessionAuthorizer*>(self);
  if (authorizer->serverAccess_) return SQLITE_OK;
  const Refusal refusal = decide(action, a, b, database, view);
  if (refusal == Refusal::None) return SQLITE_OK;
  // The weightiest refusal tells what the statement asked for: a CREATE
  // TABLE is an operation, although its write to the schema table is
  // refused first.
  if (refusal > authorizer->lastRefusal_) authorizer->lastRefusal_ = refusal;
  return SQLITE_DENY;
}

void SessionAuthorizer::install(sqlite3* db) { sqlite3_set_authorizer(db, &SessionAuthorizer::callback, this); }

}  // namespace rs::db::embedded
