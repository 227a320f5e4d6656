#pragma once
// Translation of the module's Oracle statements into SQLite's dialect, token
// by token on the real tokenizer. Schema-qualified names become the embedded
// database's flat table names (VORNA_FIS.EMPRESA -> VORNA_FIS__EMPRESA),
// package functions become SQL functions, SYSDATE and USER become calls, ''
// becomes NULL, unquoted names are upper-cased as Oracle does, and
// "DELETE table WHERE" gets its FROM. Constructs it cannot translate
// faithfully fail with SqlSyntaxError naming the construct and its position,
// never with a silently different statement.
#include <string>
#include <string_view>
#include <vector>

#include "db/embedded/sql_tokenizer.h"

namespace rs::db::embedded {

struct SessionState;

enum class StatementKind { Query, Dml, SetRole, PlsqlBlock, Other };

StatementKind classify(const std::vector<Token>& significant);

// The flat name of a schema object in the embedded database.
std::string flatName(std::string_view schema, std::string_view object);
bool isKnownSchema(std::string_view upperName);

struct Translation {
  std::string sql;                     // SQLite text, binds as :NAME
  std::vector<std::string> bindNames;  // upper case, in order of first use
};

// Translates a query or DML statement. Reading an ERP schema object without
// the role enabled fails as Oracle would (ORA-00942).
Translation translate(std::string_view sql, const SessionState& state);

}  // namespace rs::db::embedded
