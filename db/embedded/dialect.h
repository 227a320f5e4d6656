#pragma once
// Translation of the module's Oracle statements into SQLite's dialect: the
// text is tokenized, parsed into a statement tree (sql_parser.h) and written
// out again for SQLite (sqlite_emitter.h) with Oracle's semantics kept:
// (+) outer joins become LEFT JOINs, DECODE / NVL / TO_CHAR / TO_DATE /
// TO_NUMBER / ROUND / || / division become expressions or server functions
// with Oracle's NULL and error rules, '' is NULL, text compared with a DATE
// is read in the session's date format, CHAR(n) values are stored with
// blanks to n characters and compared blank-padded with other CHAR values
// and literals (column_rules.h), schema-qualified names become the
// embedded database's flat names (VORNA_FIS.EMPRESA -> VORNA_FIS__EMPRESA),
// unquoted names fold to upper case, and result columns are named as Oracle
// names them. Constructs it cannot translate faithfully fail with
// SqlSyntaxError naming the construct and its position, never with a
// silently different statement.
#include <string>
#include <string_view>
#include <vector>

#include "db/embedded/script_splitter.h"
#include "db/embedded/sql_tokenizer.h"

namespace rs::db::embedded {

struct SessionState;

enum class StatementKind { Query, Dml, SetRole, PlsqlBlock, Other };

StatementKind classify(const std::vector<Token>& significant);

// The flat name of a schema object in the embedded database.
std::string flatName(std::string_view schema, std::string_view object);
bool isKnownSchema(std::string_view upperName);
// Packages whose functions statements call (schema.package.function).
bool isKnownPackage(std::string_view upperName);
// The server's own tables (accounts, roles, settings, the user-company
// permissions), by flat name in any case. A user session neither sees nor
// changes them: the translation answers ORA-00942 as for a table that does
// not exist. Only the administration (embedded_database.h) reaches them.
bool isServerTable(std::string_view flatName);

// What the translation may ask about the database's tables: the columns of
// a table or view by its flat name (upper case), with their declared types
// ("NUMBER(9)", "VARCHAR2(60)", "DATE"), or nullptr when there is none. It
// lets the translation see which columns are DATEs. The pointer must stay
// valid for the translation.
struct ColumnInfo {
  std::string name;
  std::string declaredType;
};
class SchemaInfo {
 public:
  virtual ~SchemaInfo() = default;
  virtual const std::vector<ColumnInfo>* columns(const std::string& flatTableName) = 0;
};

struct Translation {
  std::string sql;                     // SQLite text, binds as :NAME
  std::vector<std::string> bindNames;  // upper case, in order of first use
  // For a query, per result column: whether Oracle types it DATE (NVL of
  // two dates, a date computed from SYSDATE, ...), where SQLite has no
  // declared type to tell. Empty when the columns are not all known.
  std::vector<bool> dateColumns;
};

// Translates a query or DML statement. Reading an ERP schema object without
// the role enabled fails as Oracle would (ORA-00942). Without `schema` the
// column types are unknown, so text is not converted for DATE columns.
Translation translate(std::string_view sql, const SessionState& state, SchemaInfo* schema = nullptr);

// Scripts are split into statements by script_splitter.h.

}  // namespace rs::db::embedded
