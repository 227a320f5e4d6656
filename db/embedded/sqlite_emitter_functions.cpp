// Oracle's built-in functions, DECODE with its NULL-matches-NULL search,
// and calls to the schemas' own functions and packages.
#include "db/embedded/sqlite_emitter_internal.h"

#include "db/embedded/oracle_formats.h"
#include "db/embedded/dialect.h"

namespace rs::db::embedded::sqlite_emit {

namespace {

bool isSimple(const Expr& e) {
  switch (e.kind) {
    case ExprKind::Column:
    case ExprKind::Bind:
    case ExprKind::Number:
    case ExprKind::String:
    case ExprKind::Null:
    case ExprKind::DateLiteral:
    case ExprKind::Pseudo: return true;
    default: return false;
  }
}

// A search value that is never NULL: a number, a date literal or a
// non-empty text ('' is NULL).
bool neverNull(const Expr& e) {
  return e.kind == ExprKind::Number || e.kind == ExprKind::DateLiteral ||
         (e.kind == ExprKind::String && !e.text.empty());
}

}  // namespace

// DECODE(x, s1, r1, ..., [default]): x matches a search value as = does,
// and NULL matches NULL. x is emitted once, whatever the number of pairs.
Out Emitter::decode(const Expr& e, Scope& s) {
  const size_t n = e.args.size();
  const bool hasDefault = (n - 1) % 2 == 1;
  const size_t pairs = (n - 1) / 2;
  Out x = expr(*e.args[0], s);
  std::vector<Out> searches, results;
  for (size_t k = 0; k < pairs; ++k) {
    searches.push_back(expr(*e.args[1 + 2 * k], s));
    results.push_back(expr(*e.args[2 + 2 * k], s));
  }
  Out def;
  if (hasDefault) def = expr(*e.args.back(), s);
  // The value and the search values are compared as the first search value's type.
  Ty st = searches[0].ty != Ty::Unknown ? searches[0].ty : x.ty;
  // The results take the first result's type (text when it is NULL).
  Ty rt = e.args[2]->kind == ExprKind::Null ? Ty::Text : results[0].ty;
  auto result = [&](const Expr& re, const Out& ro) {
    if (rt == Ty::Text || rt == Ty::Number) {
      if (rt == Ty::Number && ro.ty == Ty::Date) typeError(re.offset, Ty::Number, Ty::Date);
      return convert(re, ro, rt);
    }
    return ro.sql;
  };
  std::string out = "CASE";
  const bool simple = isSimple(*e.args[0]);
  const std::string xs = st == Ty::Unknown ? x.sql : convertTo(*e.args[0], x, st);
  // A blob that no value of the statement can equal stands for NULL.
  const std::string sentinel = "X'00D0EC0DE0'";
  if (!simple) out += " COALESCE(" + xs + ", " + sentinel + ")";
  for (size_t k = 0; k < pairs; ++k) {
    const Expr& se = *e.args[1 + 2 * k];
    const std::string sv = st == Ty::Unknown ? searches[k].sql : convertTo(se, searches[k], st);
    // A CHAR value and a CHAR search value match blank-padded.
    if (simple) {
      out += " WHEN " + xs + (se.kind == ExprKind::Null ? " IS NULL" : " IS " + paddedIfBoth(x, searches[k], sv));
    } else if (se.kind == ExprKind::Null) {
      out += " WHEN " + sentinel;
    } else {
      // A column or bind may be NULL as much as an expression: it then
      // matches the NULL value through the sentinel.
      out += " WHEN " + paddedIfBoth(x, searches[k], neverNull(se) ? sv : "COALESCE(" + sv + ", " + sentinel + ")");
    }
    out += " THEN " + result(*e.args[2 + 2 * k], results[k]);
  }
  if (hasDefault) out += " ELSE " + result(*e.args.back(), def);
  return {out + " END", rt};
}

// Conversion for DECODE's comparisons, where text may also have to become
// the search type and a date or number text.
std::string Emitter::convertTo(const Expr& e, const Out& o, Ty to) {
  if (to == Ty::Date && o.ty == Ty::Unknown && e.kind == ExprKind::Bind) return "RS_AS_DATE(" + o.sql + ")";
  return convert(e, o, to);
}

void Emitter::arity(const Expr& e, size_t lo, size_t hi) const {
  if (e.args.size() < lo || e.args.size() > hi)
    fail(e.offset, "invalid number of arguments for " + e.names.back().value, "ORA-00909");
}

// The arguments as text for Oracle's text functions (dates in the
// session's format; numbers are turned into text by the function).
std::string Emitter::textArgs(const Expr& e, Scope& s, size_t from) {
  std::string out;
  for (size_t i = from; i < e.args.size(); ++i) {
    if (i > from) out += ", ";
    Out o = expr(*e.args[i], s);
    out += o.ty == Ty::Date ? convert(*e.args[i], o, Ty::Text) : o.sql;
  }
  return out;
}

std::string Emitter::plainArgs(const Expr& e, Scope& s) {
  std::string out;
  for (size_t i = 0; i < e.args.size(); ++i) {
    if (i) out += ", ";
    out += expr(*e.args[i], s).sql;
  }
  return out;
}

Out Emitter::call(const Expr& e, Scope& s) {
  if (e.names.size() > 1) return schemaFunction(e, s);
  const std::string& n = e.names[0].value;
  const bool aggregate = n == "COUNT" || n == "SUM" || n == "AVG" || n == "MIN" || n == "MAX";
  if (e.distinct && !aggregate) fail(e.offset, "DISTINCT is only valid in an aggregate function");
  for (const auto& a : e.args)
    if (a->kind == ExprKind::Star && n != "COUNT") fail(a->offset, "'*' is only valid in COUNT(*)", "ORA-00936");
  if (aggregate) {
    arity(e, 1, 1);
    Out a = expr(*e.args[0], s);
    std::string arg = a.sql;
    Ty t = Ty::Number;
    bool padded = false;
    if (n == "SUM" || n == "AVG") {
      arg = numeric(*e.args[0], a);
    } else if (n != "COUNT") {
      t = a.ty;
      padded = a.padded;  // MIN and MAX of CHAR values are CHAR
    }
    // SUM and AVG add in decimal, as Oracle's NUMBER does (decimal_aggregates.h).
    const std::string sqlName = n == "SUM" || n == "AVG" ? "RS_" + n : n;
    return {sqlName + "(" + (e.distinct ? "DISTINCT " : "") + arg + ")", t, padded};
  }
  if (n == "NVL" || n == "COALESCE") {
    arity(e, 2, n == "NVL" ? 2 : 1000);
    std::vector<Out> outs;
    for (const auto& a : e.args) outs.push_back(expr(*a, s));
    Ty t = Ty::Unknown;
    for (const Out& o : outs)
      if (t == Ty::Unknown) t = o.ty;
    std::string out = "COALESCE(";
    for (size_t i = 0; i < outs.size(); ++i) {
      if (i) out += ", ";
      // The others take the first known type, as NVL converts its second argument.
      out += convert(*e.args[i], outs[i], t);
    }
    return {out + ")", t};
  }
  if (n == "NVL2") {
    arity(e, 3, 3);
    Out a = expr(*e.args[0], s), b = expr(*e.args[1], s), c = expr(*e.args[2], s);
    Ty t = b.ty != Ty::Unknown ? b.ty : c.ty;
    return {"CASE WHEN " + a.sql + " IS NOT NULL THEN " + b.sql + " ELSE " + convert(*e.args[2], c, t) + " END", t};
  }
  if (n == "NULLIF") {
    arity(e, 2, 2);
    Out a = expr(*e.args[0], s), b = expr(*e.args[1], s);
    Ty t = compareType(*e.args[0], a.ty, *e.args[1], b.ty);
    // SQLite's NULLIF takes the first argument's collation that it finds.
    return {"NULLIF(" + paddedIfBoth(a, b, compared(*e.args[0], a, t)) + ", " + compared(*e.args[1], b, t) + ")",
            a.ty};
  }
  if (n == "DECODE") {
    arity(e, 3, 255);
    return decode(e, s);
  }
  if (n == "TO_CHAR") {
    arity(e, 1, 2);
    Out x = expr(*e.args[0], s);
    std::string fmt = e.args.size() > 1 ? ", " + expr(*e.args[1], s).sql : "";
    if (x.ty == Ty::Date) return {"RS_TO_CHAR_DATE(" + x.sql + fmt + ")", Ty::Text};
    return {"RS_TO_CHAR(" + x.sql + fmt + ")", Ty::Text};
  }
  if (n == "TO_NUMBER") {
    if (e.args.size() > 1) fail(e.offset, "TO_NUMBER with a format is not supported");
    arity(e, 1, 1);
    Out x = expr(*e.args[0], s);
    if (x.ty == Ty::Date) typeError(e.args[0]->offset, Ty::Number, Ty::Date);
    return {"RS_TO_NUMBER(" + x.sql + ")", Ty::Number};
  }
  if (n == "TO_DATE") {
    arity(e, 1, 2);
    if (e.args.size() > 2) fail(e.offset, "TO_DATE with NLS parameters is not supported");
    return {"RS_TO_DATE(" + textArgs(e, s) + ")", Ty::Date};
  }
  if (n == "ROUND" || n == "TRUNC") {
    arity(e, 1, 2);
    Out x = expr(*e.args[0], s);
    const bool dateFormat = e.args.size() > 1 && e.args[1]->kind == ExprKind::String &&
                            !tryParseOracleNumber(e.args[1]->text);
    if (x.ty == Ty::Date || (x.ty == Ty::Unknown && dateFormat)) {
      if (n == "TRUNC")
        return {"RS_TRUNC_DATE(" + x.sql + (e.args.size() > 1 ? ", " + expr(*e.args[1], s).sql : "") + ")",
                Ty::Date};
      if (e.args.size() > 1) fail(e.offset, "ROUND of a date to a format is not supported");
      return {"RS_ROUND(" + x.sql + ")", Ty::Date};  // to the nearest day
    }
    std::string out = "RS_" + n + "(" + numeric(*e.args[0], x);
    if (e.args.size() > 1) {
      Out p = expr(*e.args[1], s);
      out += ", " + numeric(*e.args[1], p);
    }
    return {out + ")", Ty::Number};
  }
  struct TextFn {
    const char* name;
    size_t lo, hi;
    Ty result;
  };
  static constexpr TextFn kTextFns[] = {{"REPLACE", 2, 3, Ty::Text}, {"UPPER", 1, 1, Ty::Text},
                                        {"LOWER", 1, 1, Ty::Text},   {"SUBSTR", 2, 3, Ty::Text},
                                        {"LENGTH", 1, 1, Ty::Number}, {"TRIM", 1, 1, Ty::Text},
                                        {"LTRIM", 1, 2, Ty::Text},   {"RTRIM", 1, 2, Ty::Text},
                                        {"LPAD", 2, 3, Ty::Text},    {"RPAD", 2, 3, Ty::Text},
                                        {"INSTR", 2, 4, Ty::Number}};
  for (const TextFn& f : kTextFns) {
    if (n != f.name) continue;
    arity(e, f.lo, f.hi);
    return {std::string("RS_") + f.name + "(" + textArgs(e, s) + ")", f.result};
  }
  if (n == "CONCAT") {
    arity(e, 2, 2);
    return {"RS_CONCAT(" + textArgs(e, s) + ")", Ty::Text};
  }
  if (n == "ABS" || n == "SIGN") {
    arity(e, 1, 1);
    Out x = expr(*e.args[0], s);
    return {(n == "ABS" ? "ABS(" : "RS_SIGN(") + numeric(*e.args[0], x) + ")", Ty::Number};
  }
  if (n == "MOD") {
    arity(e, 2, 2);
    Out a = expr(*e.args[0], s), b = expr(*e.args[1], s);
    return {"RS_MOD(" + numeric(*e.args[0], a) + ", " + numeric(*e.args[1], b) + ")", Ty::Number};
  }
  if (n == "GREATEST" || n == "LEAST") {
    arity(e, 1, 255);
    if (e.args.size() == 1) return expr(*e.args[0], s);
    std::vector<Out> outs;
    for (const auto& a : e.args) outs.push_back(expr(*a, s));
    // The first value's type decides how the others compare.
    std::string out = n == "GREATEST" ? "MAX(" : "MIN(";
    for (size_t i = 0; i < outs.size(); ++i) {
      if (i) out += ", ";
      out += i == 0 ? outs[i].sql : convert(*e.args[i], outs[i], outs[0].ty);
    }
    return {out + ")", outs[0].ty};
  }
  if (n == "CHR") {
    arity(e, 1, 1);
    Out x = expr(*e.args[0], s);
    return {"RS_CHR(" + numeric(*e.args[0], x) + ")", Ty::Text};
  }
  if (n == "ADD_MONTHS") {
    arity(e, 2, 2);
    return {"RS_ADD_MONTHS(" + plainArgs(e, s) + ")", Ty::Date};
  }
  if (n == "LAST_DAY") {
    arity(e, 1, 1);
    return {"RS_LAST_DAY(" + plainArgs(e, s) + ")", Ty::Date};
  }
  fail(e.offset, "Function " + n + " is not supported", "ORA-00904");
}

Out Emitter::schemaFunction(const Expr& e, Scope& s) {
  // The server's routines that statements may call, by their Oracle names.
  // The SQL names the server registers come from this table: no part of a
  // name in a statement ever reaches the SQLite text.
  struct Routine {
    std::string_view schema, package, function;
    size_t arguments;
    const char* sqlName;
  };
  static constexpr Routine kRoutines[] = {
      {"VORNA", "PKG_VORNA", "GET_EMPRESA", 0, "VORNA__PKG_VORNA__GET_EMPRESA"},
      {"VORNA_PCP", "PKG_PARAMETROS", "REFORMATA_COD_RASTREABILIDADE", 2,
       "VORNA_PCP__PKG_PARAMETROS__REFORMATA_COD_RASTREABILIDADE"},
  };
  const std::vector<Name>& n = e.names;
  needRole(n[0].value);
  for (const Routine& r : kRoutines) {
    if (n.size() != 3 || n[0].value != r.schema || n[1].value != r.package || n[2].value != r.function) continue;
    if (e.args.size() != r.arguments)
      fail(e.offset, "PLS-00306: wrong number or types of arguments in call to '" + std::string(r.function) + "'",
           "ORA-06553");
    return {std::string(r.sqlName) + "(" + plainArgs(e, s) + ")", Ty::Unknown};
  }
  fail(e.offset, "invalid identifier", "ORA-00904");
}

}  // namespace rs::db::embedded::sqlite_emit
