#include "db/embedded/server_functions.h"

#include <cmath>

#include "db/embedded/session_state.h"
#include "db/embedded/sqlite_handles.h"

namespace rs::db::embedded {

namespace {

SessionState& stateOf(sqlite3_context* ctx) { return *static_cast<SessionState*>(sqlite3_user_data(ctx)); }

void sysdate(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_double(ctx, stateOf(ctx).sysdate().days());
}

void user(sqlite3_context* ctx, int, sqlite3_value**) {
  const std::string& u = stateOf(ctx).userName;
  sqlite3_result_text(ctx, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**) {
  const auto& company = stateOf(ctx).company;
  if (!company) {
    sqlite3_result_null(ctx);
  } else if (std::floor(*company) == *company && std::fabs(*company) < 9e15) {
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(*company));
  } else {
    sqlite3_result_double(ctx, *company);
  }
}

void reformata(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  auto out = reformatTraceabilityCode(std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(argv[1]))));
  if (!out)
    sqlite3_result_null(ctx);
  else
    sqlite3_result_text(ctx, out->data(), static_cast<int>(out->size()), SQLITE_TRANSIENT);
}

void add(sqlite3* db, const char* name, int args, void (*fn)(sqlite3_context*, int, sqlite3_value**),
         SessionState* state, int flags) {
  if (sqlite3_create_function_v2(db, name, args, SQLITE_UTF8 | flags, state, fn, nullptr, nullptr, nullptr) !=
      SQLITE_OK)
    throw sqliteError(db);
}

}  // namespace

std::optional<std::string> reformatTraceabilityCode(std::optional<std::string_view> code) {
  if (!code) return std::nullopt;
  std::string digits;
  for (char c : *code)
    if (c >= '0' && c <= '9') digits += c;
  // Oracle has no empty text.
  if (digits.empty()) return std::nullopt;
  return digits;
}

void registerServerFunctions(sqlite3* db, SessionState* state) {
  add(db, "RS_SYSDATE", 0, sysdate, state, SQLITE_INNOCUOUS);
  add(db, "RS_USER", 0, user, state, SQLITE_INNOCUOUS);
  add(db, "VORNA__PKG_VORNA__GET_EMPRESA", 0, getEmpresa, state, SQLITE_INNOCUOUS);
  add(db, "VORNA_PCP__PKG_PARAMETROS__REFORMATA_COD_RASTREABILIDADE", 2, reformata, state,
      SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC);
}

}  // namespace rs::db::embedded
