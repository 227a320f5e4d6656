#pragma once
// The Oracle-to-SQLite statement writer behind emitSqlite (sqlite_emitter.h),
// shared by its parts:
//   sqlite_emitter.cpp              statements (SELECT, INSERT, UPDATE, DELETE) and queries
//   sqlite_emitter_outer_joins.cpp  (+) outer joins: which tables are optional, FROM order
//   sqlite_emitter_grouping.cpp     Oracle's GROUP BY rules
//   sqlite_emitter_expressions.cpp  names, expressions and Oracle's implicit type conversions
//   sqlite_emitter_functions.cpp    function calls (DECODE, NVL, TO_CHAR, ...)
// Internal to the dialect.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/embedded/oracle_formats.h"
#include "db/embedded/sql_ast.h"
#include "db/embedded/sql_tokenizer.h"

namespace rs::db::embedded {

struct SessionState;
class SchemaInfo;
struct ColumnInfo;

namespace sqlite_emit {

using namespace ast;

// What the translation knows of an expression's Oracle type. Unknown covers
// bind variables, NULL and columns of tables it cannot see.
enum class Ty { Unknown, Number, Text, Date };

// A name as a quoted SQLite identifier.
std::string quote(std::string_view name);
// Names compared without regard to ASCII case.
bool sameName(std::string_view a, std::string_view b);

struct OutColumn {
  std::string name;
  Ty ty = Ty::Unknown;
  bool padded = false;  // a CHAR column (see Out)
};

// A FROM item of a query (or the target of an UPDATE or DELETE).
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

// The tables a query level sees; names not found here are looked up in `parent`.
struct Scope {
  Scope* parent = nullptr;
  std::vector<Source> sources;
  std::vector<CommonTableDef> commonTables;
  const std::vector<OutColumn>* aliases = nullptr;  // select-list names ORDER BY may use
};

// An emitted expression and its Oracle type. `padded`: one of Oracle's
// blank-padded values (a CHAR column, a text literal, USER, || of such);
// two of them compare as if the shorter had blanks to the other's length,
// anything else compares as written (column_rules.h).
struct Out {
  std::string sql;
  Ty ty = Ty::Unknown;
  bool padded = false;
};

struct QueryOut {
  std::string sql;
  std::vector<OutColumn> columns;
  bool known = true;
};

// Where a column reference points: the scope and source, or not found
// (`scope` then says where a table of unknown columns might hold it).
struct Resolved {
  bool found = false;
  Scope* scope = nullptr;
  int source = -1;
  Ty ty = Ty::Unknown;
  std::string sql;
  bool padded = false;
};

// `sql`, the emitted form of `a` or `b`, marked for Oracle's blank-padded
// comparison when `a` and `b` are both blank-padded: an explicit collation
// on either operand of a comparison decides it.
std::string paddedIfBoth(const Out& a, const Out& b, std::string sql);

class Emitter {
 public:
  Emitter(std::string_view sql, const std::vector<Token>& tokens, const SessionState& state, SchemaInfo* schema)
      : sql_(sql), tokens_(tokens), state_(state), schema_(schema) {}

  std::string statement(const Statement& s, std::vector<bool>* dateColumns);

 private:
  // ---- statements and queries (sqlite_emitter.cpp) ----
  const std::vector<ColumnInfo>* tableColumns(const std::string& flat);
  std::string targetName(const TableRef& t);
  void requireStoredCase(const std::vector<Name>& table) const;
  std::string userTable(const std::string& flat) const;
  std::string assigned(const Expr& e, Out o, Ty to);
  const ColumnInfo* targetColumn(const std::vector<ColumnInfo>* info, const std::string& name) const;
  std::string fitted(const std::string& sql, const ColumnInfo* column, const std::string& flat) const;
  std::string stored(const Expr& e, Scope& s, const ColumnInfo* column, Ty to);
  std::string insert(const Statement& s, Scope& root);
  Source dmlTarget(const TableRef& t, const std::string& flat);
  std::string update(const Statement& s, Scope& root);
  std::string remove(const Statement& s, Scope& root);
  void fillColumns(Source& src, const std::vector<ColumnInfo>* info);
  std::string condition(const Expr& e, Scope& scope);
  QueryOut query(const Query& q, Scope* parent);
  std::string orderBy(const std::vector<OrderItem>& items, Scope& scope);
  const CommonTableDef* commonTable(const std::string& name, Scope* scope) const;
  Source source(const TableRef& ref, Scope* parent);
  std::string generatedName(const SelectItem& item) const;
  QueryOut select(const SelectCore& core, Scope* parent, const std::vector<OrderItem>* order);
  const Source* starSource(const std::vector<Name>& q, Scope& scope) const;

