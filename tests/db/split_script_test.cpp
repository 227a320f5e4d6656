// Scripts split into statements for running one by one.
#include <gtest/gtest.h>

#include "db/embedded/dialect.h"
#include "db/query.h"
#include "support/test_database.h"

namespace rs::db::embedded {
namespace {

std::string describe(const std::vector<ScriptStatement>& statements) {
  std::string out;
  for (const ScriptStatement& s : statements) out += std::to_string(s.line) + ": " + s.text + "\n";
  return out;
}

struct SplitCase {
  const char* what;
  const char* script;
  const char* expected;  // "line: text" per statement
};

class SplitScript : public ::testing::TestWithParam<SplitCase> {};

// The statements of `script` read in pieces of `size` characters, as the
// database tool streams a script file.
std::vector<ScriptStatement> splitInPieces(std::string_view script, size_t size) {
  std::vector<ScriptStatement> out;
  ScriptSplitter splitter([&](const ScriptStatement& s) { out.push_back(s); });
  for (size_t at = 0; at < script.size(); at += size) splitter.feed(script.substr(at, size));
  splitter.finish();
  return out;
}

TEST_P(SplitScript, FindsEachStatementAndItsLine) {
  EXPECT_EQ(describe(splitScript(GetParam().script)), GetParam().expected) << GetParam().what;
  // Wherever the pieces of a streamed script end: inside a literal, a
  // comment, a word, between "END" and "IF", just before a '/' line.
  for (size_t size = 1; size <= 12; ++size)
    EXPECT_EQ(describe(splitInPieces(GetParam().script, size)), GetParam().expected)
        << GetParam().what << ", pieces of " << size;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitScript,
    ::testing::Values(
        // ';' inside literals, quoted names and comments ends nothing.
        SplitCase{"literals and comments",
                  "INSERT INTO t VALUES (1, 'a;b');\n-- a note; still a note\n"
                  "INSERT INTO \"x;y\" VALUES (DATE '2026-12-01') ; /* c; */ DELETE t\n WHERE a = 1",
                  "1: INSERT INTO t VALUES (1, 'a;b')\n3: INSERT INTO \"x;y\" VALUES (DATE '2026-12-01')\n"
                  "3: DELETE t\n WHERE a = 1\n"},
        SplitCase{"empty statements", " ;\n; -- nothing\n;", ""},
        // An editor's UTF-8 byte-order mark before the first statement is
        // skipped; anywhere else it is the statement's text.
        SplitCase{"byte-order mark", "\xEF\xBB\xBFINSERT INTO t VALUES (1);\nDELETE t;",
                  "1: INSERT INTO t VALUES (1)\n2: DELETE t\n"},
        SplitCase{"byte-order mark inside", "DELETE t;\xEF\xBB\xBF\xEF\xBB\xBFDELETE u;",
                  "1: DELETE t\n1: \xEF\xBB\xBF\xEF\xBB\xBFDELETE u\n"},
        // A PL/SQL block keeps its inner ';' and its END;.
        SplitCase{"block", "BEGIN VORNA.SET_NLS_PARAMETERS; VORNA.PKG_VORNA.SET_EMPRESA(1); END;\nDELETE t;",
                  "1: BEGIN VORNA.SET_NLS_PARAMETERS; VORNA.PKG_VORNA.SET_EMPRESA(1); END;\n2: DELETE t\n"},
        SplitCase{"nested block", "BEGIN IF x THEN BEGIN y; END; END IF; END;\nUPDATE t SET a = 1;",
                  "1: BEGIN IF x THEN BEGIN y; END; END IF; END;\n2: UPDATE t SET a = 1\n"},
        // A line holding only '/' ends a statement; a division does not.
        SplitCase{"slash line", "UPDATE t SET a = b / 2\n/\nDELETE t\n", "1: UPDATE t SET a = b / 2\n3: DELETE t\n"},
        SplitCase{"slash lines and comments", "/\nDELETE t -- x;\n  /  \r\n/* a\n; */ INSERT INTO t VALUES ('it''s', 1.5e-3, :b1)\n/",
                  "2: DELETE t\n5: INSERT INTO t VALUES ('it''s', 1.5e-3, :b1)\n"},
        // Oracle's alternative quoting: only the closing delimiter and a
        // quote end the text, whatever quote or ';' comes before.
        SplitCase{"q-quoted text", "INSERT INTO t VALUES (q'[it's; here]');\nDELETE t WHERE a = Q'{x'; y}';",
                  "1: INSERT INTO t VALUES (q'[it's; here]')\n2: DELETE t WHERE a = Q'{x'; y}'\n"},
        SplitCase{"q-quoted text with its delimiter inside",
                  "UPDATE t SET a = q'!a'!b;!', b = q'<;>'; UPDATE t SET c = q'(';)'\n/",
                  "1: UPDATE t SET a = q'!a'!b;!', b = q'<;>'\n1: UPDATE t SET c = q'(';)'\n"},
        SplitCase{"national text", "INSERT INTO t VALUES (N'a;''b', nq'[c';]', Nq'é;'é');DELETE t;",
                  "1: INSERT INTO t VALUES (N'a;''b', nq'[c';]', Nq'é;'é')\n1: DELETE t\n"},
        // A q-literal spanning lines, and names that merely end in q or n.
        SplitCase{"q-quoted lines and names", "INSERT INTO seq VALUES (q'[a;\n' b;]', 'n;q');\nDELETE nq;",
                  "1: INSERT INTO seq VALUES (q'[a;\n' b;]', 'n;q')\n3: DELETE nq\n"},
        SplitCase{"block with END LOOP and CASE",
                  "DECLARE x NUMBER; BEGIN LOOP x := CASE WHEN 1 = 1 THEN 1 END; END LOOP; END;\nDELETE t;",
                  "1: DECLARE x NUMBER; BEGIN LOOP x := CASE WHEN 1 = 1 THEN 1 END; END LOOP; END;\n2: DELETE t\n"}));

TEST(SplitScriptErrors, NameTheLine) {
  try {
    splitScript("DELETE t;\nINSERT INTO t VALUES ('never closed);");
    FAIL();
  } catch (const SqlSyntaxError& e) {
    EXPECT_STREQ(e.what(), "ORA-00900: Unterminated text literal at line 2, column 23");
  }
  // An alternative-quoted text ends only at its closing delimiter and a
  // quote; a blank cannot open one.
  const std::pair<const char*, const char*> quoted[] = {
      {"DELETE t;\nUPDATE t SET a = q'[x';", "ORA-00900: Unterminated text literal at line 2, column 18"},
      {"DELETE t;\nUPDATE t SET a = nq'é x';", "ORA-00900: Unterminated text literal at line 2, column 18"},
      {"DELETE t;\nUPDATE t SET a = q' x ';", "ORA-01756: missing or invalid quote delimiter at line 2, column 18"},
      {"DELETE t;\nUPDATE t SET a = q'", "ORA-01756: missing or invalid quote delimiter at line 2, column 18"},
  };
  for (const auto& [script, message] : quoted) {
    for (size_t size : {1, 3, 64}) {
      try {
        splitInPieces(script, size);
        ADD_FAILURE() << script << " split";
      } catch (const SqlSyntaxError& e) {
        EXPECT_STREQ(e.what(), message) << script << ", pieces of " << size;
      }
    }
  }
  for (size_t size : {1, 5, 64}) {
    try {
      splitInPieces("DELETE t;\n/* open\n\n", size);
      FAIL();
    } catch (const SqlSyntaxError& e) {
      EXPECT_STREQ(e.what(), "ORA-00900: Unterminated comment at line 2, column 1") << size;
    }
  }
}

// A data script as the database tool runs it, statement by statement.
TEST(SplitScriptRun, RunsThroughTheDialect) {
  test::TestDatabase db;
  sqlite3_exec(db.admin().handle(), "CREATE TABLE VORNA_PCP__DT_CARGA (ID NUMBER(9), DATA DATE, NOME VARCHAR2(20))",
               nullptr, nullptr, nullptr);
  auto c = db.connection();
  test::enableTestRole(*c);
  const char* script = R"(-- demo rows
BEGIN VORNA.SET_NLS_PARAMETERS; END;
INSERT INTO VORNA_PCP.DT_CARGA (ID, DATA, NOME) VALUES (1, DATE '2026-12-01', 'um; dois');
INSERT INTO VORNA_PCP.DT_CARGA (ID, DATA, NOME)
  VALUES (2, TO_DATE('02/12/2026 08:00', 'DD/MM/YYYY HH24:MI'), /* no name */ '');
INSERT INTO VORNA_PCP.DT_CARGA VALUES (3, '03/12/2026', 'três');
INSERT INTO VORNA_PCP.DT_CARGA VALUES (4, DATE '2026-12-04', q'[o'clock; ok]');
DELETE VORNA_PCP.DT_CARGA WHERE NOME = nq'{o'clock; ok}' AND ID = 5;
DELETE VORNA_PCP.DT_CARGA WHERE ID = 3;
)";
  for (const ScriptStatement& s : splitScript(script)) {
    Query q(*c);
    q.addLine(s.text);
    q.execSQL();
  }
  Query q(*c);
  q.addLine("SELECT ID, TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI') D, NVL(NOME, '-') N FROM VORNA_PCP.DT_CARGA ORDER BY ID");
  q.open();
  ASSERT_EQ(q.rows().rowCount(), 3u);
  EXPECT_EQ(q.rows().field(0, "D").asString() + "|" + q.rows().field(0, "N").asString(), "01/12/2026 00:00|um; dois");
  EXPECT_EQ(q.rows().field(1, "D").asString() + "|" + q.rows().field(1, "N").asString(), "02/12/2026 08:00|-");
  EXPECT_EQ(q.rows().field(2, "D").asString() + "|" + q.rows().field(2, "N").asString(), "04/12/2026 00:00|o'clock; ok");
}

}  // namespace
}  // namespace rs::db::embedded
