#pragma once
// A recursive-descent parser for the Oracle statements the embedded database
// runs: SELECT (with DISTINCT, derived tables, subqueries, GROUP BY, HAVING,
// ORDER BY, UNION [ALL] / INTERSECT / MINUS, WITH), INSERT (VALUES or a
// query), UPDATE and DELETE (with or without FROM). Expressions follow
// Oracle's precedence: OR < AND < NOT < comparison, IS NULL, LIKE, BETWEEN,
// IN < || + - < * / < unary sign.
//
// Anything outside that (CONNECT BY, analytic functions, MERGE, ...) fails
// with SqlSyntaxError naming the construct and its position. Nesting is
// limited, so a hostile text cannot exhaust the stack.
#include <string_view>
#include <vector>

#include "db/embedded/sql_ast.h"
#include "db/embedded/sql_tokenizer.h"

namespace rs::db::embedded {

// `significant` are the statement's tokens without trivia (End last), as
// significantTokens() gives them; they and `sql` must outlive the call.
ast::Statement parseStatement(std::string_view sql, const std::vector<Token>& significant);

// The deepest nesting of parentheses, subqueries and operators accepted.
inline constexpr int kMaxSqlNesting = 120;

}  // namespace rs::db::embedded
