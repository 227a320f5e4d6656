#include "db/embedded/dialect.h"

#include <algorithm>
#include <array>

#include "db/embedded/session_state.h"
#include "db/embedded/sql_parser.h"
#include "db/embedded/sqlite_emitter.h"

namespace rs::db::embedded {

namespace {

constexpr std::array<std::string_view, 6> kSchemas = {"VORNA",     "VORNA_PCP", "VORNA_PEC",
                                                      "VORNA_VEN", "VORNA_FIS", "VORNA_MAT"};
// Packages whose functions statements call; a three-part name through one of
// them is a function, through anything else schema.table.column.
constexpr std::array<std::string_view, 2> kPackages = {"PKG_VORNA", "PKG_PARAMETROS"};

// VORNA.EMPRESAS_PERMITIDAS, the view over the permissions, stays readable.
constexpr std::array<std::string_view, 5> kServerTables = {"RS_SYS_INFO", "RS_SYS_USERS", "RS_SYS_ROLES",
                                                           "RS_SYS_SETTINGS", "VORNA__EMPRESAS_USUARIOS"};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
           return up(x) == up(y);
         });
}

}  // namespace

bool isServerTable(std::string_view flatName) {
  // SQLite finds a table whatever the case of its name, so this does too;
  // and whatever the server adds under RS_SYS_ is as private.
  if (flatName.size() >= 7 && sameIgnoringCase(flatName.substr(0, 7), "RS_SYS_")) return true;
  return std::any_of(kServerTables.begin(), kServerTables.end(),
                     [&](std::string_view t) { return sameIgnoringCase(t, flatName); });
}

bool isKnownSchema(std::string_view upperName) {
  return std::find(kSchemas.begin(), kSchemas.end(), upperName) != kSchemas.end();
}

bool isKnownPackage(std::string_view upperName) {
  return std::find(kPackages.begin(), kPackages.end(), upperName) != kPackages.end();
}

std::string flatName(std::string_view schema, std::string_view object) {
  std::string out(schema);
  out += "__";
  out += object;
  return out;
}

StatementKind classify(const std::vector<Token>& s) {
  if (s.empty()) return StatementKind::Other;
  const Token& first = s.front();
  if (first.isWord("SELECT") || first.isWord("WITH") || first.isOp("(")) return StatementKind::Query;
  if (first.isWord("INSERT") || first.isWord("UPDATE") || first.isWord("DELETE")) return StatementKind::Dml;
  if (first.isWord("SET") && s.size() > 1 && s[1].isWord("ROLE")) return StatementKind::SetRole;
  if (first.isWord("BEGIN") || first.isWord("DECLARE")) return StatementKind::PlsqlBlock;
  return StatementKind::Other;
}

Translation translate(std::string_view sql, const SessionState& state, SchemaInfo* schema) {
  const std::vector<Token> significant = significantTokens(tokenize(sql));
  const ast::Statement statement = parseStatement(sql, significant);
  Translation out;
  out.sql = emitSqlite(sql, significant, statement, state, schema, &out.dateColumns);
  for (const Token& t : significant)
    if (t.is(TokenKind::BindVariable) &&
        std::find(out.bindNames.begin(), out.bindNames.end(), t.value) == out.bindNames.end())
      out.bindNames.push_back(t.value);
  return out;
}

}  // namespace rs::db::embedded
