#pragma once
// SQL functions of the embedded server, registered on each session's
// connection: SYSDATE and USER (as RS_SYSDATE() and RS_USER()), the session's
// company (VORNA.PKG_VORNA.GET_EMPRESA), the printed traceability code
// (VORNA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE), and the Oracle
// built-ins the dialect translates to (RS_CONCAT for ||, RS_DIV for /,
// RS_TO_CHAR, RS_TO_NUMBER, RS_TO_DATE, RS_ROUND, RS_LIKE, ...), each with
// Oracle's NULL rules ('' is NULL) and errors (ORA-01476 on a zero divisor,
// ORA-01722 on text that is no number). An error inside a function fails the
// statement with the Oracle code and text as SQLite's message.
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

// UPPER / LOWER as Oracle does them on UTF-8 text: ASCII and the Latin-1 and
// Latin Extended-A letters (so "ção" becomes "ÇÃO"), by base/letter_case.h.
std::string oracleUpper(std::string_view utf8);
std::string oracleLower(std::string_view utf8);

// Oracle's LIKE on UTF-8 text: case-sensitive, '%' any run, '_' one
// character, an optional escape character (ORA-01424 when it escapes
// anything but a wildcard or itself).
bool oracleLike(std::string_view text, std::string_view pattern, std::optional<char32_t> escape = std::nullopt);

}  // namespace rs::db::embedded
