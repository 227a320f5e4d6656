// The embedded server's statements that are not SQL queries: enabling the
// role and running anonymous PL/SQL blocks of procedure calls.
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "base/text_encoding.h"
#include "db/embedded/embedded_session.h"
#include "db/embedded/password_verifier.h"

namespace rs::db::embedded {

namespace {

[[noreturn]] void notDeclared(const std::string& sql, const Token& at, const std::string& name) {
  SourcePosition p = positionOf(sql, at.offset);
  throw DatabaseError("ORA-06550", "line " + std::to_string(p.line) + ", column " + std::to_string(p.column) +
                                       ":\nPLS-00201: identifier '" + name + "' must be declared");
}

// PL/SQL's parse error: the symbol found where the grammar wants one of `expected`.
[[noreturn]] void encountered(const std::string& sql, const Token& at, const std::string& expected) {
  SourcePosition p = positionOf(sql, at.offset);
  const std::string symbol = at.is(TokenKind::End) ? "end-of-file" : std::string(at.text.substr(0, 40));
  throw DatabaseError("ORA-06550", "line " + std::to_string(p.line) + ", column " + std::to_string(p.column) +
                                       ":\nPLS-00103: Encountered the symbol \"" + symbol +
                                       "\" when expecting one of the following:\n   " + expected);
}

}  // namespace

void EmbeddedSession::runSetRole(const std::string& sql, const std::vector<Token>& s) {
  // SET ROLE <role> IDENTIFIED BY <password>
  if (s.size() != 7 || !s[2].is(TokenKind::Identifier) || !s[3].isWord("IDENTIFIED") || !s[4].isWord("BY") ||
      !(s[5].is(TokenKind::Identifier) || s[5].is(TokenKind::QuotedIdentifier)))
    throw SqlSyntaxError(sql, s.size() > 2 ? s[2].offset : 0, "SET ROLE form not supported");
  const std::string role = s[2].value;
  // An unquoted password is case-sensitive as written; a quoted one as quoted.
  const std::string password =
      s[5].is(TokenKind::QuotedIdentifier) ? s[5].value : std::string(s[5].text);

  std::string salt, verifier;
  {
    ServerAccess access(*this);
    SqliteStatement q = prepare(db_.get(), "SELECT SALT, VERIFIER FROM RS_SYS_ROLES WHERE ROLE_NAME = ?1");
    sqlite3_bind_text(q.get(), 1, role.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(q.get()) != SQLITE_ROW) throw DatabaseError("ORA-01919", "role '" + role + "' does not exist");
    salt = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
    verifier = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
  }
  if (!verifierMatches(salt, verifier, password)) {
    state_.roleEnabled = false;  // SET ROLE replaces the enabled roles; a failed one leaves none
    audit("SET ROLE " + role + " FAILED");
    throw DatabaseError("ORA-01979", "missing or invalid password for role '" + role + "'");
  }
  state_.roleEnabled = true;
  audit("SET ROLE " + role);
}

void EmbeddedSession::runBlock(const std::string& sql, const std::vector<Token>& s, const Binds& binds) {
  // BEGIN name[.name...] [ ( arg {, arg} ) ] ; { ... ; } END ;
  // As in PL/SQL, a block holds at least one statement and ends with ';',
  // and is read whole before any of it runs.
  if (!s.front().isWord("BEGIN")) throw SqlSyntaxError(sql, s.front().offset, "DECLARE section not supported");
  size_t i = 1;
  auto fail = [&](const char* what) -> void { throw SqlSyntaxError(sql, s[i].offset, what); };
  if (s[i].isWord("END"))
    encountered(sql, s[i], "( begin case declare exit for goto if loop mod null pragma raise return select update "
                           "while with <an identifier> <a double-quoted delimited-identifier> <a bind variable> << "
                           "continue close current delete fetch lock insert open rollback savepoint set sql execute "
                           "commit forall merge pipe purge");
  struct Call {
    const Token* start;
    std::string name;
    std::vector<Value> args;
  };
  std::vector<Call> calls;
  while (!s[i].isWord("END")) {
    if (!s[i].is(TokenKind::Identifier)) fail("Only procedure calls are supported in a PL/SQL block");
    const Token& start = s[i];
    std::string name = s[i].value;
    ++i;
    while (s[i].isOp(".")) {
      ++i;
      if (!s[i].is(TokenKind::Identifier)) fail("Expected a name after '.'");
      name += "." + s[i].value;
      ++i;
    }
    std::vector<Value> args;
    if (s[i].isOp("(")) {
      ++i;
      for (;;) {
        const Token& a = s[i];
        if (a.is(TokenKind::BindVariable)) {
          auto it = std::find_if(binds.begin(), binds.end(), [&](const auto& b) { return b.first == a.value; });
          if (it == binds.end()) throw DatabaseError("ORA-01008", "not all variables bound (:" + a.value + ")");
          args.push_back(it->second);
        } else if (a.is(TokenKind::Number)) {
          double v = 0;
          std::from_chars(a.text.data(), a.text.data() + a.text.size(), v);
          args.push_back(Value::dbl(v));
        } else if (a.is(TokenKind::String)) {
          args.push_back(a.value.empty() ? Value::null() : Value::ansiString(a.value));
        } else if (a.isWord("NULL")) {
          args.push_back(Value::null());
        } else {
          fail("Only bind variables and literals are supported as arguments");
        }
        ++i;
        if (s[i].isOp(")")) break;
        if (!s[i].isOp(",")) fail("Expected ',' or ')'");
        ++i;
      }
      ++i;
    }
    if (!s[i].isOp(";")) fail("Expected ';' after a procedure call");
    ++i;
    calls.push_back({&start, std::move(name), std::move(args)});
  }
  ++i;
  if (!s[i].isOp(";")) encountered(sql, s[i], ";");
  ++i;
  if (!s[i].is(TokenKind::End)) fail("Text after END");
  for (const Call& call : calls) callProcedure(sql, *call.start, call.name, call.args);
}

void EmbeddedSession::callProcedure(const std::string& sql, const Token& at, const std::string& name,
                                    const std::vector<Value>& args) {
  // Without the role the session has no grant on the packages: Oracle then
  // reports them as undeclared.
  if (!state_.roleEnabled) notDeclared(sql, at, name);
  if (name == "VORNA.SET_NLS_PARAMETERS") {
    if (!args.empty()) throw DatabaseError("ORA-06550", "PLS-00306: wrong number or types of arguments in call to 'SET_NLS_PARAMETERS'");
    state_.nlsDateFormat = "DD/MM/YYYY";
    audit(name);
    return;
  }
  if (name == "VORNA.PKG_VORNA.SET_EMPRESA") {
    if (args.size() != 1) throw DatabaseError("ORA-06550", "PLS-00306: wrong number or types of arguments in call to 'SET_EMPRESA'");
    const Value& v = args[0];
    if (v.isNull()) {
      state_.company.reset();
    } else if (v.isText()) {
      double d = 0;
      const std::string& t = v.asText();
      auto r = std::from_chars(t.data(), t.data() + t.size(), d);
      if (r.ec != std::errc() || r.ptr != t.data() + t.size())
        throw DatabaseError("ORA-06502", "PL/SQL: numeric or value error: character to number conversion error");
      state_.company = d;
    } else {
      state_.company = v.asDouble();
    }
    char buf[64];
    if (state_.company)
      std::snprintf(buf, sizeof buf, "%.15g", *state_.company);
    else
      std::snprintf(buf, sizeof buf, "NULL");
    audit(name + "(" + buf + ")");
    return;
  }
  notDeclared(sql, at, name);
}

}  // namespace rs::db::embedded
