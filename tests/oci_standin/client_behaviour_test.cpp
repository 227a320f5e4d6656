// The client stand-in called as any OCI program calls the client, with the
// driver's own declarations of the interface (db/oracle/oci_api.h, written
// apart from the stand-in's): what describing a select list reports, the
// defines' conversions with their indicators and return codes, array fetch
// with prefetch, the error records, transactions and the connection's
// status, as Oracle's client documents them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/embedded/sqlite_handles.h"
#include "db/oracle/oci_api.h"
#include "support/oci_standin.h"
#include "support/test_database.h"

namespace rs::test {
namespace {

using namespace db::oracle::oci;
// The driver defines no null-terminated text; its code in the interface's
// table of external types.
constexpr ub2 SQLT_STR = 5;

constexpr const char* kIdentifier = "//behaviour.test:1521/ERP";

// Columns of every kind the describe tests look at, in the flat naming of
// the embedded database (VORNA.TESTE_OCI).
constexpr const char* kTable = R"sql(
CREATE TABLE VORNA__TESTE_OCI (
  ID  NUMBER(9) NOT NULL PRIMARY KEY,
  NPS NUMBER(7,2),
  N   NUMBER,
  DT  DATE,
  VB  VARCHAR2(10),
  VC  VARCHAR2(10),
  C   CHAR(3),
  BL  BLOB);
INSERT INTO VORNA__TESTE_OCI VALUES (1, -12345.67, 300, 46374.5, 'ação', 'ábc', 'X  ', X'0102');
INSERT INTO VORNA__TESTE_OCI VALUES (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
)sql";

// The functions a program resolves, plus the few the driver does not use.
struct Client {
  void* library = nullptr;
  Functions f{};
  sword (*TransCommit)(OCISvcCtx*, OCIError*, ub4) = nullptr;
  long (*roundTrips)(const char*) = nullptr;
  void (*resetCounts)() = nullptr;

  Client() {
    library = dlopen(ociStandInLibrary().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return;
    auto lookup = [&](const char* name) { return dlsym(library, name); };
    missing = resolve(lookup, f);
    TransCommit = reinterpret_cast<decltype(TransCommit)>(lookup("OCITransCommit"));
    roundTrips = reinterpret_cast<decltype(roundTrips)>(lookup("oci_standin_round_trips"));
    resetCounts = reinterpret_cast<decltype(resetCounts)>(lookup("oci_standin_reset_counts"));
  }
  ~Client() {
    if (library) dlclose(library);
  }
  std::vector<std::string> missing;
};

// One session on the test database, its handles freed at the end.
class Session {
 public:
  Session(Client& c, const std::string& user, const std::string& password) : c_(c) {
    const Functions& f = c.f;
    EXPECT_EQ(f.EnvNlsCreate(&env, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr, kAl32Utf8, kAl32Utf8),
              OCI_SUCCESS);
    f.HandleAlloc(env, reinterpret_cast<void**>(&err), OCI_HTYPE_ERROR, 0, nullptr);
    f.HandleAlloc(env, reinterpret_cast<void**>(&server), OCI_HTYPE_SERVER, 0, nullptr);
    f.HandleAlloc(env, reinterpret_cast<void**>(&svc), OCI_HTYPE_SVCCTX, 0, nullptr);
    f.HandleAlloc(env, reinterpret_cast<void**>(&session), OCI_HTYPE_SESSION, 0, nullptr);
    attachRc = f.ServerAttach(server, err, reinterpret_cast<const OraText*>(kIdentifier),
                              static_cast<sb4>(std::strlen(kIdentifier)), OCI_DEFAULT);
    if (attachRc != OCI_SUCCESS) return;
    f.AttrSet(svc, OCI_HTYPE_SVCCTX, server, 0, OCI_ATTR_SERVER, err);
    f.AttrSet(session, OCI_HTYPE_SESSION, const_cast<char*>(user.data()), static_cast<ub4>(user.size()),
              OCI_ATTR_USERNAME, err);
    f.AttrSet(session, OCI_HTYPE_SESSION, const_cast<char*>(password.data()), static_cast<ub4>(password.size()),
              OCI_ATTR_PASSWORD, err);
    beginRc = f.SessionBegin(svc, err, session, OCI_CRED_RDBMS, OCI_DEFAULT);
    f.AttrSet(svc, OCI_HTYPE_SVCCTX, session, 0, OCI_ATTR_SESSION, err);
  }
  ~Session() {
    const Functions& f = c_.f;
    if (beginRc == OCI_SUCCESS && !detachOnly) f.SessionEnd(svc, err, session, OCI_DEFAULT);
    if (attachRc == OCI_SUCCESS) f.ServerDetach(server, err, OCI_DEFAULT);
    f.HandleFree(session, OCI_HTYPE_SESSION);
    f.HandleFree(svc, OCI_HTYPE_SVCCTX);
    f.HandleFree(server, OCI_HTYPE_SERVER);
    f.HandleFree(err, OCI_HTYPE_ERROR);
    f.HandleFree(env, OCI_HTYPE_ENV);
  }

