// A DBA killing the embedded server's sessions: a killed session's next
// call fails with ORA-00028 and every later one with ORA-01012, as on
// Oracle (or with a broken connection's codes); sessions opened after the
// kill work; closing a killed session and connecting again works; which
// codes mean a lost session.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "db/database_error.h"
#include "db/query.h"
#include "db/session_lost.h"
#include "support/test_database.h"

namespace rs::db {
namespace {

using test::TestDatabase;

std::string errorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const DatabaseError& e) {
    return e.what();
  }
  return "(no error)";
}

int64_t selectOne(Connection& c) {
  Query q(c);
  q.setSql({"SELECT 1 N FROM DUAL"});
  q.open();
  return q.fieldByName("N").asInteger();
}

void insertKey(Connection& c, int key) {
  Query q(c);
  q.setSql({"INSERT INTO VORNA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:K, 1)"});
  q.setValue("K", Value::integer(key));
  q.execSQL();
}

// A connection that enables the role on every connect, as the module's does.
std::unique_ptr<Connection> connectionWithRole(TestDatabase& db, const std::string& name = "test") {
  auto c = db.connection(name);
  c->afterConnect = [](Connection& self) { test::enableTestRole(self); };
  return c;
}

constexpr const char* kKilled = "ORA-00028: your session has been killed";
constexpr const char* kNotLoggedOn = "ORA-01012: not logged on";
constexpr const char* kFine = "(no error)";

TEST(KillSessions, TheNextCallFailsAsKilledThenEveryCallAsNotLoggedOn) {
  TestDatabase db;
  auto c = connectionWithRole(db);
  insertKey(*c, 1);  // the session's own writes do not look like a kill
  EXPECT_EQ(selectOne(*c), 1);
  db.admin().killSessions();
  EXPECT_EQ(errorOf([&] { selectOne(*c); }), kKilled);
  EXPECT_EQ(errorOf([&] { selectOne(*c); }), kNotLoggedOn);
  EXPECT_EQ(errorOf([&] { insertKey(*c, 2); }), kNotLoggedOn);
  EXPECT_EQ(errorOf([&] { c->session().executeArray("INSERT INTO VORNA.CLAUSULA_IN (CHAVE) VALUES (:K)", {"K"},
                                                    {{Value::integer(3)}}); }),
            kNotLoggedOn);
  // The connection still holds its dead session until the client closes
  // it; closing it is quiet, and connecting again gives a working session.
  EXPECT_TRUE(c->connected());
  EXPECT_NO_THROW(c->close());
  EXPECT_FALSE(c->connected());
  c->open();
  EXPECT_EQ(selectOne(*c), 1);
  EXPECT_EQ(errorOf([&] { insertKey(*c, 4); }), kFine);
}

// Sessions opened at different moments around two kills: each is killed by
// the first kill after it opened and by no kill before.
struct Moment {
  const char* what;
  int opensAfterKills;  // kills made before the session opens
};

TEST(KillSessions, OnlySessionsOpenAtTheKillAreKilled) {
  const std::vector<Moment> moments = {{"opened before both kills", 0},
                                       {"opened between the kills", 1},
                                       {"opened after both kills", 2}};
  TestDatabase db;
  std::vector<std::unique_ptr<Connection>> sessions;
  for (int kills = 0; kills <= 2; ++kills) {
    for (const Moment& m : moments) {
      if (m.opensAfterKills != kills) continue;
      sessions.push_back(db.connection(m.what));
      sessions.back()->open();
    }
    if (kills < 2) db.admin().killSessions();
  }
  for (size_t i = 0; i < moments.size(); ++i) {
    SCOPED_TRACE(moments[i].what);
    const bool killed = moments[i].opensAfterKills < 2;
    EXPECT_EQ(errorOf([&] { selectOne(*sessions[i]); }), killed ? kKilled : kFine);
  }
}

// The answers of a connection that broke instead of a kill the server
// reports: each is a lost session, then a closed connection heals.
struct AnswerCase {
  embedded::LostSessionAnswer answer;
  const char* first;
  const char* later;
};

TEST(KillSessions, ABrokenConnectionsAnswersAreLostSessionsToo) {
  using Answer = embedded::LostSessionAnswer;
  const std::vector<AnswerCase> cases = {
      {Answer::Killed, kKilled, kNotLoggedOn},
      {Answer::EndOfFile, "ORA-03113: end-of-file on communication channel", "ORA-03114: not connected to ORACLE"},
      {Answer::LostContact, "ORA-03135: connection lost contact", "ORA-03114: not connected to ORACLE"},
      {Answer::NotConnected, "ORA-03114: not connected to ORACLE", "ORA-03114: not connected to ORACLE"},
  };
  TestDatabase db;
  auto c = connectionWithRole(db);
  for (const AnswerCase& k : cases) {
    SCOPED_TRACE(k.first);
    EXPECT_EQ(selectOne(*c), 1);
    db.admin().killSessions(k.answer);
    EXPECT_EQ(errorOf([&] { selectOne(*c); }), k.first);
    EXPECT_EQ(errorOf([&] { insertKey(*c, 2); }), k.later);
    for (const char* text : {k.first, k.later})
      EXPECT_TRUE(isSessionLostCode(std::string(text).substr(0, 9))) << text;
    c->close();
  }
  // A kill after one of another kind answers as a kill again.
  EXPECT_EQ(selectOne(*c), 1);
  db.admin().killSessions();
  EXPECT_EQ(errorOf([&] { selectOne(*c); }), kKilled);
}

// Errors that are not a lost session, though they end a statement.
TEST(KillSessions, OnlyLostSessionCodesCountAsLost) {
  for (const char* code : {"ORA-01013", "ORA-00942", "ORA-01400", "ORA-03156", "ORA-12899", ""})
    EXPECT_FALSE(isSessionLost(DatabaseError(code, "x"))) << code;
  EXPECT_TRUE(isSessionLost(SessionLostError("", "closed after a failed rollback")));
  EXPECT_TRUE(isSessionLost(std::make_exception_ptr(DatabaseError("ORA-03135", "connection lost contact"))));
  EXPECT_FALSE(isSessionLost(std::make_exception_ptr(std::runtime_error("ORA-03135"))));
  EXPECT_FALSE(isSessionLost(std::exception_ptr()));
}

TEST(KillSessions, OtherConnectionsWritingIsNoKill) {
  TestDatabase db;
  auto watcher = connectionWithRole(db, "watcher");
  auto writer = connectionWithRole(db, "writer");
  EXPECT_EQ(selectOne(*watcher), 1);
  // Commits of another session and of the administration change the
  // file's data version, not the kill generation.
  insertKey(*writer, 1);
  db.admin().setServerClock(std::nullopt, 1.5);
  EXPECT_EQ(errorOf([&] { selectOne(*watcher); }), kFine);
  EXPECT_EQ(errorOf([&] { selectOne(*watcher); }), kFine);
}

}  // namespace
}  // namespace rs::db
