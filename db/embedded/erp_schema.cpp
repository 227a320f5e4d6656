#include "db/embedded/embedded_database.h"

namespace rs::db::embedded {

namespace {

// Tables keep Oracle's column types; the embedded driver maps them to typed
// row-set columns. Names are flat: <SCHEMA>__<TABLE>.
constexpr const char* kErpSchema = R"sql(
CREATE TABLE VORNA_FIS__EMPRESA (
  CODIGO_EMPRESA NUMBER(4)    NOT NULL PRIMARY KEY,
  RAZAO_SOCIAL   VARCHAR2(60) NOT NULL,
  CIDADE         VARCHAR2(40),
  UF             CHAR(2),
  SIF            VARCHAR2(10),
  LOGOTIPO       BLOB);
)sql";

}  // namespace

void createErpSchema(sqlite3* db) { execScript(db, kErpSchema); }

}  // namespace rs::db::embedded