  // The first error record: "ORA-00942: table or view does not exist".
  std::string error(sb4* code = nullptr) const {
    OraText text[512] = {0};
    sb4 number = 0;
    if (c_.f.ErrorGet(err, 1, nullptr, &number, text, sizeof text, OCI_HTYPE_ERROR) != OCI_SUCCESS) return "";
    if (code) *code = number;
    std::string s(reinterpret_cast<const char*>(text));
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }

  OCIStmt* prepare(const std::string& sql) {
    OCIStmt* st = nullptr;
    EXPECT_EQ(c_.f.StmtPrepare2(svc, &st, err, reinterpret_cast<const OraText*>(sql.data()),
                                static_cast<ub4>(sql.size()), nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT),
              OCI_SUCCESS)
        << error();
    return st;
  }
  void release(OCIStmt* st) { c_.f.StmtRelease(st, err, nullptr, 0, OCI_DEFAULT); }
  sword execute(OCIStmt* st, ub4 iters, ub4 mode = OCI_DEFAULT) {
    return c_.f.StmtExecute(svc, st, err, iters, 0, nullptr, nullptr, mode);
  }
  // Runs a statement that returns no rows, committing it.
  void run(const std::string& sql) {
    OCIStmt* st = prepare(sql);
    EXPECT_EQ(execute(st, 1, OCI_COMMIT_ON_SUCCESS), OCI_SUCCESS) << sql << ": " << error();
    release(st);
  }

  OCIEnv* env = nullptr;
  OCIError* err = nullptr;
  OCIServer* server = nullptr;
  OCISvcCtx* svc = nullptr;
  OCISession* session = nullptr;
  sword attachRc = OCI_ERROR, beginRc = OCI_ERROR;
  bool detachOnly = false;

 private:
  Client& c_;
};

class ClientBehaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(client.library, nullptr) << dlerror();
    ASSERT_TRUE(client.missing.empty()) << client.missing.front();
    db::embedded::execScript(database.admin().handle(), kTable);
    useOciStandIn(kIdentifier, database.path());
  }
  std::unique_ptr<Session> logOn() {
    auto s = std::make_unique<Session>(client, kTestUser, kTestPassword);
    EXPECT_EQ(s->beginRc, OCI_SUCCESS) << s->error();
    s->run(std::string("SET ROLE VORNA_USER IDENTIFIED BY ") + kTestRolePassword);
    return s;
  }

