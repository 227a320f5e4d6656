#include "db/embedded/dialect.h"

#include <algorithm>
#include <array>

#include "db/embedded/session_state.h"

namespace rs::db::embedded {

namespace {

constexpr std::array<std::string_view, 6> kSchemas = {"VORNA",     "VORNA_PCP", "VORNA_PEC",
                                                      "VORNA_VEN", "VORNA_FIS", "VORNA_MAT"};
// Packages whose functions statements call; a three-part name through one of
// them is a function, through anything else schema.table.column.
constexpr std::array<std::string_view, 2> kPackages = {"PKG_VORNA", "PKG_PARAMETROS"};

bool isPackage(std::string_view name) {
  return std::find(kPackages.begin(), kPackages.end(), name) != kPackages.end();
}

size_t nextSignificant(const std::vector<Token>& t, size_t i) {
  ++i;
  while (i < t.size() && t[i].isTrivia()) ++i;
  return std::min(i, t.size() - 1);
}

size_t previousSignificant(const std::vector<Token>& t, size_t i) {
  while (i > 0) {
    --i;
    if (!t[i].isTrivia()) return i;
  }
  return t.size();  // none
}

}  // namespace

bool isKnownSchema(std::string_view upperName) {
  return std::find(kSchemas.begin(), kSchemas.end(), upperName) != kSchemas.end();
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

Translation translate(std::string_view sql, const SessionState& state) {
  const std::vector<Token> t = tokenize(sql);
  Translation out;
  out.sql.reserve(sql.size() + 32);
  const size_t end = t.size() - 1;

  size_t firstSig = t[0].isTrivia() ? nextSignificant(t, 0) : 0;
  const bool isDelete = t[firstSig].isWord("DELETE");

  for (size_t i = 0; i < end; ++i) {
    const Token& tok = t[i];
    switch (tok.kind) {
      case TokenKind::Whitespace:
        out.sql += tok.text;
        break;
      case TokenKind::Comment:
        out.sql += ' ';
        break;
      case TokenKind::String:
        // Oracle has no empty text: '' is NULL.
        if (tok.value.empty())
          out.sql += "NULL";
        else
          out.sql += tok.text;
        break;
      case TokenKind::BindVariable:
        out.sql += ':';
        out.sql += tok.value;
        if (std::find(out.bindNames.begin(), out.bindNames.end(), tok.value) == out.bindNames.end())
          out.bindNames.push_back(tok.value);
        break;
      case TokenKind::Operator: {
        if (tok.isOp("(")) {
          size_t a = nextSignificant(t, i);
          size_t b = nextSignificant(t, a);
          if (t[a].isOp("+") && t[b].isOp(")"))
            throw SqlSyntaxError(sql, tok.offset, "Outer join operator (+) is not supported");
        }
        out.sql += tok.text;
        break;
      }
      case TokenKind::Identifier: {
        size_t prev = previousSignificant(t, i);
        const bool afterDot = prev < t.size() && t[prev].isOp(".");
        size_t dot1 = nextSignificant(t, i);
        if (!afterDot && isKnownSchema(tok.value) && t[dot1].isOp(".")) {
          size_t name2 = nextSignificant(t, dot1);
          if (!t[name2].is(TokenKind::Identifier))
            throw SqlSyntaxError(sql, t[name2].offset, "Expected a name after '" + tok.value + ".'");
          if (!state.roleEnabled)
            throw DatabaseError("ORA-00942", "table or view does not exist");
          size_t dot2 = nextSignificant(t, name2);
          if (isPackage(t[name2].value) && t[dot2].isOp(".")) {
            size_t fn = nextSignificant(t, dot2);
            if (!t[fn].is(TokenKind::Identifier))
              throw SqlSyntaxError(sql, t[fn].offset, "Expected a function name in package " + t[name2].value);
            out.sql += flatName(flatName(tok.value, t[name2].value), t[fn].value);
            // Oracle calls a function without arguments without parentheses.
            if (!t[nextSignificant(t, fn)].isOp("(")) out.sql += "()";
            i = fn;
          } else {
            out.sql += flatName(tok.value, t[name2].value);
            i = name2;
          }
          break;
        }
        const bool beforeDotOrCall = t[dot1].isOp(".") || t[dot1].isOp("(");
        if (!afterDot && !beforeDotOrCall && tok.value == "SYSDATE") {
          out.sql += "RS_SYSDATE()";
        } else if (!afterDot && !beforeDotOrCall && tok.value == "USER") {
          out.sql += "RS_USER()";
        } else {
          out.sql += tok.value;
          // Oracle's "DELETE table WHERE ..." has an optional FROM.
          if (isDelete && i == firstSig && !t[dot1].isWord("FROM")) out.sql += " FROM";
        }
        break;
      }
      case TokenKind::QuotedIdentifier:
      case TokenKind::Number:
        out.sql += tok.text;
        break;
      case TokenKind::End:
        break;
    }
  }
  return out;
}

}  // namespace rs::db::embedded
