// libFuzzer target: any text through the tokenizer, the script splitter and
// the dialect. Nothing may crash or hang, and whatever the dialect emits must
// be SQL that SQLite can read (a syntax error in the emitted text, or a
// server function called with the wrong number of arguments, is a fault of
// the translation, not of the input).
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "db/embedded/dialect.h"
#include "db/embedded/server_functions.h"
#include "db/embedded/session_authorizer.h"
#include "db/embedded/session_state.h"

namespace {

using namespace rs::db::embedded;

// A few tables of each column type, as the dialect's schema lookup sees them.
constexpr const char* kTables = R"sql(
CREATE TABLE VORNA_PCP__T (ID NUMBER(9), NOME VARCHAR2(60), DATA DATE, PESO NUMBER(12,3));
CREATE TABLE VORNA_PCP__U (ID NUMBER(9), T_ID NUMBER(9), DATA DATE, SIGLA VARCHAR2(10));
CREATE TEMP TABLE DUAL (DUMMY VARCHAR2(1));
CREATE TEMP TABLE VORNA__CLAUSULA_IN (CHAVE NUMBER(9), NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(4000));
)sql";

struct Database : SchemaInfo {
  Database() {
    sqlite3_open(":memory:", &db);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    state.roleEnabled = true;
    registerServerFunctions(db, &state);
    sqlite3_exec(db, kTables, nullptr, nullptr, nullptr);
    authorizer.install(db);
  }
  const std::vector<ColumnInfo>* columns(const std::string& flat) override {
    static const std::vector<ColumnInfo> t = {{"ID", "NUMBER(9)"}, {"NOME", "VARCHAR2(60)"}, {"DATA", "DATE"},
                                              {"PESO", "NUMBER(12,3)"}};
    static const std::vector<ColumnInfo> u = {{"ID", "NUMBER(9)"}, {"T_ID", "NUMBER(9)"}, {"DATA", "DATE"},
                                              {"SIGLA", "VARCHAR2(10)"}};
    if (flat == "VORNA_PCP__T") return &t;
    if (flat == "VORNA_PCP__U") return &u;
    return nullptr;
  }
  sqlite3* db = nullptr;
  SessionState state;
  SessionAuthorizer authorizer;
};

bool emitterFault(const std::string& message) {
  return message.find("syntax error") != std::string::npos ||
         message.find("unrecognized token") != std::string::npos ||
         message.find("wrong number of arguments") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Database database;
  const std::string_view sql(reinterpret_cast<const char*>(data), size);
  try {
    splitScript(sql);
  } catch (const rs::Error&) {
  }
  Translation t;
  try {
    t = translate(sql, database.state, &database);
  } catch (const rs::Error&) {
    return 0;
  }
  sqlite3_stmt* stmt = nullptr;
  database.authorizer.clearRefusal();
  if (sqlite3_prepare_v2(database.db, t.sql.c_str(), static_cast<int>(t.sql.size()), &stmt, nullptr) != SQLITE_OK) {
    const std::string message = sqlite3_errmsg(database.db);
    // The dialect emits only functions the session's authorizer allows:
    // any other one came from the input's text.
    if (database.authorizer.lastRefusal() == SessionAuthorizer::Refusal::Function) {
      std::fprintf(stderr, "emitted a function the session may not call:\n%s\n", t.sql.c_str());
      std::abort();
    }
    if (emitterFault(message)) {
      std::fprintf(stderr, "emitted SQL SQLite cannot read: %s\n%s\n", message.c_str(), t.sql.c_str());
      std::abort();
    }
  }
  sqlite3_finalize(stmt);
  return 0;
}
