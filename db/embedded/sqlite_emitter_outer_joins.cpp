// Oracle's (+) outer joins: which tables of a SELECT are optional, which
// WHERE conjuncts become their ON conditions, and the order of the FROM clause.
#include "db/embedded/sqlite_emitter_internal.h"

#include <algorithm>

namespace rs::db::embedded::sqlite_emit {

namespace {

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

}  // namespace

void Emitter::collectMarks(const Expr& e, std::vector<const Expr*>& out) const {
  if (e.kind == ExprKind::Column && e.outerJoin) out.push_back(&e);
  for (const auto& a : e.args) collectMarks(*a, out);
}

Emitter::OuterJoinPlan Emitter::planOuterJoins(const SelectCore& core, Scope& scope) {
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

// The FROM clause: the tables every row has, in their order, then each optional
// table as LEFT JOIN ... ON its (+) conjuncts, once the tables they read are joined.
std::string Emitter::fromClause(const OuterJoinPlan& plan, Scope& scope) {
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
  return from;
}

bool Emitter::containsOr(const Expr& e) {
  if (e.kind == ExprKind::Or) return true;
  for (const auto& a : e.args)
    if (containsOr(*a)) return true;
  return false;
}

std::string Emitter::joinConditions(const std::vector<const Expr*>& conds, Scope& scope) {
  std::string out;
  for (size_t i = 0; i < conds.size(); ++i) {
    if (i) out += " AND ";
    out += expr(*conds[i], scope).sql;
  }
  return out;
}

}  // namespace rs::db::embedded::sqlite_emit