  // ---- outer joins (sqlite_emitter_outer_joins.cpp) ----
  struct OuterJoinPlan {
    std::vector<bool> optional;
    std::vector<std::vector<const Expr*>> on;  // per source
    std::vector<std::vector<int>> deps;        // per source
    std::vector<const Expr*> remaining;        // WHERE conjuncts left
  };
  void collectMarks(const Expr& e, std::vector<const Expr*>& out) const;
  OuterJoinPlan planOuterJoins(const SelectCore& core, Scope& scope);
  std::string fromClause(const OuterJoinPlan& plan, Scope& scope);
  static bool containsOr(const Expr& e);
  std::string joinConditions(const std::vector<const Expr*>& conds, Scope& scope);

  // ---- GROUP BY (sqlite_emitter_grouping.cpp) ----
  static bool isAggregate(const Expr& e);
  static bool hasAggregate(const Expr& e);
  bool sameColumn(const Expr& a, const Expr& b, Scope& scope);
  bool sameExpr(const Expr& a, const Expr& b, Scope& scope);
  void checkGrouped(const Expr& e, const SelectCore& core, Scope& scope, const char* code);
  // `order`: the query's ORDER BY, which may also name the select list's
  // `columns`; null when it has none.
  void checkGrouping(const SelectCore& core, Scope& scope, const std::vector<OrderItem>* order,
                     const std::vector<OutColumn>& columns);

  // ---- names, expressions and conversions (sqlite_emitter_expressions.cpp) ----
  [[noreturn]] void fail(size_t offset, const std::string& what, std::string code = "ORA-00900") const;
  [[noreturn]] void typeError(size_t offset, Ty expected, Ty got) const;
  void needRole(std::string_view schema) const;
  void exactCase(const Expr& e, const Name& written, const std::string& actual) const;
  // A number literal (or text read as one) beyond NUMBER's range: ORA-01426.
  const Decimal& inRange(const Expr& e, const Decimal& d) const;
  static bool isPackageCall(const Expr& e);
  Resolved resolve(const Expr& e, Scope& s);
  Out column(const Expr& e, Scope& s);
  // The ROWID pseudo-column of a base table, when `e` names it.
  std::optional<Out> rowIdColumn(const Expr& e, Scope& s);
  std::string convert(const Expr& e, const Out& o, Ty to);
  Ty compareType(const Expr& a, Ty ta, const Expr& b, Ty tb) const;
  std::string compared(const Expr& e, const Out& o, Ty t);
  Out expr(const Expr& e, Scope& s);
  std::string numeric(const Expr& e, const Out& o);
  Out arith(const Expr& e, Scope& s);
  static std::string numberOperator(char op);
  Out exactNumber(const Expr& e, Scope& s);
  Out concat(const Expr& e, Scope& s);
  Out valueList(const Expr& e, Scope& s);
  Ty resultType(const std::vector<const Expr*>& exprs, const std::vector<Out>& outs) const;
  Out caseExpr(const Expr& e, Scope& s);

  // ---- function calls (sqlite_emitter_functions.cpp) ----
  Out call(const Expr& e, Scope& s);
  Out schemaFunction(const Expr& e, Scope& s);
  Out decode(const Expr& e, Scope& s);
  std::string convertTo(const Expr& e, const Out& o, Ty to);
  void arity(const Expr& e, size_t lo, size_t hi) const;
  std::string textArgs(const Expr& e, Scope& s, size_t from = 0);
  std::string plainArgs(const Expr& e, Scope& s);

  std::string_view sql_;
  const std::vector<Token>& tokens_;
  const SessionState& state_;
  SchemaInfo* schema_;
  bool allowOuterMarks_ = false;
};

}  // namespace sqlite_emit
}  // namespace rs::db::embedded
