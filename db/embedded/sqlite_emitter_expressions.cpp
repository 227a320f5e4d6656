// Names, expressions and Oracle's implicit conversions between text,
// numbers and dates.
#include "db/embedded/sqlite_emitter_internal.h"

#include <charconv>

#include "db/embedded/column_rules.h"
#include "db/embedded/dialect.h"
#include "db/embedded/oracle_formats.h"
#include "db/embedded/session_state.h"

namespace rs::db::embedded::sqlite_emit {

namespace {

const char* tyName(Ty t) {
  switch (t) {
    case Ty::Number: return "NUMBER";
    case Ty::Text: return "CHAR";
    case Ty::Date: return "DATE";
    default: return "UNKNOWN";
  }
}

std::string stringLiteral(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

// Oracle's NUMBER holds magnitudes below 1E+126: 0.d1d2... x 10^127 and up overflow.
constexpr int kMaxNumberExponent = 126;

// A number as SQLite reads it back to the same value (within NUMBER's range).
std::string numberLiteral(const Decimal& d) {
  if (d.isZero()) return "0";
  if (d.exponent >= static_cast<int>(d.digits.size()) && d.exponent <= 18)
    return (d.negative ? "-" : "") + d.digits + std::string(static_cast<size_t>(d.exponent) - d.digits.size(), '0');
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, d.toDouble());
  std::string s(buf, r.ptr);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

}  // namespace

std::string quote(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string paddedIfBoth(const Out& a, const Out& b, std::string sql) {
  if (!a.padded || !b.padded) return sql;
  return sql + " COLLATE " + kBlankPaddedCollation;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

[[noreturn]] void Emitter::fail(size_t offset, const std::string& what, std::string code) const {
  throw SqlSyntaxError(sql_, offset, what, std::move(code));
}

[[noreturn]] void Emitter::typeError(size_t offset, Ty expected, Ty got) const {
  fail(offset, std::string("inconsistent datatypes: expected ") + tyName(expected) + " got " + tyName(got),
       "ORA-00932");
}

void Emitter::needRole(std::string_view schema) const {
  if (isKnownSchema(schema) && !state_.roleEnabled) throw DatabaseError("ORA-00942", "table or view does not exist");
}

const Decimal& Emitter::inRange(const Expr& e, const Decimal& d) const {
  if (!d.isZero() && d.exponent > kMaxNumberExponent) fail(e.offset, "numeric overflow", "ORA-01426");
  return d;
}

bool Emitter::isPackageCall(const Expr& e) {
  return e.kind == ExprKind::Column && e.names.size() == 3 && isKnownSchema(e.names[0].value) &&
         isKnownPackage(e.names[1].value);
}

// A name matches as Oracle stores it (an unquoted one in upper case, a
// quoted one as written): "descricao" names no column DESCRICAO, and
// DESTINO no column "Destino", although SQLite would find either.
void Emitter::exactCase(const Expr& e, const Name& written, const std::string& actual) const {
  if (written.value != actual)
    fail(e.offset, quote(written.value) + ": invalid identifier", "ORA-00904");
}

Resolved Emitter::resolve(const Expr& e, Scope& s) {
  const std::vector<Name>& n = e.names;
  Resolved r;
  if (n.size() == 1) {
    const std::string& name = n[0].value;
    r.sql = quote(name);
    for (Scope* sc = &s; sc; sc = sc->parent) {
      if (sc->aliases) {
        for (const OutColumn& c : *sc->aliases)
          if (c.name == name) return {true, sc, -1, c.ty, quote(name), c.padded};
      }
      int hit = -1;
      bool unknown = false;
      for (size_t i = 0; i < sc->sources.size(); ++i) {
        const Source& src = sc->sources[i];
        if (!src.known) {
          unknown = true;
          continue;
        }
        if (src.column(name)) {
          if (hit >= 0) fail(e.offset, "column ambiguously defined (" + name + ")", "ORA-00918");
          hit = static_cast<int>(i);
        }
      }
      if (hit >= 0) {
        r.found = true;
        r.scope = sc;
        r.source = hit;
        const OutColumn* column = sc->sources[static_cast<size_t>(hit)].column(name);
        exactCase(e, n[0], column->name);
        r.ty = column->ty;
        r.padded = column->padded;
        return r;
      }
      if (unknown) {
        r.scope = sc;  // perhaps a column of a table it cannot see
        return r;
      }
    }
    return r;
  }
  if (n.size() == 2) {
    for (Scope* sc = &s; sc; sc = sc->parent) {
      for (size_t i = 0; i < sc->sources.size(); ++i) {
        const Source& src = sc->sources[i];
        if (src.exposed.empty() || src.exposed != n[0].value) continue;
        r.found = true;
        r.scope = sc;
        r.source = static_cast<int>(i);
        if (const OutColumn* c = src.column(n[1].value)) {
          exactCase(e, n[1], c->name);
          r.ty = c->ty;
          r.padded = c->padded;
        }
        r.sql = src.sqlName + "." + quote(n[1].value);
        return r;
      }
    }
    r.sql = quote(n[0].value) + "." + quote(n[1].value);
    return r;
  }
  if (n.size() == 3) {
    for (Scope* sc = &s; sc; sc = sc->parent) {
      for (size_t i = 0; i < sc->sources.size(); ++i) {
        const Source& src = sc->sources[i];
        if (src.schema != n[0].value || src.table != n[1].value) continue;
        r.found = true;
        r.scope = sc;
        r.source = static_cast<int>(i);
        if (const OutColumn* c = src.column(n[2].value)) {
          exactCase(e, n[2], c->name);
          r.ty = c->ty;
          r.padded = c->padded;
        }
        r.sql = src.sqlName + "." + quote(n[2].value);
        return r;
      }
    }
    needRole(n[0].value);
    r.sql = quote(flatName(n[0].value, n[1].value)) + "." + quote(n[2].value);
    return r;
  }
  fail(e.offset, "Too many parts in a name", "ORA-00904");
}

std::optional<Out> Emitter::rowIdColumn(const Expr& e, Scope& s) {
  const std::vector<Name>& n = e.names;
  if (n.empty() || n.size() > 2 || n.back().quoted || n.back().value != "ROWID") return std::nullopt;
  auto isTable = [](const Source& src) { return src.ref && !src.ref->derived && src.known && !src.column("ROWID"); };
  auto pseudo = [](const Source& src) {
    std::string table;
    for (const Name& part : src.ref->table) table += (table.empty() ? "" : ".") + part.value;
    return Out{"RS_ROWID(" + stringLiteral(table) + ", " + src.sqlName + ".rowid)", Ty::Text};
  };
  for (Scope* sc = &s; sc; sc = sc->parent) {
    if (n.size() == 2) {
      for (const Source& src : sc->sources)
        if (!src.exposed.empty() && src.exposed == n[0].value) return isTable(src) ? std::optional(pseudo(src)) : std::nullopt;
      continue;
    }
    // A plain ROWID: a column of that name wins; otherwise it is the row of
    // the one table of the nearest query level that has tables.
    const Source* table = nullptr;
    int tables = 0;
    for (const Source& src : sc->sources) {
      if (src.column("ROWID") || !src.known) return std::nullopt;
      if (isTable(src)) {
        table = &src;
        ++tables;
      }
    }
    if (tables > 1) fail(e.offset, "column ambiguously defined (ROWID)", "ORA-00918");
    if (table) return pseudo(*table);
    if (!sc->sources.empty()) return std::nullopt;
  }
  return std::nullopt;
}

Out Emitter::column(const Expr& e, Scope& s) {
  if (e.outerJoin && !allowOuterMarks_)
    fail(e.outerJoinOffset, "outer join operator (+) is not allowed here", "ORA-30563");
  if (std::optional<Out> rowid = rowIdColumn(e, s)) return *rowid;
  // A package function called without parentheses.
  if (isPackageCall(e)) return schemaFunction(e, s);
  if (e.names.size() == 2 && isKnownSchema(e.names[0].value)) {
    // A schema-level function without arguments, unless a table is so named.
    bool table = false;
    for (Scope* sc = &s; sc && !table; sc = sc->parent)
      for (const Source& src : sc->sources)
        if (src.exposed == e.names[0].value) table = true;
    if (!table) return schemaFunction(e, s);
  }
  Resolved r = resolve(e, s);
  // A qualifier names a table or alias of the query exactly as written
  // ("f" is not F), and so does a name where every table's columns are
  // known (D is no column "d"); SQLite would take either whatever its case.
  if (!r.found && (e.names.size() > 1 || !r.scope)) {
    std::string name;
    for (const Name& part : e.names) name += (name.empty() ? "" : ".") + quote(part.value);
    fail(e.offset, name + ": invalid identifier", "ORA-00904");
  }
  return {r.sql, r.ty, r.padded};
}

// `o` (the emitted `e`) converted to type `to` as Oracle converts implicitly.
std::string Emitter::convert(const Expr& e, const Out& o, Ty to) {
  if (to == Ty::Unknown || o.ty == Ty::Unknown || o.ty == to) return o.sql;
  switch (to) {
    case Ty::Date:
      if (o.ty == Ty::Text) return "RS_AS_DATE(" + o.sql + ")";
      typeError(e.offset, Ty::Date, o.ty);
    case Ty::Number:
      if (o.ty == Ty::Text) {
        if (e.kind == ExprKind::String) {
          if (auto d = tryParseOracleNumber(e.text)) return numberLiteral(inRange(e, *d));
        }
        return "RS_TO_NUMBER(" + o.sql + ")";
      }
      typeError(e.offset, Ty::Number, o.ty);
    case Ty::Text:
      if (o.ty == Ty::Number) {
        if (e.kind == ExprKind::Number) {
          if (auto d = tryParseOracleNumber(e.text)) return stringLiteral(oracleNumberText(*d));
        }
        return "RS_TO_CHAR(" + o.sql + ")";
      }
      return "RS_TO_CHAR_DATE(" + o.sql + ")";
    default: return o.sql;
  }
}

// The type two values are compared in: text gives way to a date or a
// number; a date never meets a number.
Ty Emitter::compareType(const Expr& a, Ty ta, const Expr& b, Ty tb) const {
  if (ta == tb) return ta;
  if (ta == Ty::Unknown) return tb == Ty::Date && b.kind != ExprKind::Null ? Ty::Date : Ty::Unknown;
  if (tb == Ty::Unknown) return ta == Ty::Date && a.kind != ExprKind::Null ? Ty::Date : Ty::Unknown;
  if (ta == Ty::Text) return tb;
  if (tb == Ty::Text) return ta;
  typeError(b.offset, ta, tb);
}

// Brings a compared value to type `t`: text as above, and a bind variable
// meeting a date is read as one (a date stays a date, text is read in the
// session's format).
std::string Emitter::compared(const Expr& e, const Out& o, Ty t) {
  if (t == Ty::Date && o.ty == Ty::Unknown && e.kind == ExprKind::Bind) return "RS_AS_DATE(" + o.sql + ")";
  return convert(e, o, t);
}

Out Emitter::expr(const Expr& e, Scope& s) {
  switch (e.kind) {
    case ExprKind::Null: return {"NULL", Ty::Unknown};
    case ExprKind::Number: {
      auto d = tryParseOracleNumber(e.text);
      if (!d) fail(e.offset, "invalid number literal", "ORA-01722");
      return {numberLiteral(inRange(e, *d)), Ty::Number};
    }
    case ExprKind::String: return {stringLiteral(e.text), Ty::Text, true};
    case ExprKind::DateLiteral: {
      char buf[32];
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(e.number));
      return {std::string(buf, r.ptr) + ".0", Ty::Date};
    }
    case ExprKind::Bind: {
      for (char c : e.text)
        if (c == '#') fail(e.offset, "Bind variable names with '#' are not supported");
      return {":" + e.text, Ty::Unknown};
    }
    case ExprKind::Column: return column(e, s);
    case ExprKind::Star: return {"*", Ty::Unknown};
    case ExprKind::Pseudo:
      if (e.text == "SYSDATE") return {"RS_SYSDATE()", Ty::Date};
      return {"RS_USER()", Ty::Text, true};
    case ExprKind::Unary: {
      Out a = expr(*e.args[0], s);
      std::string v = numeric(*e.args[0], a);
      if (e.text == "+") return {v, Ty::Number};
      return {"(-" + v + ")", Ty::Number};
    }
    case ExprKind::Not: return {"(NOT " + expr(*e.args[0], s).sql + ")", Ty::Unknown};
    case ExprKind::And:
    case ExprKind::Or: {
      std::string out = "(";
      for (size_t i = 0; i < e.args.size(); ++i) {
        if (i) out += e.kind == ExprKind::And ? " AND " : " OR ";
        out += expr(*e.args[i], s).sql;
      }
      return {out + ")", Ty::Unknown};
    }
    case ExprKind::Arith: return arith(e, s);
    case ExprKind::Concat: return concat(e, s);
    case ExprKind::Compare: {
      Out a = expr(*e.args[0], s), b = expr(*e.args[1], s);
      Ty t = compareType(*e.args[0], a.ty, *e.args[1], b.ty);
      return {"(" + compared(*e.args[0], a, t) + " " + e.text + " " + paddedIfBoth(a, b, compared(*e.args[1], b, t)) +
                  ")",
              Ty::Unknown};
    }
    case ExprKind::IsNull:
      return {"(" + expr(*e.args[0], s).sql + (e.negated ? " IS NOT NULL)" : " IS NULL)"), Ty::Unknown};
    case ExprKind::Like: {
      std::string out = e.negated ? "(NOT RS_LIKE(" : "(RS_LIKE(";
      for (size_t i = 0; i < e.args.size(); ++i) {
        if (i) out += ", ";
        Out a = expr(*e.args[i], s);
        out += a.ty == Ty::Date ? convert(*e.args[i], a, Ty::Text) : a.sql;
      }
      return {out + "))", Ty::Unknown};
    }
    case ExprKind::Between:
    case ExprKind::InList: return valueList(e, s);
    case ExprKind::InQuery: {
      Out a = expr(*e.args[0], s);
      QueryOut q = query(*e.query, &s);
      // A CHAR value against a CHAR column of the subquery: blank-padded.
      const bool padded = a.padded && q.columns.size() == 1 && q.columns[0].padded;
      const std::string value = padded ? a.sql + " COLLATE " + kBlankPaddedCollation : a.sql;
      return {"(" + value + (e.negated ? " NOT IN (" : " IN (") + q.sql + "))", Ty::Unknown};
    }
    case ExprKind::Exists: {
      QueryOut q = query(*e.query, &s);
      return {(e.negated ? "(NOT EXISTS (" : "(EXISTS (") + q.sql + "))", Ty::Unknown};
    }
    case ExprKind::Subquery: {
      QueryOut q = query(*e.query, &s);
      if (q.columns.empty()) return {"(" + q.sql + ")", Ty::Unknown};
      return {"(" + q.sql + ")", q.columns[0].ty, q.columns[0].padded};
    }
    case ExprKind::Tuple: {
      std::string out = "(";
      for (size_t i = 0; i < e.args.size(); ++i) {
        if (i) out += ", ";
        out += expr(*e.args[i], s).sql;
      }
      return {out + ")", Ty::Unknown};
    }
    case ExprKind::Function: return call(e, s);
    case ExprKind::Case: return caseExpr(e, s);
  }
  fail(e.offset, "Unsupported expression");
}

// A number operand: text becomes a number, a date is an error.
std::string Emitter::numeric(const Expr& e, const Out& o) {
  if (o.ty == Ty::Date) typeError(e.offset, Ty::Number, Ty::Date);
  return convert(e, o, Ty::Number);
}

Out Emitter::arith(const Expr& e, Scope& s) {
  const Expr& l = *e.args[0];
  const Expr& r = *e.args[1];
  Out a = expr(l, s), b = expr(r, s);
  const char op = e.text[0];
  if ((op == '+' || op == '-') && (a.ty == Ty::Date || b.ty == Ty::Date)) {
    // Dates are day counts with a fraction: their arithmetic stays binary.
    if (a.ty == Ty::Date && b.ty == Ty::Date) {
      if (op == '+') fail(e.offset, "date + date not allowed", "ORA-00975");
      return {"(" + a.sql + " - " + b.sql + ")", Ty::Number};
    }
    if (b.ty == Ty::Date && op == '-') typeError(l.offset, Ty::Date, a.ty);
    const std::string x = a.ty == Ty::Date ? a.sql : numeric(l, a);
    const std::string y = b.ty == Ty::Date ? b.sql : numeric(r, b);
    return {"(" + x + " " + e.text + " " + y + ")", Ty::Date};
  }
  return {numberOperator(op) + "(" + numeric(l, a) + ", " + numeric(r, b) + ")", Ty::Number};
}

// NUMBER arithmetic is decimal (number_operators.h).
std::string Emitter::numberOperator(char op) {
  switch (op) {
    case '+': return "RS_ADD";
    case '-': return "RS_SUB";
    case '*': return "RS_MUL";
    default: return "RS_DIV";
  }
}

// A value on its way into a NUMBER(p,s) column, emitted so that it reaches
// the rounding as its decimal: literals as their text, arithmetic and
// TO_NUMBER giving text where a double would not hold the result. Inside
// anything else the value is emitted as usual.
Out Emitter::exactNumber(const Expr& e, Scope& s) {
  switch (e.kind) {
    case ExprKind::Number:
    case ExprKind::String:
      if (auto d = tryParseOracleNumber(e.text)) {
        inRange(e, *d);
        return {stringLiteral(e.text), Ty::Number};
      }
      break;
    case ExprKind::Unary: {
      const Out x = exactNumber(*e.args[0], s);
      if (x.ty == Ty::Date) break;
      return {e.text == "+" ? x.sql : "RS_SUB(0, " + x.sql + ", 1)", Ty::Number};
    }
    case ExprKind::Arith: {
      const Out a = exactNumber(*e.args[0], s), b = exactNumber(*e.args[1], s);
      if (a.ty == Ty::Date || b.ty == Ty::Date) break;
      return {numberOperator(e.text[0]) + "(" + numeric(*e.args[0], a) + ", " + numeric(*e.args[1], b) + ", 1)",
              Ty::Number};
    }
    case ExprKind::Function:
      if (e.names.size() == 1 && e.names[0].value == "TO_NUMBER" && e.args.size() == 1) {
        const Out x = exactNumber(*e.args[0], s);
        if (x.ty == Ty::Date) break;
        return {"RS_TO_NUMBER(" + x.sql + ", 1)", Ty::Number};
      }
      break;
    default: break;
  }
  return expr(e, s);
}

Out Emitter::concat(const Expr& e, Scope& s) {
  std::vector<std::string> parts;
  // CHAR || CHAR is CHAR.
  bool padded = true;
  for (const auto& a : e.args) {
    Out o = expr(*a, s);
    padded = padded && o.padded;
    parts.push_back(o.ty == Ty::Date ? convert(*a, o, Ty::Text) : o.sql);
  }
  // Server functions take a limited number of arguments: nest in chunks.
  constexpr size_t kChunk = 100;
  while (parts.size() > kChunk) {
    std::vector<std::string> grouped;
    for (size_t i = 0; i < parts.size(); i += kChunk) {
      std::string call = "RS_CONCAT(";
      for (size_t k = i; k < std::min(parts.size(), i + kChunk); ++k) call += (k > i ? ", " : "") + parts[k];
      grouped.push_back(call + ")");
    }
    parts = std::move(grouped);
  }
  std::string call = "RS_CONCAT(";
  for (size_t k = 0; k < parts.size(); ++k) call += (k ? ", " : "") + parts[k];
  return {call + ")", Ty::Text, padded};
}

// BETWEEN and IN (list): the value and every item compared in one type.
Out Emitter::valueList(const Expr& e, Scope& s) {
  std::vector<Out> outs;
  for (const auto& a : e.args) outs.push_back(expr(*a, s));
  Ty t = outs[0].ty;
  for (size_t i = 1; i < outs.size(); ++i) {
    const Ty pair = compareType(*e.args[0], outs[0].ty, *e.args[i], outs[i].ty);
    if (pair == Ty::Unknown) continue;
    if (t == Ty::Unknown || t == Ty::Text) t = pair;
  }
  std::vector<std::string> v;
  for (size_t i = 0; i < outs.size(); ++i) v.push_back(compared(*e.args[i], outs[i], t));
  // A CHAR value meets each item in turn: blank-padded against a CHAR or a
  // literal, as written against the rest. All of one kind keep one
  // comparison; a mix is written out pair by pair.
  size_t paddedItems = 0;
  for (size_t i = 1; i < outs.size(); ++i) paddedItems += outs[0].padded && outs[i].padded;
  if (paddedItems == outs.size() - 1) {
    v[0] = paddedIfBoth(outs[0], outs[1], v[0]);
  } else if (paddedItems > 0) {
    std::string out;
    auto pair = [&](size_t i, const char* op) { return "(" + v[0] + op + paddedIfBoth(outs[0], outs[i], v[i]) + ")"; };
    if (e.kind == ExprKind::Between) {
      out = "(" + pair(1, " >= ") + " AND " + pair(2, " <= ") + ")";
    } else {
      for (size_t i = 1; i < v.size(); ++i) out += (i > 1 ? " OR " : "(") + pair(i, " = ");
      out += ")";
    }
    return {e.negated ? "(NOT " + out + ")" : out, Ty::Unknown};
  }
  std::string out = "(" + v[0];
  if (e.kind == ExprKind::Between) {
    out += e.negated ? " NOT BETWEEN " : " BETWEEN ";
    out += v[1] + " AND " + v[2];
  } else {
    out += e.negated ? " NOT IN (" : " IN (";
    for (size_t i = 1; i < v.size(); ++i) {
      if (i > 1) out += ", ";
      out += v[i];
    }
    out += ")";
  }
  return {out + ")", Ty::Unknown};
}

// Oracle's CASE wants results of one type family.
Ty Emitter::resultType(const std::vector<const Expr*>& exprs, const std::vector<Out>& outs) const {
  Ty t = Ty::Unknown;
  for (size_t i = 0; i < outs.size(); ++i) {
    if (outs[i].ty == Ty::Unknown) continue;
    if (t == Ty::Unknown)
      t = outs[i].ty;
    else if (outs[i].ty != t)
      typeError(exprs[i]->offset, t, outs[i].ty);
  }
  return t;
}

Out Emitter::caseExpr(const Expr& e, Scope& s) {
  const size_t pairsBegin = e.simpleCase ? 1 : 0;
  const size_t pairsEnd = e.hasElse ? e.args.size() - 1 : e.args.size();
  std::vector<Out> whens, results;
  std::vector<const Expr*> resultExprs;
  for (size_t k = pairsBegin; k < pairsEnd; k += 2) {
    whens.push_back(expr(*e.args[k], s));
    resultExprs.push_back(e.args[k + 1].get());
    results.push_back(expr(*e.args[k + 1], s));
  }
  if (e.hasElse) {
    resultExprs.push_back(e.args.back().get());
    results.push_back(expr(*e.args.back(), s));
  }
  std::string out = "CASE";
  Ty t = Ty::Unknown;
  Out base;
  if (e.simpleCase) {
    // CASE x WHEN v ...: x and the values compared in one type.
    Out x = expr(*e.args[0], s);
    base = x;
    t = x.ty;
    for (size_t w = 0; w < whens.size(); ++w) {
      const Ty pair = compareType(*e.args[0], x.ty, *e.args[pairsBegin + 2 * w], whens[w].ty);
      if (pair != Ty::Unknown && (t == Ty::Unknown || t == Ty::Text)) t = pair;
    }
    out += " " + compared(*e.args[0], x, t);
  }
  for (size_t w = 0; w < whens.size(); ++w) {
    const Expr& we = *e.args[pairsBegin + 2 * w];
    out += " WHEN " + (e.simpleCase ? paddedIfBoth(base, whens[w], compared(we, whens[w], t)) : whens[w].sql) +
           " THEN " + results[w].sql;
  }
  if (e.hasElse) out += " ELSE " + results.back().sql;
  // Blank-padded when every result is (CHAR literals, CHAR columns).
  bool padded = true;
  for (const Out& r : results) padded = padded && r.padded;
  return {out + " END", resultType(resultExprs, results), padded};
}

}  // namespace rs::db::embedded::sqlite_emit
