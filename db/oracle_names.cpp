#include "db/oracle_names.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace rs::db {

namespace {

// The SQL Language Reference's list of reserved words, sorted.
constexpr std::string_view kReservedWords[] = {
    "ACCESS",    "ADD",        "ALL",       "ALTER",     "AND",       "ANY",       "AS",         "ASC",
    "AUDIT",     "BETWEEN",    "BY",        "CHAR",      "CHECK",     "CLUSTER",   "COLUMN",     "COMMENT",
    "COMPRESS",  "CONNECT",    "CREATE",    "CURRENT",   "DATE",      "DECIMAL",   "DEFAULT",    "DELETE",
    "DESC",      "DISTINCT",   "DROP",      "ELSE",      "EXCLUSIVE", "EXISTS",    "FILE",       "FLOAT",
    "FOR",       "FROM",       "GRANT",     "GROUP",     "HAVING",    "IDENTIFIED", "IMMEDIATE", "IN",
    "INCREMENT", "INDEX",      "INITIAL",   "INSERT",    "INTEGER",   "INTERSECT", "INTO",       "IS",
    "LEVEL",     "LIKE",       "LOCK",      "LONG",      "MAXEXTENTS", "MINUS",    "MLSLABEL",   "MODE",
    "MODIFY",    "NOAUDIT",    "NOCOMPRESS", "NOT",      "NOWAIT",    "NULL",      "NUMBER",     "OF",
    "OFFLINE",   "ON",         "ONLINE",    "OPTION",    "OR",        "ORDER",     "PCTFREE",    "PRIOR",
    "PRIVILEGES", "PUBLIC",    "RAW",       "RENAME",    "RESOURCE",  "REVOKE",    "ROW",        "ROWID",
    "ROWNUM",    "ROWS",       "SELECT",    "SESSION",   "SET",       "SHARE",     "SIZE",       "SMALLINT",
    "START",     "SUCCESSFUL", "SYNONYM",   "SYSDATE",   "TABLE",     "THEN",      "TO",         "TRIGGER",
    "UID",       "UNION",      "UNIQUE",    "UPDATE",    "USER",      "VALIDATE",  "VALUES",     "VARCHAR",
    "VARCHAR2",  "VIEW",       "WHENEVER",  "WHERE",     "WITH"};

constexpr size_t kMaxPasswordLength = 30;

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isReservedWord(std::string_view upperWord) {
  static_assert(std::is_sorted(std::begin(kReservedWords), std::end(kReservedWords)));
  return std::binary_search(std::begin(kReservedWords), std::end(kReservedWords), upperWord);
}

bool isValidRolePassword(std::string_view password) {
  if (password.empty() || password.size() > kMaxPasswordLength || !isCapital(password.front())) return false;
  return std::all_of(password.begin(), password.end(), [](char c) { return isCapital(c) || isDigit(c); }) &&
         !isReservedWord(password);
}

}  // namespace rs::db