  TestDatabase database;
  Client client;
};

struct Described {
  const char* select;
  ub2 type;
  ub2 size;
  sb2 precision;
  sb1 scale;
  ub2 charSize;
  const char* name;
};

TEST_F(ClientBehaviour, DescribingASelectListReportsEachItemAsOracleDoes) {
  const std::vector<Described> cases = {
      {"NPS", TYPE_NUMBER, 22, 7, 2, 0, "NPS"},
      {"N", TYPE_NUMBER, 22, 0, -127, 0, "N"},  // NUMBER without precision
      {"ID", TYPE_NUMBER, 22, 9, 0, 0, "ID"},
      {"NPS * 2 DOBRO", TYPE_NUMBER, 22, 0, -127, 0, "DOBRO"},  // computed
      {"COUNT(*) QTD", TYPE_NUMBER, 22, 0, -127, 0, "QTD"},     // an aggregate
      {"DT", TYPE_DATE, 7, 0, 0, 0, "DT"},
      {"VB", TYPE_VARCHAR2, 10, 0, 0, 10, "VB"},
      {"VC", TYPE_VARCHAR2, 10, 0, 0, 10, "VC"},
      {"C", TYPE_CHAR, 3, 0, 0, 3, "C"},
      {"BL", TYPE_BLOB, 4000, 0, 0, 0, "BL"},
      {"VB \"Produção\"", TYPE_VARCHAR2, 10, 0, 0, 10, "Produção"},  // a quoted alias with accents
  };
  auto s = logOn();
  for (const Described& c : cases) {
    SCOPED_TRACE(c.select);
    const std::string sql = std::string("SELECT ") + c.select + " FROM VORNA.TESTE_OCI" +
                            (std::strstr(c.select, "COUNT") ? "" : " WHERE ID = 1");
    OCIStmt* st = s->prepare(sql);
    ASSERT_EQ(s->execute(st, 0), OCI_SUCCESS) << s->error();
    ub4 count = 0;
    client.f.AttrGet(st, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, s->err);
    ASSERT_EQ(count, 1u);
    void* param = nullptr;
    ASSERT_EQ(client.f.ParamGet(st, OCI_HTYPE_STMT, s->err, &param, 1), OCI_SUCCESS);
    ub2 type = 0, size = 0, chars = 0;
    sb2 precision = -1;
    sb1 scale = -1;
    OraText* name = nullptr;
    ub4 nameLength = 0;
    client.f.AttrGet(param, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, s->err);
    client.f.AttrGet(param, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE, s->err);
    client.f.AttrGet(param, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION, s->err);
    client.f.AttrGet(param, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, s->err);
    client.f.AttrGet(param, OCI_DTYPE_PARAM, &chars, nullptr, OCI_ATTR_CHAR_SIZE, s->err);
    client.f.AttrGet(param, OCI_DTYPE_PARAM, &name, &nameLength, OCI_ATTR_NAME, s->err);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.size);
    if (type == TYPE_NUMBER) {
      EXPECT_EQ(precision, c.precision);
      EXPECT_EQ(scale, c.scale);
    }
    if (type == TYPE_VARCHAR2 || type == TYPE_CHAR) {
      EXPECT_EQ(chars, c.charSize);
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name), nameLength), c.name);
    client.f.DescriptorFree(param, OCI_DTYPE_PARAM);
    s->release(st);
  }
}

