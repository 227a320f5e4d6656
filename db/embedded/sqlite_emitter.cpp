// Statements and queries: SELECT (with WITH, set operators, ORDER BY and
// Oracle's NULL ordering), INSERT, UPDATE and DELETE written for SQLite.
#include "db/embedded/sqlite_emitter.h"

#include "base/text_encoding.h"
#include "db/embedded/column_rules.h"
#include "db/embedded/column_types.h"
#include "db/embedded/dialect.h"
#include "db/embedded/session_state.h"
#include "db/embedded/sqlite_emitter_internal.h"

namespace rs::db::embedded::sqlite_emit {

namespace {

std::string stringLiteral(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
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

}  // namespace

std::string Emitter::statement(const Statement& s, std::vector<bool>* dateColumns) {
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

const std::vector<ColumnInfo>* Emitter::tableColumns(const std::string& flat) {
  return schema_ ? schema_->columns(flat) : nullptr;
}

std::string Emitter::targetName(const TableRef& t) {
  requireStoredCase(t.table);
  if (t.table.size() == 1) return userTable(t.table[0].value);
  needRole(t.table[0].value);
  return userTable(flatName(t.table[0].value, t.table[1].value));
}

// The server's schemas and tables are all named in upper case, as Oracle
// stores an unquoted name: a quoted name in another case names none of
// them (SQLite would find the table whatever the case).
void Emitter::requireStoredCase(const std::vector<Name>& table) const {
  for (const Name& part : table)
    if (part.quoted && part.value != asciiUpper(part.value))
      throw DatabaseError("ORA-00942", "table or view does not exist");
}

// A table a user statement names: the server's own are not there for it.
std::string Emitter::userTable(const std::string& flat) const {
  if (isServerTable(flat)) throw DatabaseError("ORA-00942", "table or view does not exist");
  return flat;
}

// The value stored into a column of type `to`, converted as Oracle converts.
std::string Emitter::assigned(const Expr& e, Out o, Ty to) {
  if (to == Ty::Unknown || o.ty == to) return o.sql;
  if (to == Ty::Date && (o.ty == Ty::Text || e.kind == ExprKind::Bind)) return "RS_AS_DATE(" + o.sql + ")";
  if (to == Ty::Text && e.kind == ExprKind::Bind) return "RS_TO_CHAR(" + o.sql + ")";
  return convert(e, o, to);
}

// The value of `e` stored into `column` (of type `to`). Into NUMBER(p,s)
// it goes as its decimal where a double would round it first
// (0.49999999999999999 would reach the column as 0.5, and then 1).
std::string Emitter::stored(const Expr& e, Scope& s, const ColumnInfo* column, Ty to) {
  const bool rounded = column && columnRule(column->declaredType).kind == ColumnRule::Kind::Number;
  return assigned(e, rounded ? exactNumber(e, s) : expr(e, s), to);
}

// The target column's declared type, when the schema lists it.
const ColumnInfo* Emitter::targetColumn(const std::vector<ColumnInfo>* info, const std::string& name) const {
  if (info)
    for (const ColumnInfo& c : *info)
      if (sameName(c.name, name)) return &c;
  return nullptr;
}

// A value stored into `column` of table `flat`, held to the column's size
// as Oracle holds it (column_rules.h).
std::string Emitter::fitted(const std::string& sql, const ColumnInfo* column, const std::string& flat) const {
  if (!column) return sql;
  const ColumnRule rule = columnRule(column->declaredType);
  if (rule.kind == ColumnRule::Kind::None) return sql;
  const size_t split = flat.find("__");
  const std::string owner = split == std::string::npos ? state_.userName : flat.substr(0, split);
  const std::string table = split == std::string::npos ? flat : flat.substr(split + 2);
  const std::string name = stringLiteral(quote(owner) + "." + quote(table) + "." + quote(column->name));
  if (rule.kind == ColumnRule::Kind::Text)
    return (rule.blankPadded ? "RS_FIT_CHAR(" : "RS_FIT_TEXT(") + sql + ", " + std::to_string(rule.size) + ", " +
           name + ")";
  return "RS_FIT_NUMBER(" + sql + ", " + std::to_string(rule.size) + ", " + std::to_string(rule.scale) + ", " + name +
         ")";
}

std::string Emitter::insert(const Statement& s, Scope& root) {
  const std::string flat = targetName(s.target);
  const std::vector<ColumnInfo>* info = tableColumns(flat);
  std::vector<const ColumnInfo*> targets;  // per value; null where unknown
  std::string out = "INSERT INTO " + quote(flat);
  if (!s.columns.empty()) {
    out += " (";
    for (size_t i = 0; i < s.columns.size(); ++i) {
      for (size_t k = 0; k < i; ++k)
        if (sameName(s.columns[k].value, s.columns[i].value))
          fail(s.columns[i].offset, "duplicate column name", "ORA-00957");
      if (i) out += ", ";
      out += quote(s.columns[i].value);
      targets.push_back(targetColumn(info, s.columns[i].value));
      if (targets.back() && s.columns[i].quoted && targets.back()->name != s.columns[i].value)
        fail(s.columns[i].offset, quote(s.columns[i].value) + ": invalid identifier", "ORA-00904");
    }
    out += ")";
  } else if (info) {
    for (const ColumnInfo& c : *info) targets.push_back(&c);
  }
  auto target = [&](size_t i) { return i < targets.size() ? targets[i] : nullptr; };
  if (s.query) {
    const std::string rows = query(*s.query, &root).sql;
    bool anyRule = false;
    for (const ColumnInfo* c : targets)
      if (c && columnRule(c->declaredType).kind != ColumnRule::Kind::None) anyRule = true;
    if (!anyRule) return out + " " + rows;
    // The query's columns renamed by position, each held to its column's size.
    std::string names, values;
    for (size_t i = 0; i < targets.size(); ++i) {
      const std::string n = quote("C" + std::to_string(i + 1));
      names += (i ? ", " : "") + n;
      values += (i ? ", " : "") + fitted(n, target(i), flat);
    }
    return out + " WITH \"RS_ROWS\"(" + names + ") AS (" + rows + ") SELECT " + values + " FROM \"RS_ROWS\"";
  }
  out += " VALUES (";
  for (size_t i = 0; i < s.values.size(); ++i) {
    if (i) out += ", ";
    const ColumnInfo* c = target(i);
    out += fitted(stored(*s.values[i], root, c, c ? tyOfDeclared(c->declaredType) : Ty::Unknown), c, flat);
  }
  return out + ")";
}

Source Emitter::dmlTarget(const TableRef& t, const std::string& flat) {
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

std::string Emitter::update(const Statement& s, Scope& root) {
  const std::string flat = targetName(s.target);
  root.sources.push_back(dmlTarget(s.target, flat));
  std::string out = "UPDATE " + root.sources[0].text + " SET ";
  for (size_t i = 0; i < s.sets.size(); ++i) {
    if (i) out += ", ";
    const Assignment& a = s.sets[i];
    for (size_t k = 0; k < i; ++k)
      if (sameName(s.sets[k].column.value, a.column.value))
        fail(a.column.offset, "duplicate column name", "ORA-00957");
    const OutColumn* col = root.sources[0].column(a.column.value);
    if (col && a.column.quoted && col->name != a.column.value)
      fail(a.column.offset, quote(a.column.value) + ": invalid identifier", "ORA-00904");
    const ColumnInfo* target = targetColumn(tableColumns(flat), a.column.value);
    out += quote(a.column.value) + " = " +
           fitted(stored(*a.value, root, target, col ? col->ty : Ty::Unknown), target, flat);
  }
  if (s.where) out += " WHERE " + condition(*s.where, root);
  return out;
}

std::string Emitter::remove(const Statement& s, Scope& root) {
  const std::string flat = targetName(s.target);
  root.sources.push_back(dmlTarget(s.target, flat));
  std::string out = "DELETE FROM " + root.sources[0].text;
  if (s.where) out += " WHERE " + condition(*s.where, root);
  return out;
}

void Emitter::fillColumns(Source& src, const std::vector<ColumnInfo>* info) {
  if (!info) return;
  src.known = true;
  for (const ColumnInfo& c : *info)
    src.columns.push_back({c.name, tyOfDeclared(c.declaredType), columnRule(c.declaredType).blankPadded});
}

// A WHERE condition of a DML statement: (+) has no place there.
std::string Emitter::condition(const Expr& e, Scope& scope) { return expr(e, scope).sql; }

QueryOut Emitter::query(const Query& q, Scope* parent) {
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

std::string Emitter::orderBy(const std::vector<OrderItem>& items, Scope& scope) {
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

const CommonTableDef* Emitter::commonTable(const std::string& name, Scope* scope) const {
  for (Scope* s = scope; s; s = s->parent)
    for (const CommonTableDef& c : s->commonTables)
      if (c.name == name) return &c;
  return nullptr;
}

Source Emitter::source(const TableRef& ref, Scope* parent) {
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
      requireStoredCase(t);
      fillColumns(src, tableColumns(userTable(flat)));
    }
  } else {
    requireStoredCase(t);
    if (t[0].value == "SYS" && t[1].value == "DUAL") {
      flat = "DUAL";
    } else {
      needRole(t[0].value);
      flat = userTable(flatName(t[0].value, t[1].value));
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
std::string Emitter::generatedName(const SelectItem& item) const {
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

QueryOut Emitter::select(const SelectCore& core, Scope* parent, const std::vector<OrderItem>* order) {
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
    out.columns.push_back({name, o.ty, o.padded});
  }

  const std::string from = fromClause(plan, scope);

  checkGrouping(core, scope, order, out.columns);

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

const Source* Emitter::starSource(const std::vector<Name>& q, Scope& scope) const {
  for (const Source& s : scope.sources) {
    if (q.size() == 1 && !s.exposed.empty() && s.exposed == q[0].value) return &s;
    if (q.size() == 2 && s.schema == q[0].value && s.table == q[1].value) return &s;
  }
  return nullptr;
}

}  // namespace rs::db::embedded::sqlite_emit

namespace rs::db::embedded {

std::string emitSqlite(std::string_view sql, const std::vector<Token>& significant, const ast::Statement& statement,
                       const SessionState& state, SchemaInfo* schema, std::vector<bool>* dateColumns) {
  return sqlite_emit::Emitter(sql, significant, state, schema).statement(statement, dateColumns);
}

}  // namespace rs::db::embedded
