#pragma once
// The database routines the report and the module boundary share: the
// company logo, the server clock, and the session's filter lists in
// VORNA.CLAUSULA_IN. Each runs its own statement on the given connection
// (the module passes Global_Library's DBXConnection).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/bitmap.h"
#include "base/date_time.h"
#include "db/connection.h"
#include "db/value.h"

namespace rs::session {

// The current company's logo, read as a Windows bitmap file. Nothing when
// there is no row, the logo is null, the bytes are no bitmap, or anything
// fails on the way; never raises.
std::optional<Bitmap> GetLogotipo(db::Connection& connection);

// The server's current date and time (SYSDATE), to the second. Opens the
// connection first when it is closed; errors reach the caller.
TDateTime GetDataHoraServidor(db::Connection& connection);

// Deletes every row of the filter list `chave`.
void LimpaClausulaIn(db::Connection& connection, int32_t chave);

// Appends one value to the filter list `chave`, into NUMERO, DATA or
// CARACTER by the value's type code. Any other code fails with
// "Tipo de dado inválido!" before anything reaches the server.
void InsereClausulaIn(db::Connection& connection, int32_t chave, const db::Value& dados);

// Appends every value of `valores` to the filter list `chave`, as
// InsereClausulaIn would one by one: same rows, same columns, same type
// rules, in the same order within each column. The values of one column go
// in one array statement (one round trip, whatever their number), so a
// list of one kind costs one statement and an empty list none. Every type
// code is checked first: one the lists do not take fails with "Tipo de dado
// inválido!" before anything reaches the server, and the list is left as it
// was. Each array statement is all or nothing.
void InsereClausulaInLista(db::Connection& connection, int32_t chave, const std::vector<db::Value>& valores);

// The filter-list column for a value's type code; nullptr for codes the
// lists do not take.
const char* clausulaInColumn(db::VarType type);

}  // namespace rs::session
