#pragma once
// The structure of an Oracle statement as the parser reads it: queries with
// their FROM items, conditions and expressions, and the three DML forms.
// Names keep Oracle's spelling rules: an unquoted name is stored in upper
// case, a quoted one as written. Every node keeps the offset where it starts
// in the statement text, so that errors can name their line and column.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rs::db::embedded::ast {

struct Query;

struct Name {
  std::string value;  // upper case when unquoted
  bool quoted = false;
  size_t offset = 0;
};

enum class ExprKind {
  Null,         // NULL, or '' (Oracle has no empty text)
  Number,       // text: the literal as written
  String,       // text: the content, quotes undoubled; never empty
  DateLiteral,  // DATE 'yyyy-mm-dd'; number: the day
  Bind,         // text: the name in upper case
  Column,       // names: [schema.][table.]column, or schema.package.function without arguments
  Star,         // COUNT(*) argument
  Pseudo,       // text: SYSDATE or USER
  Unary,        // text: "-", "+"; args[0]
  Not,          // args[0]
  Arith,        // text: + - * /; args[0], args[1]
  Concat,       // args: the operands of a chain of ||
  Compare,      // text: = <> < <= > >=; args[0], args[1]
  And,          // args: the conjuncts
  Or,           // args: the disjuncts
  IsNull,       // negated for IS NOT NULL; args[0]
  Like,         // negated; args: value, pattern [, escape]
  Between,      // negated; args: value, low, high
  InList,       // negated; args: value, then the list items
  InQuery,      // negated; args[0] (a Tuple for a row); query
  Exists,       // negated; query
  Subquery,     // a scalar subquery; query
  Tuple,        // (a, b, ...) before IN
  Function,     // names: the (possibly qualified) name; args; distinct
  Case,         // args: [operand] then WHEN/THEN pairs then [ELSE]; simpleCase, hasElse
};

struct Expr {
  ExprKind kind = ExprKind::Null;
  size_t offset = 0;
  std::string text;
  std::vector<Name> names;
  double number = 0;        // DateLiteral
  bool outerJoin = false;   // Column marked (+)
  size_t outerJoinOffset = 0;
  bool negated = false;
  bool distinct = false;    // COUNT(DISTINCT x)
  bool simpleCase = false;  // CASE x WHEN ...
  bool hasElse = false;
  int height = 1;           // of the tree below, for the nesting limit
  std::vector<std::unique_ptr<Expr>> args;
  std::unique_ptr<Query> query;
};
using ExprPtr = std::unique_ptr<Expr>;

struct SelectItem {
  ExprPtr expr;                 // null for * and t.*
  std::vector<Name> starQualifier;  // t.* / schema.t.*; empty for a bare *
  bool star = false;
  std::optional<Name> alias;
  size_t offset = 0;
  size_t firstToken = 0, endToken = 0;  // significant tokens of the item, for its generated name
};

enum class JoinKind { Comma, Inner, Left, Cross };

struct TableRef {
  JoinKind join = JoinKind::Comma;
  size_t offset = 0;
  std::vector<Name> table;        // [schema,] name; empty for a derived table
  std::unique_ptr<Query> derived;  // ( query )
  std::optional<Name> alias;
  ExprPtr on;                     // JOIN ... ON
};

struct SelectCore {
  size_t offset = 0;
  bool distinct = false;
  std::vector<SelectItem> items;
  std::vector<TableRef> from;
  ExprPtr where;
  std::vector<ExprPtr> groupBy;
  ExprPtr having;
};

enum class SetOp { None, Union, UnionAll, Intersect, Minus };

struct QueryTerm {
  SetOp op = SetOp::None;  // how it joins the terms before it
  size_t offset = 0;
  std::unique_ptr<SelectCore> core;  // SELECT ...
  std::unique_ptr<Query> nested;     // ( query )
};

struct OrderItem {
  ExprPtr expr;
  bool descending = false;
  enum class Nulls { Default, First, Last } nulls = Nulls::Default;
};

struct CommonTable {
  Name name;
  std::unique_ptr<Query> query;
};

struct Query {
  size_t offset = 0;
  std::vector<CommonTable> with;
  std::vector<QueryTerm> terms;
  std::vector<OrderItem> orderBy;
};

struct Assignment {
  Name column;
  ExprPtr value;
};

enum class StatementType { Select, Insert, Update, Delete };

struct Statement {
  StatementType type = StatementType::Select;
  std::unique_ptr<Query> query;     // Select; Insert ... SELECT
  TableRef target;                  // Insert / Update / Delete
  std::vector<Name> columns;        // Insert
  std::vector<ExprPtr> values;      // Insert ... VALUES
  std::vector<Assignment> sets;     // Update
  ExprPtr where;                    // Update / Delete
};

}  // namespace rs::db::embedded::ast
