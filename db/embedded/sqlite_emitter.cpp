#include "db/embedded/sqlite_emitter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "db/embedded/column_types.h"
#include "db/embedded/dialect.h"
#include "db/embedded/oracle_formats.h"
#include "db/embedded/session_state.h"

namespace rs::db::embedded {

namespace {

using namespace ast;

// What the translation knows of an expression's Oracle type. Unknown covers
// bind variables, NULL and columns of tables it cannot see.
enum class Ty { Unknown, Number, Text, Date };

const char* tyName(Ty t) {
  switch (t) {
    case Ty::Number: return "NUMBER";
    case Ty::Text: return "CHAR";
    case Ty::Date: return "DATE";
    default: return "UNKNOWN";
  }
}

Ty tyOfDeclared(std::string_view declared) {
  switch (fieldTypeFromDeclared(declared)) {
    case FieldType::DateTime: return Ty::Date;
    case FieldType::Text: return Ty::Text;
    case FieldType::SByte:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Int64:
    case FieldType::Double: return Ty::Number;
    default: return Ty::Unknown;
  }
}

std::string quote(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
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

// A number as SQLite reads it back to the same value.
std::string numberLiteral(const Decimal& d) {
  if (d.isZero()) return "0";
  if (d.exponent >= static_cast<int>(d.digits.size()) && d.exponent <= 18)
    return (d.negative ? "-" : "") + d.digits + std::string(static_cast<size_t>(d.exponent) - d.digits.size(), '0');
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, d.toDouble());
  std::string s(buf, r.ptr);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  if (s == "inf" || s == "-inf") s = d.negative ? "-1e999" : "1e999";
  return s;
}

bool isPlainName(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$'))
      return false;
  return true;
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

struct OutColumn {
  std::string name;
  Ty ty = Ty::Unknown;
};

struct Source {
  const TableRef* ref = nullptr;
  std::string exposed;        // the name that qualifies its columns ("" when none)
  std::string schema, table;  // of a base table without alias (for schema.table.column)
  std::string sqlName;        // the qualifier as emitted
  std::string text;           // the FROM item as emitted
  bool known = false;         // whether `columns` lists all its columns
  std::vector<OutColumn> columns;

  // SQLite matches names without regard to ASCII case; so does this.
  const OutColumn* column(const std::string& name) const {
    for (const OutColumn& c : columns)
      if (sameName(c.name, name)) return &c;
    return nullptr;
  }
};

struct CommonTableDef {
  std::string name;
  std::vector<OutColumn> columns;
  bool known = false;
};

struct Scope {
  Scope* parent = nullptr;
  std::vector<Source> sources;
  std::vector<CommonTableDef> commonTables;
  const std::vector<OutColumn>* aliases = nullptr;  // select-list names ORDER BY may use
};

struct Out {
  std::string sql;
  Ty ty = Ty::Unknown;
};

struct QueryOut {
  std::string sql;
  std::vector<OutColumn> columns;
  bool known = true;
};

struct Resolved {
  bool found = false;
  Scope* scope = nullptr;
  int source = -1;
  Ty ty = Ty::Unknown;
  std::string sql;
};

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

// Whether an expression holds a subquery (not looking inside it).
bool hasSubquery(const Expr& e) {
  if (e.query) return true;
  for (const auto& a : e.args)
    if (hasSubquery(*a)) return true;
  return false;
}

void collectColumns(const Expr& e, std::vector<const Expr*>& out) {
  if (e.kind == ExprKind::Column) out.push_back(&e);
  for (const auto& a : e.args) collectColumns(*a, out);
}

void flattenAnd(const Expr& e, std::vector<const Expr*>& out) {
  if (e.kind == ExprKind::And) {
    for (const auto& a : e.args) flattenAnd(*a, out);
  } else {
    out.push_back(&e);
  }
}

class Emitter {
 public:
  Emitter(std::string_view sql, const std::vector<Token>& tokens, const SessionState& state, SchemaInfo* schema)
      : sql_(sql), tokens_(tokens), state_(state), schema_(schema) {}

  std::string statement(const Statement& s, std::vector<bool>* dateColumns) {
    Scope root;
    switch (s.type) {
      case StatementType::Select: {
        QueryOut q = query(*s.query, &root);
        if (dateColumns && q.known)
          for (const OutColumn& c : q.columns) dateColumns->push_back(c.ty == Ty::Date);
        return q.sql;
      }
      case StatementType::Insert: return insert(s, root);
      case StatementType::Update: return update(s, root);
      case StatementType::Delete: return remove(s, root);
    }
    return {};
  }

 private:
  [[noreturn]] void fail(size_t offset, const std::string& what, std::string code = "ORA-00900") const {
    throw SqlSyntaxError(sql_, offset, what, std::move(code));
  }
  [[noreturn]] void typeError(size_t offset, Ty expected, Ty got) const {
    fail(offset, std::string("inconsistent datatypes: expected ") + tyName(expected) + " got " + tyName(got),
         "ORA-00932");
  }

  void needRole(std::string_view schema) const {
    if (isKnownSchema(schema) && !state_.roleEnabled) throw DatabaseError("ORA-00942", "table or view does not exist");
  }

  const std::vector<ColumnInfo>* tableColumns(const std::string& flat) {
    return schema_ ? schema_->columns(flat) : nullptr;
  }

  // ---- DML ---------------------------------------------------------------------
  std::string targetName(const TableRef& t) {
    if (t.table.size() == 1) return t.table[0].value;
    needRole(t.table[0].value);
    return flatName(t.table[0].value, t.table[1].value);
  }

  // The value stored into a column of type `to`, converted as Oracle converts.
  std::string assigned(const Expr& e, Out o, Ty to) {
    if (to == Ty::Unknown || o.ty == to) return o.sql;
    if (to == Ty::Date && (o.ty == Ty::Text || e.kind == ExprKind::Bind)) return "RS_AS_DATE(" + o.sql + ")";
    if (to == Ty::Text && e.kind == ExprKind::Bind) return "RS_TO_CHAR(" + o.sql + ")";
    return convert(e, o, to);
  }

  std::string insert(const Statement& s, Scope& root) {
    const std::string flat = targetName(s.target);
    const std::vector<ColumnInfo>* info = tableColumns(flat);
    std::vector<Ty> types;
    std::string out = "INSERT INTO " + quote(flat);
    if (!s.columns.empty()) {
      out += " (";
      for (size_t i = 0; i < s.columns.size(); ++i) {
        if (i) out += ", ";
        out += quote(s.columns[i].value);
        Ty t = Ty::Unknown;
        if (info)
          for (const ColumnInfo& c : *info)
            if (sameName(c.name, s.columns[i].value)) t = tyOfDeclared(c.declaredType);
        types.push_back(t);
      }
      out += ")";
    } else if (info) {
      for (const ColumnInfo& c : *info) types.push_back(tyOfDeclared(c.declaredType));
    }
    if (s.query) return out + " " + query(*s.query, &root).sql;
    out += " VALUES (";
    for (size_t i = 0; i < s.values.size(); ++i) {
      if (i) out += ", ";
      Out v = expr(*s.values[i], root);
      out += assigned(*s.values[i], v, i < types.size() ? types[i] : Ty::Unknown);
    }
    return out + ")";
  }

  Source dmlTarget(const TableRef& t, const std::string& flat) {
    Source src;
    src.ref = &t;
    src.table = t.table.back().value;
    if (t.table.size() > 1) src.schema = t.table[0].value;
    src.text = quote(flat);
    if (t.alias) {
      src.exposed = t.alias->value;
      src.sqlName = quote(t.alias->value);
      src.text += " AS " + src.sqlName;
    } else {
      src.exposed = src.table;
      src.sqlName = quote(flat);
    }
    fillColumns(src, tableColumns(flat));
    return src;
  }

  std::string update(const Statement& s, Scope& root) {
    const std::string flat = targetName(s.target);
    root.sources.push_back(dmlTarget(s.target, flat));
    std::string out = "UPDATE " + root.sources[0].text + " SET ";
    for (size_t i = 0; i < s.sets.size(); ++i) {
      if (i) out += ", ";
      const Assignment& a = s.sets[i];
      const OutColumn* col = root.sources[0].column(a.column.value);
      out += quote(a.column.value) + " = " + assigned(*a.value, expr(*a.value, root), col ? col->ty : Ty::Unknown);
    }
    if (s.where) out += " WHERE " + condition(*s.where, root);
    return out;
  }

  std::string remove(const Statement& s, Scope& root) {
    const std::string flat = targetName(s.target);
    root.sources.push_back(dmlTarget(s.target, flat));
    std::string out = "DELETE FROM " + root.sources[0].text;
    if (s.where) out += " WHERE " + condition(*s.where, root);
    return out;
  }

  void fillColumns(Source& src, const std::vector<ColumnInfo>* info) {
    if (!info) return;
    src.known = true;
    for (const ColumnInfo& c : *info) src.columns.push_back({c.name, tyOfDeclared(c.declaredType)});
  }

  // A WHERE condition of a DML statement: (+) has no place there.
  std::string condition(const Expr& e, Scope& scope) { return expr(e, scope).sql; }

  // ---- queries -------------------------------------------------------------------
  QueryOut query(const Query& q, Scope* parent) {
    Scope withScope;
    withScope.parent = parent;
    Scope* scope = parent;
    std::string prefix;
    if (!q.with.empty()) {
      scope = &withScope;
      prefix = "WITH ";
      for (size_t i = 0; i < q.with.size(); ++i) {
        QueryOut sub = query(*q.with[i].query, &withScope);
        if (i) prefix += ", ";
        prefix += quote(q.with[i].name.value) + " AS (" + sub.sql + ")";
        withScope.commonTables.push_back({q.with[i].name.value, std::move(sub.columns), sub.known});
      }
      prefix += " ";
    }
    if (q.terms.size() == 1 && q.terms[0].core) {
      QueryOut out = select(*q.terms[0].core, scope, &q.orderBy);
      out.sql = prefix + out.sql;
      return out;
    }
    QueryOut out;
    for (size_t i = 0; i < q.terms.size(); ++i) {
      const QueryTerm& t = q.terms[i];
      QueryOut term;
      if (t.core) {
        term = select(*t.core, scope, nullptr);
      } else {
        // SQLite takes no parentheses around a member of a compound query.
        term = query(*t.nested, scope);
        term.sql = "SELECT * FROM (" + term.sql + ")";
      }
      switch (t.op) {
        case SetOp::None: break;
        case SetOp::Union: out.sql += " UNION "; break;
        case SetOp::UnionAll: out.sql += " UNION ALL "; break;
        case SetOp::Intersect: out.sql += " INTERSECT "; break;
        case SetOp::Minus: out.sql += " EXCEPT "; break;
      }
      out.sql += term.sql;
      if (i == 0) {
        out.columns = std::move(term.columns);
        out.known = term.known;
      }
    }
    if (!q.orderBy.empty()) {
      // A compound query orders by its result columns only.
      Scope orderScope;
      orderScope.aliases = &out.columns;
      out.sql += orderBy(q.orderBy, orderScope);
    }
    out.sql = prefix + out.sql;
    return out;
  }

  std::string orderBy(const std::vector<OrderItem>& items, Scope& scope) {
    std::string out = " ORDER BY ";
    for (size_t i = 0; i < items.size(); ++i) {
      const OrderItem& item = items[i];
      if (i) out += ", ";
      out += expr(*item.expr, scope).sql;
      out += item.descending ? " DESC" : " ASC";
      // Oracle sorts NULL as the largest value; SQLite as the smallest.
      bool nullsFirst = item.nulls == OrderItem::Nulls::Default ? item.descending : item.nulls == OrderItem::Nulls::First;
      out += nullsFirst ? " NULLS FIRST" : " NULLS LAST";
    }
    return out;
  }

  const CommonTableDef* commonTable(const std::string& name, Scope* scope) const {
    for (Scope* s = scope; s; s = s->parent)
      for (const CommonTableDef& c : s->commonTables)
        if (c.name == name) return &c;
    return nullptr;
  }

  Source source(const TableRef& ref, Scope* parent) {
    Source src;
    src.ref = &ref;
    if (ref.derived) {
      QueryOut q = query(*ref.derived, parent);
      src.text = "(" + q.sql + ")";
      src.columns = std::move(q.columns);
      src.known = q.known;
      if (ref.alias) {
        src.exposed = ref.alias->value;
        src.sqlName = quote(ref.alias->value);
        src.text += " AS " + src.sqlName;
      }
      return src;
    }
    const std::vector<Name>& t = ref.table;
    std::string flat;
    if (t.size() == 1) {
      flat = t[0].value;
      if (const CommonTableDef* c = commonTable(flat, parent)) {
        src.columns = c->columns;
        src.known = c->known;
      } else {
        fillColumns(src, tableColumns(flat));
      }
    } else {
      if (t[0].value == "SYS" && t[1].value == "DUAL") {
        flat = "DUAL";
      } else {
        needRole(t[0].value);
        flat = flatName(t[0].value, t[1].value);
      }
      src.schema = t[0].value;
      fillColumns(src, tableColumns(flat));
    }
    src.table = t.back().value;
    src.text = quote(flat);
    if (ref.alias) {
      src.exposed = ref.alias->value;
      src.sqlName = quote(ref.alias->value);
      src.text += " AS " + src.sqlName;
      src.schema.clear();
      src.table.clear();
    } else {
      src.exposed = t.back().value;
      src.sqlName = quote(flat);
    }
    return src;
  }

  // The name Oracle gives a select item without an alias: its text with
  // the blanks removed and unquoted parts in upper case.
  std::string generatedName(const SelectItem& item) const {
    std::string out;
    for (size_t i = item.firstToken; i < item.endToken && i < tokens_.size(); ++i) {
      const Token& t = tokens_[i];
      if (t.is(TokenKind::QuotedIdentifier)) {
        out += '"' + t.value + '"';
      } else if (t.is(TokenKind::Identifier) || t.is(TokenKind::BindVariable)) {
        out += t.is(TokenKind::BindVariable) ? ":" + t.value : t.value;
      } else {
        for (char c : t.text) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      }
      if (out.size() > 128) break;
    }
    if (out.size() > 128) {
      size_t cut = 128;
      while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
      out.resize(cut);
    }
    return out;
  }

  struct OuterJoinPlan {
    std::vector<bool> optional;
    std::vector<std::vector<const Expr*>> on;  // per source
    std::vector<std::vector<int>> deps;        // per source
    std::vector<const Expr*> remaining;        // WHERE conjuncts left
  };

  void collectMarks(const Expr& e, std::vector<const Expr*>& out) const {
    if (e.kind == ExprKind::Column && e.outerJoin) out.push_back(&e);
    for (const auto& a : e.args) collectMarks(*a, out);
  }

  OuterJoinPlan planOuterJoins(const SelectCore& core, Scope& scope) {
    const size_t n = scope.sources.size();
    OuterJoinPlan plan{std::vector<bool>(n, false), std::vector<std::vector<const Expr*>>(n),
                       std::vector<std::vector<int>>(n), {}};
    if (!core.where) return plan;
    std::vector<const Expr*> conjuncts;
    flattenAnd(*core.where, conjuncts);
    const bool ansi = std::any_of(core.from.begin(), core.from.end(),
                                  [](const TableRef& r) { return r.join != JoinKind::Comma; });
    for (const Expr* c : conjuncts) {
      std::vector<const Expr*> marks;
      collectMarks(*c, marks);
      if (marks.empty()) {
        plan.remaining.push_back(c);
        continue;
      }
      const size_t at = marks[0]->outerJoinOffset;
      if (ansi) fail(at, "old style outer join (+) cannot be used with ANSI joins", "ORA-25156");
      switch (c->kind) {
        case ExprKind::Compare:
        case ExprKind::IsNull:
        case ExprKind::Like:
        case ExprKind::Between: break;
        case ExprKind::Or:
        case ExprKind::InList:
        case ExprKind::InQuery:
          fail(at, "outer join operator (+) not allowed in operand of OR or IN", "ORA-01719");
        default: fail(at, "outer join operator (+) is not allowed here", "ORA-30563");
      }
      // A (+) inside an OR nested deeper in the condition is as wrong.
      if (containsOr(*c)) fail(at, "outer join operator (+) not allowed in operand of OR or IN", "ORA-01719");
      if (hasSubquery(*c)) fail(at, "a column may not be outer-joined to a subquery", "ORA-01799");
      int table = -1;
      for (const Expr* m : marks) {
        Resolved r = resolve(*m, scope);
        if (!r.found || r.scope != &scope || r.source < 0)
          fail(m->outerJoinOffset,
               "outer join operator (+) must mark a column of a table in this FROM clause (qualify the column)",
               "ORA-00904");
        if (table >= 0 && r.source != table)
          fail(m->outerJoinOffset, "a predicate may reference only one outer-joined table", "ORA-01468");
        table = r.source;
      }
      plan.optional[static_cast<size_t>(table)] = true;
      plan.on[static_cast<size_t>(table)].push_back(c);
      std::vector<const Expr*> columns;
      collectColumns(*c, columns);
      for (const Expr* col : columns) {
        if (col->outerJoin) continue;
        Resolved r = resolve(*col, scope);
        if (r.found && r.scope == &scope && r.source >= 0) {
          if (r.source != table) plan.deps[static_cast<size_t>(table)].push_back(r.source);
        } else if (!r.found && r.scope == &scope) {
          fail(col->offset, "cannot tell which table of the outer join this column belongs to: qualify it");
        }
      }
    }
    return plan;
  }

  static bool containsOr(const Expr& e) {
    if (e.kind == ExprKind::Or) return true;
    for (const auto& a : e.args)
      if (containsOr(*a)) return true;
    return false;
  }

  std::string joinConditions(const std::vector<const Expr*>& conds, Scope& scope) {
    std::string out;
    for (size_t i = 0; i < conds.size(); ++i) {
      if (i) out += " AND ";
      out += expr(*conds[i], scope).sql;
    }
    return out;
  }

  QueryOut select(const SelectCore& core, Scope* parent, const std::vector<OrderItem>* order) {
    Scope scope;
    scope.parent = parent;
    // Derived tables cannot see the tables beside them, only the enclosing query.
    for (const TableRef& ref : core.from) scope.sources.push_back(source(ref, parent));
    OuterJoinPlan plan = planOuterJoins(core, scope);

    QueryOut out;
    std::string items;
    for (size_t i = 0; i < core.items.size(); ++i) {
      const SelectItem& item = core.items[i];
      if (i) items += ", ";
      if (item.star) {
        if (item.starQualifier.empty()) {
          items += "*";
          for (const Source& s : scope.sources) {
            if (!s.known) out.known = false;
            out.columns.insert(out.columns.end(), s.columns.begin(), s.columns.end());
          }
        } else {
          const Source* s = starSource(item.starQualifier, scope);
          if (!s) fail(item.offset, "invalid identifier in " + item.starQualifier.back().value + ".*", "ORA-00904");
          items += s->sqlName + ".*";
          if (!s->known) out.known = false;
          out.columns.insert(out.columns.end(), s->columns.begin(), s->columns.end());
        }
        continue;
      }
      Out o = expr(*item.expr, scope);
      std::string name;
      if (item.alias)
        name = item.alias->value;
      else if (item.expr->kind == ExprKind::Column && !isPackageCall(*item.expr))
        name = item.expr->names.back().value;
      else
        name = generatedName(item);
      items += o.sql + " AS " + quote(name);
      out.columns.push_back({name, o.ty});
    }

    // FROM: the tables every row has, then the optional ones.
    std::string from;
    bool first = true;
    for (size_t i = 0; i < scope.sources.size(); ++i) {
      if (plan.optional[i]) continue;
      const Source& s = scope.sources[i];
      const TableRef& ref = *s.ref;
      if (first) {
        from += s.text;
      } else {
        switch (ref.join) {
          case JoinKind::Comma: from += ", " + s.text; break;
          case JoinKind::Inner: from += " JOIN " + s.text + " ON " + expr(*ref.on, scope).sql; break;
          case JoinKind::Left: from += " LEFT JOIN " + s.text + " ON " + expr(*ref.on, scope).sql; break;
          case JoinKind::Cross: from += " CROSS JOIN " + s.text; break;
        }
      }
      first = false;
    }
    if (first && !scope.sources.empty()) {
      // Every table optional: two of them outer-joined to each other, or
      // an outer join to nothing.
      bool cycle = true;
      for (size_t i = 0; i < plan.deps.size(); ++i)
        if (plan.deps[i].empty()) cycle = false;
      if (cycle) fail(plan.on[0][0]->offset, "two tables cannot be outer-joined to each other", "ORA-01416");
      fail(plan.on[0][0]->offset, "every table of the FROM clause is marked with (+): none is outer-joined to another");
    }
    std::vector<bool> placed(scope.sources.size());
    for (size_t i = 0; i < placed.size(); ++i) placed[i] = !plan.optional[i];
    for (;;) {
      int next = -1, pending = -1;
      for (size_t i = 0; i < placed.size() && next < 0; ++i) {
        if (placed[i]) continue;
        if (pending < 0) pending = static_cast<int>(i);
        bool ready = true;
        for (int d : plan.deps[i])
          if (!placed[static_cast<size_t>(d)]) ready = false;
        if (ready) next = static_cast<int>(i);
      }
      if (next < 0) {
        if (pending < 0) break;
        fail(plan.on[static_cast<size_t>(pending)][0]->offset, "two tables cannot be outer-joined to each other",
             "ORA-01416");
      }
      const size_t k = static_cast<size_t>(next);
      allowOuterMarks_ = true;
      from += " LEFT JOIN " + scope.sources[k].text + " ON " + joinConditions(plan.on[k], scope);
      allowOuterMarks_ = false;
      placed[k] = true;
    }

    checkGrouping(core, scope);

    std::string sql = core.distinct ? "SELECT DISTINCT " : "SELECT ";
    sql += items;
    sql += " FROM " + from;
    if (!plan.remaining.empty()) sql += " WHERE " + joinConditions(plan.remaining, scope);
    if (!core.groupBy.empty()) {
      sql += " GROUP BY ";
      for (size_t i = 0; i < core.groupBy.size(); ++i) {
        if (i) sql += ", ";
        sql += expr(*core.groupBy[i], scope).sql;
      }
    }
    if (core.having) sql += " HAVING " + expr(*core.having, scope).sql;
    if (order && !order->empty()) {
      scope.aliases = &out.columns;
      sql += orderBy(*order, scope);
      scope.aliases = nullptr;
    }
    out.sql = std::move(sql);
    return out;
  }

  // ---- GROUP BY ------------------------------------------------------------------
  // Oracle refuses a grouped query whose select list or HAVING reads a
  // column outside the GROUP BY expressions and the aggregates (SQLite would
  // take the column from some row of the group).
  static bool isAggregate(const Expr& e) {
    if (e.kind != ExprKind::Function || e.names.size() != 1) return false;
    const std::string& n = e.names[0].value;
    return n == "COUNT" || n == "SUM" || n == "AVG" || n == "MIN" || n == "MAX";
  }

  static bool hasAggregate(const Expr& e) {
    if (isAggregate(e)) return true;
    for (const auto& a : e.args)
      if (hasAggregate(*a)) return true;
    return false;
  }

  // Whether two column references name the same column: by the table each
  // resolves to, or, where that is unknown, by their names.
  bool sameColumn(const Expr& a, const Expr& b, Scope& scope) {
    Resolved ra = resolve(a, scope), rb = resolve(b, scope);
    if (ra.found && rb.found)
      return ra.scope == rb.scope && ra.source == rb.source && sameName(a.names.back().value, b.names.back().value);
    if (!sameName(a.names.back().value, b.names.back().value)) return false;
    if (a.names.size() > 1 && b.names.size() > 1)
      return sameName(a.names[a.names.size() - 2].value, b.names[b.names.size() - 2].value);
    return true;
  }

  bool sameExpr(const Expr& a, const Expr& b, Scope& scope) {
    if (a.kind != b.kind || a.text != b.text || a.negated != b.negated || a.distinct != b.distinct ||
        a.simpleCase != b.simpleCase || a.hasElse != b.hasElse || a.args.size() != b.args.size() ||
        a.query || b.query)
      return false;
    if (a.kind == ExprKind::Column) return a.outerJoin == b.outerJoin && sameColumn(a, b, scope);
    if (a.kind == ExprKind::Function) {
      if (a.names.size() != b.names.size()) return false;
      for (size_t i = 0; i < a.names.size(); ++i)
        if (a.names[i].value != b.names[i].value) return false;
    }
    for (size_t i = 0; i < a.args.size(); ++i)
      if (!sameExpr(*a.args[i], *b.args[i], scope)) return false;
    return true;
  }

  void checkGrouped(const Expr& e, const SelectCore& core, Scope& scope, const char* code) {
    for (const auto& g : core.groupBy)
      if (sameExpr(e, *g, scope)) return;
    if (isAggregate(e) || e.query) return;
    if (e.kind == ExprKind::Column) {
      if (isPackageCall(e)) return;
      Resolved r = resolve(e, scope);
      if (r.found && r.scope != &scope) return;  // a column of an enclosing query is a constant here
      if (!r.found) {
        // Unknown table: only certain when there is no enclosing query.
        for (Scope* p = scope.parent; p; p = p->parent)
          if (!p->sources.empty()) return;
      }
      fail(e.offset,
           std::string(code == std::string("ORA-00937") ? "not a single-group group function"
                                                        : "not a GROUP BY expression") +
               " (" + e.names.back().value + ")",
           code);
    }
    for (const auto& a : e.args) checkGrouped(*a, core, scope, code);
  }

  void checkGrouping(const SelectCore& core, Scope& scope) {
    bool grouped = !core.groupBy.empty() || core.having;
    for (const SelectItem& item : core.items)
      if (item.expr && hasAggregate(*item.expr)) grouped = true;
    if (!grouped) return;
    const char* code = core.groupBy.empty() ? "ORA-00937" : "ORA-00979";
    for (const SelectItem& item : core.items)
      if (item.expr) checkGrouped(*item.expr, core, scope, code);
    if (core.having) checkGrouped(*core.having, core, scope, code);
  }

  const Source* starSource(const std::vector<Name>& q, Scope& scope) const {
    for (const Source& s : scope.sources) {
      if (q.size() == 1 && !s.exposed.empty() && s.exposed == q[0].value) return &s;
      if (q.size() == 2 && s.schema == q[0].value && s.table == q[1].value) return &s;
    }
    return nullptr;
  }

  static bool isPackageCall(const Expr& e) {
    return e.kind == ExprKind::Column && e.names.size() == 3 && isKnownSchema(e.names[0].value) &&
           isKnownPackage(e.names[1].value);
  }

  // ---- names -----------------------------------------------------------------------
  Resolved resolve(const Expr& e, Scope& s) {
    const std::vector<Name>& n = e.names;
    Resolved r;
    if (n.size() == 1) {
      const std::string& name = n[0].value;
      r.sql = quote(name);
      for (Scope* sc = &s; sc; sc = sc->parent) {
        if (sc->aliases) {
          for (const OutColumn& c : *sc->aliases)
            if (sameName(c.name, name)) return {true, sc, -1, c.ty, quote(name)};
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
          r.ty = sc->sources[static_cast<size_t>(hit)].column(name)->ty;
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
          if (const OutColumn* c = src.column(n[1].value)) r.ty = c->ty;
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
          if (const OutColumn* c = src.column(n[2].value)) r.ty = c->ty;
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

  Out column(const Expr& e, Scope& s) {
    if (e.outerJoin && !allowOuterMarks_)
      fail(e.outerJoinOffset, "outer join operator (+) is not allowed here", "ORA-30563");
    if (isPackageCall(e)) {
      needRole(e.names[0].value);
      return {flatName(flatName(e.names[0].value, e.names[1].value), e.names[2].value) + "()", Ty::Unknown};
    }
    if (e.names.size() == 2 && isKnownSchema(e.names[0].value)) {
      // A schema-level function without arguments, unless a table is so named.
      bool table = false;
      for (Scope* sc = &s; sc && !table; sc = sc->parent)
        for (const Source& src : sc->sources)
          if (src.exposed == e.names[0].value) table = true;
      if (!table) {
        needRole(e.names[0].value);
        std::string fn = flatName(e.names[0].value, e.names[1].value);
        if (!isPlainName(fn)) fail(e.offset, "Function name " + fn + " is not supported");
        return {fn + "()", Ty::Unknown};
      }
    }
    Resolved r = resolve(e, s);
    return {r.sql, r.ty};
  }

  // ---- conversions -------------------------------------------------------------------
  // `o` (the emitted `e`) converted to type `to` as Oracle converts implicitly.
  std::string convert(const Expr& e, const Out& o, Ty to) {
    if (to == Ty::Unknown || o.ty == Ty::Unknown || o.ty == to) return o.sql;
    switch (to) {
      case Ty::Date:
        if (o.ty == Ty::Text) return "RS_AS_DATE(" + o.sql + ")";
        typeError(e.offset, Ty::Date, o.ty);
      case Ty::Number:
        if (o.ty == Ty::Text) {
          if (e.kind == ExprKind::String) {
            if (auto d = tryParseOracleNumber(e.text)) return numberLiteral(*d);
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
  Ty compareType(const Expr& a, Ty ta, const Expr& b, Ty tb) const {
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
  std::string compared(const Expr& e, const Out& o, Ty t) {
    if (t == Ty::Date && o.ty == Ty::Unknown && e.kind == ExprKind::Bind) return "RS_AS_DATE(" + o.sql + ")";
    return convert(e, o, t);
  }

  // ---- expressions -------------------------------------------------------------------
  Out expr(const Expr& e, Scope& s) {
    switch (e.kind) {
      case ExprKind::Null: return {"NULL", Ty::Unknown};
      case ExprKind::Number: {
        auto d = tryParseOracleNumber(e.text);
        if (!d) fail(e.offset, "invalid number literal", "ORA-01722");
        return {numberLiteral(*d), Ty::Number};
      }
      case ExprKind::String: return {stringLiteral(e.text), Ty::Text};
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
        return {"RS_USER()", Ty::Text};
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
        return {"(" + compared(*e.args[0], a, t) + " " + e.text + " " + compared(*e.args[1], b, t) + ")", Ty::Unknown};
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
        return {"(" + a.sql + (e.negated ? " NOT IN (" : " IN (") + q.sql + "))", Ty::Unknown};
      }
      case ExprKind::Exists: {
        QueryOut q = query(*e.query, &s);
        return {(e.negated ? "(NOT EXISTS (" : "(EXISTS (") + q.sql + "))", Ty::Unknown};
      }
      case ExprKind::Subquery: {
        QueryOut q = query(*e.query, &s);
        return {"(" + q.sql + ")", q.columns.empty() ? Ty::Unknown : q.columns[0].ty};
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
  std::string numeric(const Expr& e, const Out& o) {
    if (o.ty == Ty::Date) typeError(e.offset, Ty::Number, Ty::Date);
    return convert(e, o, Ty::Number);
  }

  Out arith(const Expr& e, Scope& s) {
    const Expr& l = *e.args[0];
    const Expr& r = *e.args[1];
    Out a = expr(l, s), b = expr(r, s);
    const char op = e.text[0];
    Ty result = Ty::Number;
    std::string x, y;
    if ((op == '+' || op == '-') && (a.ty == Ty::Date || b.ty == Ty::Date)) {
      if (a.ty == Ty::Date && b.ty == Ty::Date) {
        if (op == '+') fail(e.offset, "date + date not allowed", "ORA-00975");
        return {"(" + a.sql + " - " + b.sql + ")", Ty::Number};
      }
      if (b.ty == Ty::Date && op == '-') typeError(l.offset, Ty::Date, a.ty);
      x = a.ty == Ty::Date ? a.sql : numeric(l, a);
      y = b.ty == Ty::Date ? b.sql : numeric(r, b);
      result = Ty::Date;
    } else {
      x = numeric(l, a);
      y = numeric(r, b);
    }
    if (op == '/') return {"RS_DIV(" + x + ", " + y + ")", result};
    return {"(" + x + " " + e.text + " " + y + ")", result};
  }

  Out concat(const Expr& e, Scope& s) {
    std::vector<std::string> parts;
    for (const auto& a : e.args) {
      Out o = expr(*a, s);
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
    return {call + ")", Ty::Text};
  }

  // BETWEEN and IN (list): the value and every item compared in one type.
  Out valueList(const Expr& e, Scope& s) {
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
  Ty resultType(const std::vector<const Expr*>& exprs, const std::vector<Out>& outs) const {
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

  Out caseExpr(const Expr& e, Scope& s) {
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
    if (e.simpleCase) {
      // CASE x WHEN v ...: x and the values compared in one type.
      Out x = expr(*e.args[0], s);
      t = x.ty;
      for (size_t w = 0; w < whens.size(); ++w) {
        const Ty pair = compareType(*e.args[0], x.ty, *e.args[pairsBegin + 2 * w], whens[w].ty);
        if (pair != Ty::Unknown && (t == Ty::Unknown || t == Ty::Text)) t = pair;
      }
      out += " " + compared(*e.args[0], x, t);
    }
    for (size_t w = 0; w < whens.size(); ++w) {
      const Expr& we = *e.args[pairsBegin + 2 * w];
      out += " WHEN " + (e.simpleCase ? compared(we, whens[w], t) : whens[w].sql) + " THEN " + results[w].sql;
    }
    if (e.hasElse) out += " ELSE " + results.back().sql;
    return {out + " END", resultType(resultExprs, results)};
  }

  // DECODE(x, s1, r1, ..., [default]): x matches a search value as = does,
  // and NULL matches NULL. x is emitted once, whatever the number of pairs.
  Out decode(const Expr& e, Scope& s) {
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
      if (simple) {
        out += " WHEN " + xs + (se.kind == ExprKind::Null ? " IS NULL" : " IS " + sv);
      } else if (se.kind == ExprKind::Null) {
        out += " WHEN " + sentinel;
      } else {
        out += " WHEN " + (isSimple(se) ? sv : "COALESCE(" + sv + ", " + sentinel + ")");
      }
      out += " THEN " + result(*e.args[2 + 2 * k], results[k]);
    }
    if (hasDefault) out += " ELSE " + result(*e.args.back(), def);
    return {out + " END", rt};
  }

  // Conversion for DECODE's comparisons, where text may also have to become
  // the search type and a date or number text.
  std::string convertTo(const Expr& e, const Out& o, Ty to) {
    if (to == Ty::Date && o.ty == Ty::Unknown && e.kind == ExprKind::Bind) return "RS_AS_DATE(" + o.sql + ")";
    return convert(e, o, to);
  }

  void arity(const Expr& e, size_t lo, size_t hi) const {
    if (e.args.size() < lo || e.args.size() > hi)
      fail(e.offset, "invalid number of arguments for " + e.names.back().value, "ORA-00909");
  }

  // The arguments as text for Oracle's text functions (dates in the
  // session's format; numbers are turned into text by the function).
  std::string textArgs(const Expr& e, Scope& s, size_t from = 0) {
    std::string out;
    for (size_t i = from; i < e.args.size(); ++i) {
      if (i > from) out += ", ";
      Out o = expr(*e.args[i], s);
      out += o.ty == Ty::Date ? convert(*e.args[i], o, Ty::Text) : o.sql;
    }
    return out;
  }

  std::string plainArgs(const Expr& e, Scope& s) {
    std::string out;
    for (size_t i = 0; i < e.args.size(); ++i) {
      if (i) out += ", ";
      out += expr(*e.args[i], s).sql;
    }
    return out;
  }

  Out call(const Expr& e, Scope& s) {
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
      if (n == "SUM" || n == "AVG")
        arg = numeric(*e.args[0], a);
      else if (n != "COUNT")
        t = a.ty;
      return {n + "(" + (e.distinct ? "DISTINCT " : "") + arg + ")", t};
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
      return {"NULLIF(" + compared(*e.args[0], a, t) + ", " + compared(*e.args[1], b, t) + ")", a.ty};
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
      return {"CHAR(" + numeric(*e.args[0], x) + ")", Ty::Text};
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

  Out schemaFunction(const Expr& e, Scope& s) {
    const std::vector<Name>& n = e.names;
    if (n.size() > 3) fail(e.offset, "Too many parts in a function name", "ORA-00904");
    needRole(n[0].value);
    std::string fn = flatName(n[0].value, n[1].value);
    if (n.size() == 3) fn = flatName(fn, n[2].value);
    if (!isPlainName(fn)) fail(e.offset, "Function name " + fn + " is not supported");
    return {fn + "(" + plainArgs(e, s) + ")", Ty::Unknown};
  }

  std::string_view sql_;
  const std::vector<Token>& tokens_;
  const SessionState& state_;
  SchemaInfo* schema_;
  bool allowOuterMarks_ = false;
};

}  // namespace

std::string emitSqlite(std::string_view sql, const std::vector<Token>& significant, const ast::Statement& statement,
                       const SessionState& state, SchemaInfo* schema, std::vector<bool>* dateColumns) {
  return Emitter(sql, significant, state, schema).statement(statement, dateColumns);
}

}  // namespace rs::db::embedded
