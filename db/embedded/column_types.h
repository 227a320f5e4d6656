#pragma once
// How the embedded database's result columns become typed row-set columns:
// by the column's declared Oracle type where SQLite reports one (NUMBER(p,s)
// with a scale -> Double; NUMBER(p) -> SByte / Int16 / Int32 / Int64 by
// precision; DATE -> DateTime; VARCHAR2 / CHAR -> Text; BLOB -> Blob), and for
// expressions by the values the column holds.
#include <sqlite3.h>

#include <string_view>

#include "db/row_set.h"

namespace rs::db::embedded {

FieldType fieldTypeFromDeclared(std::string_view declaredType);

// Reads "(p)" or "(p,s)" after a type name (blanks allowed inside); false
// when there is none.
bool precisionAndScale(std::string_view rest, int& precision, int& scale);

// Steps `stmt` to the end, fetching every row into a row set.
RowSet fetchAll(sqlite3* db, sqlite3_stmt* stmt);

}  // namespace rs::db::embedded
