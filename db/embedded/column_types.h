#pragma once
// How the embedded database's result columns become typed row-set columns:
// by the column's declared Oracle type where SQLite reports one (NUMBER(p,s)
// with a scale -> Double; NUMBER(p) -> SByte / Int16 / Int32 / Int64 by
// precision; DATE -> DateTime; VARCHAR2 / CHAR -> Text; BLOB -> Blob), and for
// expressions by the values the column holds.
#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "db/row_set.h"

namespace rs::db::embedded {

FieldType fieldTypeFromDeclared(std::string_view declaredType);

// Reads "(p)" or "(p,s)" after a type name (blanks allowed inside); false
// when there is none.
bool precisionAndScale(std::string_view rest, int& precision, int& scale);

// Steps `stmt` to the end, fetching every row into a row set. When
// `declaredTypes` is given, it receives each column's declared type
// ("NUMBER(12,3)"; empty for an expression).
RowSet fetchAll(sqlite3* db, sqlite3_stmt* stmt, std::vector<std::string>* declaredTypes = nullptr);

}  // namespace rs::db::embedded
