#pragma once
// Writes a parsed Oracle statement as SQLite SQL that keeps Oracle's
// semantics (see dialect.h for the list). Internal to the dialect.
//
// Outer joins: in a SELECT's WHERE, the top-level AND-conjuncts that mark
// columns of a table with (+) make that table optional. The FROM clause then
// lists the other tables comma-joined, in their order, followed by each
// optional table as LEFT JOIN ... ON <its (+) conjuncts>, ordered so that
// every ON refers only to tables joined before it. A (+) where Oracle
// rejects it (inside OR or IN, against a subquery, on two tables in one
// conjunct, two tables outer-joined to each other) fails with Oracle's code
// and the marker's position.
#include <string>
#include <string_view>
#include <vector>

#include "db/embedded/sql_ast.h"
#include "db/embedded/sql_tokenizer.h"

namespace rs::db::embedded {

struct SessionState;
class SchemaInfo;

// `dateColumns`, when given, receives for each result column of a query
// whether Oracle types it DATE (left empty when the columns are not all known).
std::string emitSqlite(std::string_view sql, const std::vector<Token>& significant, const ast::Statement& statement,
                       const SessionState& state, SchemaInfo* schema, std::vector<bool>* dateColumns = nullptr);

}  // namespace rs::db::embedded