// One value fetched through one define.
struct DefineCase {
  const char* what;
  const char* select;  // of row 1 or 2
  ub2 external;
  sb4 size;
  bool indicator;
  sword status;                // the fetch's
  std::string error;           // its record, when not OCI_SUCCESS
  sb2 indicatorOut;
  ub2 code;                    // the column's return code
  std::vector<uint8_t> bytes;  // what the buffer holds, returned length long
};

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }
template <typename T>
std::vector<uint8_t> bytesOf(T v) {
  std::vector<uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

TEST_F(ClientBehaviour, DefinesConvertAndReportNullsAndTruncationAsDocumented) {
  const std::string ok;
  const std::vector<DefineCase> cases = {
      {"NUMBER as text, Oracle's own form", "NPS FROM VORNA.TESTE_OCI WHERE ID = 1", SQLT_CHR, 20, true, OCI_SUCCESS,
       ok, 0, 0, bytesOf(std::string("-12345.67"))},
      {"NUMBER as a double", "NPS FROM VORNA.TESTE_OCI WHERE ID = 1", SQLT_FLT, 8, true, OCI_SUCCESS, ok, 0, 0,
       bytesOf(-12345.67)},
      {"NUMBER as an integer drops the fraction", "NPS FROM VORNA.TESTE_OCI WHERE ID = 1", SQLT_INT, 4, true,
       OCI_SUCCESS, ok, 0, 0, bytesOf(int32_t{-12345})},
      {"NUMBER too large for a one-byte integer", "N FROM VORNA.TESTE_OCI WHERE ID = 1", SQLT_INT, 1, true, OCI_ERROR,
       "ORA-01455: converting column overflows integer datatype", 0, 0, {}},
      {"DATE in its 7 bytes", "DT FROM VORNA.TESTE_OCI WHERE ID = 1", SQLT_DAT, 7, true, OCI_SUCCESS, ok, 0, 0,
       {}},  // checked below
      {"text cut to the buffer", "VB FROM VORNA.TESTE_OCI WHERE ID = 1", SQLT_CHR, 3, true, OCI_SUCCESS_WITH_INFO,
       "ORA-24345: A Truncation or null fetch error occurred", 6, 1406, bytesOf(std::string("a\xC3\xA7"))},
      {"text cut without an indicator", "VB FROM VORNA.TESTE_OCI WHERE ID = 1", SQLT_CHR, 3, false, OCI_ERROR,
       "ORA-01406: fetched column value was truncated", 0, 0, {}},
      {"a null with an indicator", "VB FROM VORNA.TESTE_OCI WHERE ID = 2", SQLT_CHR, 10, true, OCI_SUCCESS, ok, -1,
       1405, {}},
      {"a null without one", "N FROM VORNA.TESTE_OCI WHERE ID = 2", SQLT_FLT, 8, false, OCI_ERROR,
       "ORA-01405: fetched column value is NULL", 0, 0, {}},
      {"CHAR keeps its blanks", "C FROM VORNA.TESTE_OCI WHERE ID = 1", SQLT_CHR, 10, true, OCI_SUCCESS, ok, 0, 0,
       bytesOf(std::string("X  "))},
      {"null-terminated text", "VC FROM VORNA.TESTE_OCI WHERE ID = 1", SQLT_STR, 10, true, OCI_SUCCESS, ok, 0, 0,
       bytesOf(std::string("\xC3\xA1" "bc"))},
      {"BLOB bytes into a buffer", "BL FROM VORNA.TESTE_OCI WHERE ID = 1", SQLT_BIN, 10, true, OCI_SUCCESS, ok, 0, 0,
       {0x01, 0x02}},
  };
  auto s = logOn();
  for (const DefineCase& c : cases) {
    SCOPED_TRACE(c.what);
    OCIStmt* st = s->prepare(std::string("SELECT ") + c.select);
    ASSERT_EQ(s->execute(st, 0), OCI_SUCCESS) << s->error();
    std::vector<uint8_t> buffer(static_cast<size_t>(c.size), 0xEE);
    sb2 ind = 77;
    ub2 length = 0, code = 77;
    OCIDefine* define = nullptr;
    ASSERT_EQ(client.f.DefineByPos(st, &define, s->err, 1, buffer.data(), c.size, c.external,
                                   c.indicator ? &ind : nullptr, &length, &code, OCI_DEFAULT),
              OCI_SUCCESS);
    const sword rc = client.f.StmtFetch2(st, s->err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
    EXPECT_EQ(rc, c.status) << s->error();
    if (rc != OCI_SUCCESS) {
      EXPECT_EQ(s->error(), c.error);
    }
    if (rc != OCI_ERROR) {
      if (c.indicator) {
        EXPECT_EQ(ind, c.indicatorOut);
      }
      EXPECT_EQ(code, c.code);
      if (c.external == SQLT_DAT) {
        // 46374.5 days after 1899-12-30 is 2026-12-18 12:00:00.
        const std::vector<uint8_t> date(buffer.begin(), buffer.begin() + 7);
        EXPECT_EQ(date, (std::vector<uint8_t>{120, 126, 12, 18, 13, 1, 1}));
      } else if (c.indicatorOut != -1) {
        const size_t n = c.external == SQLT_STR ? c.bytes.size() + 1 : length;
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + static_cast<long>(std::min(n, buffer.size()))),
                  c.external == SQLT_STR ? [&] {
                    auto b = c.bytes;
                    b.push_back(0);
                    return b;
                  }()
                                         : c.bytes);
      }
    }
    s->release(st);
  }
}

