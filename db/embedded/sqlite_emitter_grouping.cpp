// Oracle's GROUP BY rules: a grouped query whose select list or HAVING reads
// a column outside the GROUP BY expressions and the aggregates is refused
// (SQLite would take the column from some row of the group).
#include "db/embedded/sqlite_emitter_internal.h"

#include <algorithm>

namespace rs::db::embedded::sqlite_emit {

bool Emitter::isAggregate(const Expr& e) {
  if (e.kind != ExprKind::Function || e.names.size() != 1) return false;
  const std::string& n = e.names[0].value;
  return n == "COUNT" || n == "SUM" || n == "AVG" || n == "MIN" || n == "MAX";
}

bool Emitter::hasAggregate(const Expr& e) {
  if (isAggregate(e)) return true;
  for (const auto& a : e.args)
    if (hasAggregate(*a)) return true;
  return false;
}

// Whether two column references name the same column: by the table each
// resolves to, or, where that is unknown, by their names.
bool Emitter::sameColumn(const Expr& a, const Expr& b, Scope& scope) {
  Resolved ra = resolve(a, scope), rb = resolve(b, scope);
  if (ra.found && rb.found)
    return ra.scope == rb.scope && ra.source == rb.source && sameName(a.names.back().value, b.names.back().value);
  if (!sameName(a.names.back().value, b.names.back().value)) return false;
  if (a.names.size() > 1 && b.names.size() > 1)
    return sameName(a.names[a.names.size() - 2].value, b.names[b.names.size() - 2].value);
  return true;
}

bool Emitter::sameExpr(const Expr& a, const Expr& b, Scope& scope) {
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

void Emitter::checkGrouped(const Expr& e, const SelectCore& core, Scope& scope, const char* code) {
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

void Emitter::checkGrouping(const SelectCore& core, Scope& scope, const std::vector<OrderItem>* order,
                            const std::vector<OutColumn>& columns) {
  bool grouped = !core.groupBy.empty() || core.having;
  for (const SelectItem& item : core.items)
    if (item.expr && hasAggregate(*item.expr)) grouped = true;
  if (!grouped) return;
  const char* code = core.groupBy.empty() ? "ORA-00937" : "ORA-00979";
  for (const SelectItem& item : core.items)
    if (item.expr) checkGrouped(*item.expr, core, scope, code);
  if (core.having) checkGrouped(*core.having, core, scope, code);
  // ORDER BY sorts the groups: by what the select list gives (by name or
  // position), group expressions and aggregates.
  if (!order) return;
  for (const OrderItem& item : *order) {
    const Expr& e = *item.expr;
    const bool selected = e.kind == ExprKind::Column && e.names.size() == 1 &&
                          std::any_of(columns.begin(), columns.end(),
                                      [&](const OutColumn& c) { return c.name == e.names[0].value; });
    if (!selected) checkGrouped(e, core, scope, code);
  }
}

}  // namespace rs::db::embedded::sqlite_emit
