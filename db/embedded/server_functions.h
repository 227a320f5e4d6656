#pragma once
// SQL functions of the embedded server, registered on each session's
// connection: SYSDATE and USER (as RS_SYSDATE() and RS_USER()), the session's
// company (VORNA.PKG_VORNA.GET_EMPRESA) and the printed traceability code
// (VORNA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE).
#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>

namespace rs::db::embedded {

struct SessionState;

// `state` must outlive the connection's use of the functions.
void registerServerFunctions(sqlite3* db, SessionState* state);

// The traceability code in its printed form: its digits. NULL stays NULL.
std::optional<std::string> reformatTraceabilityCode(std::optional<std::string_view> code);

}  // namespace rs::db::embedded