// 1,000 rows fetched 300 at a time with a prefetch of 100: the execute
// brings the prefetch, each round trip the rows missing plus the prefetch,
// the last batch is partial and comes with OCI_NO_DATA.
TEST_F(ClientBehaviour, ArrayFetchReturnsBatchesWithThePrefetchAndEndsWithAPartialOne) {
  auto s = logOn();
  s->run("DELETE VORNA.TESTE_OCI");
  for (int i = 1; i <= 1000; ++i)
    s->run("INSERT INTO VORNA.TESTE_OCI (ID, N) VALUES (" + std::to_string(i) + ", " + std::to_string(i) + ")");
  client.resetCounts();
  OCIStmt* st = s->prepare("SELECT N FROM VORNA.TESTE_OCI ORDER BY ID");
  ub4 prefetch = 100;
  client.f.AttrSet(st, OCI_HTYPE_STMT, &prefetch, sizeof prefetch, OCI_ATTR_PREFETCH_ROWS, s->err);
  ASSERT_EQ(s->execute(st, 0), OCI_SUCCESS) << s->error();
  std::vector<int64_t> values(300);
  std::vector<sb2> ind(300);
  OCIDefine* define = nullptr;
  client.f.DefineByPos(st, &define, s->err, 1, values.data(), 8, SQLT_INT, ind.data(), nullptr, nullptr, OCI_DEFAULT);
  std::vector<ub4> batches;
  std::vector<sword> statuses;
  int64_t expected = 1;
  for (;;) {
    const sword rc = client.f.StmtFetch2(st, s->err, 300, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
    ub4 fetched = 0;
    client.f.AttrGet(st, OCI_HTYPE_STMT, &fetched, nullptr, OCI_ATTR_ROWS_FETCHED, s->err);
    batches.push_back(fetched);
    statuses.push_back(rc);
    for (ub4 r = 0; r < fetched; ++r) ASSERT_EQ(values[r], expected++);
    if (rc != OCI_SUCCESS) break;
  }
  EXPECT_EQ(batches, (std::vector<ub4>{300, 300, 300, 100}));
  EXPECT_EQ(statuses, (std::vector<sword>{OCI_SUCCESS, OCI_SUCCESS, OCI_SUCCESS, OCI_NO_DATA}));
  // Rows at the client after each trip: 100 (the execute's prefetch), then
  // each fetch's 200 missing rows plus the prefetch: 400, 700, 1,000; that
  // last batch came back full, so one more trip learns that the end came.
  EXPECT_EQ(client.roundTrips("execute"), 1);
  EXPECT_EQ(client.roundTrips("fetch"), 4);
  // A fetch after the end is out of sequence.
  EXPECT_EQ(client.f.StmtFetch2(st, s->err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT), OCI_ERROR);
  EXPECT_EQ(s->error(), "ORA-01002: fetch out of sequence");
  s->release(st);
}

TEST_F(ClientBehaviour, ErrorsComeAsOraclesRecordsAndTheSessionGoesOn) {
  auto s = logOn();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SELECT X FROM VORNA.NAO_EXISTE", "ORA-00942: table or view does not exist"},
      {"INSERT INTO VORNA.TESTE_OCI (ID) VALUES (1)", "ORA-00001"},
  };
  for (const auto& [sql, message] : cases) {
    SCOPED_TRACE(sql);
    OCIStmt* st = nullptr;
    sword rc = client.f.StmtPrepare2(s->svc, &st, s->err, reinterpret_cast<const OraText*>(sql.data()),
                                     static_cast<ub4>(sql.size()), nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT);
    if (rc == OCI_SUCCESS) rc = s->execute(st, sql.starts_with("SELECT") ? 0 : 1);
    EXPECT_EQ(rc, OCI_ERROR);
    sb4 code = 0;
    const std::string text = s->error(&code);
    EXPECT_EQ(text.substr(0, message.size()), message);
    EXPECT_EQ(code, std::stoi(message.substr(4, 5)));
    if (st) client.f.StmtRelease(st, s->err, nullptr, 0, OCI_STRLS_CACHE_DELETE);
  }
  s->run("UPDATE VORNA.TESTE_OCI SET N = 1 WHERE ID = 1");
}

int64_t rowsOf(TestDatabase& db, const char* where) {
  db::embedded::SqliteStatement st =
      db::embedded::prepare(db.admin().handle(), std::string("SELECT COUNT(*) FROM VORNA__TESTE_OCI WHERE ") + where);
  sqlite3_step(st.get());
  return sqlite3_column_int64(st.get(), 0);
}

// What stays of an uncommitted insert: a rollback drops it, a commit keeps
// it, ending the session commits it, a detach without ending drops it.
TEST_F(ClientBehaviour, TransactionsEndAsTheClientDocuments) {
  struct Case {
    const char* what;
    int id;
    int ending;  // 0 rollback, 1 commit, 2 session end, 3 detach only
    int64_t kept;
  };
  const std::vector<Case> cases = {
      {"rolled back", 10, 0, 0}, {"committed", 11, 1, 1}, {"session ended", 12, 2, 1}, {"detached", 13, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = logOn();
    OCIStmt* st = s->prepare("INSERT INTO VORNA.TESTE_OCI (ID) VALUES (" + std::to_string(c.id) + ")");
    ASSERT_EQ(s->execute(st, 1), OCI_SUCCESS) << s->error();
    s->release(st);
    if (c.ending == 0) {
      EXPECT_EQ(client.f.TransRollback(s->svc, s->err, OCI_DEFAULT), OCI_SUCCESS);
    } else if (c.ending == 1) {
      EXPECT_EQ(client.TransCommit(s->svc, s->err, OCI_DEFAULT), OCI_SUCCESS);
    }
    if (c.ending == 3) s->detachOnly = true;
    s.reset();
    EXPECT_EQ(rowsOf(database, ("ID = " + std::to_string(c.id)).c_str()), c.kept);
  }
}

TEST_F(ClientBehaviour, AKilledSessionAnswersKilledThenNotLoggedOnAndALostOneReportsItsServer) {
  struct Case {
    db::embedded::LostSessionAnswer answer;
    const char* first;
    const char* then;
    ub4 status;  // the server handle's, after the first
  };
  const std::vector<Case> cases = {
      {db::embedded::LostSessionAnswer::Killed, "ORA-00028: your session has been killed",
       "ORA-01012: not logged on", 1},
      {db::embedded::LostSessionAnswer::EndOfFile, "ORA-03113: end-of-file on communication channel",
       "ORA-03114: not connected to ORACLE", 0},
  };
  for (const Case& c : cases) {
    auto s = logOn();
    database.admin().killSessions(c.answer);
    EXPECT_EQ(client.f.Ping(s->svc, s->err, OCI_DEFAULT), OCI_ERROR);
    EXPECT_EQ(s->error(), c.first);
    ub4 status = 99;
    client.f.AttrGet(s->server, OCI_HTYPE_SERVER, &status, nullptr, 143 /* OCI_ATTR_SERVER_STATUS */, s->err);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(client.f.Ping(s->svc, s->err, OCI_DEFAULT), OCI_ERROR);
    EXPECT_EQ(s->error(), c.then);
    s->detachOnly = true;
  }
}

TEST_F(ClientBehaviour, AnUnknownConnectIdentifierOrAWrongPasswordIsRefused) {
  Session wrong(client, kTestUser, "not-the-password");
  EXPECT_EQ(wrong.attachRc, OCI_SUCCESS);
  EXPECT_EQ(wrong.beginRc, OCI_ERROR);
  EXPECT_EQ(wrong.error(), "ORA-01017: invalid username/password; logon denied");
  setenv("RS_OCI_STANDIN_DATABASES", "//elsewhere:1521/X=/nonexistent", 1);
  Session unknown(client, kTestUser, kTestPassword);
  EXPECT_EQ(unknown.attachRc, OCI_ERROR);
  EXPECT_EQ(unknown.error(), "ORA-12154: TNS:could not resolve the connect identifier specified");
}

}  // namespace
}  // namespace rs::test
