// Oracle statements run unchanged on the embedded database. Each case is a
// statement, the rows Oracle returns for it (said in the comment where it is
// not obvious) and so the rows the embedded database must return, on the
// small fixture below. Rows are written one per line, cells separated by
// '|', NULL for a null; a first line starting with '#' lists the result's
// column names. An expected "ORA-nnnnn..." is an error whose message starts so.
#include <gtest/gtest.h>

#include <memory>

#include "db/database_error.h"
#include "db/query.h"
#include "support/test_database.h"

namespace rs::db {
namespace {

// Items of orders of destinations, with the quirks the statements meet:
// an item without order, an order without destination, an order whose
// destination does not exist, a NULL description, a zero quantity, a date
// with a time, a code that is no number.
constexpr const char* kFixture = R"sql(
CREATE TABLE VORNA_PCP__DT_ITEM (
  ID NUMBER(9) PRIMARY KEY, ID_ORDEM NUMBER(9), DESCRICAO VARCHAR2(60), PESO NUMBER(12,3),
  QTD NUMBER(9), DATA DATE, CODIGO VARCHAR2(10));
CREATE TABLE VORNA_PCP__DT_ORDEM (ID NUMBER(9) PRIMARY KEY, ID_DESTINO NUMBER(9), CLIENTE VARCHAR2(60));
CREATE TABLE VORNA_PEC__DT_DESTINO (
  ID NUMBER(9) PRIMARY KEY, SIGLA VARCHAR2(10), DESCRICAO VARCHAR2(60), TIPO_DESTINO CHAR(1), ATIVO NUMBER(1));
CREATE TABLE VORNA_PCP__DT_LINHA (
  ID_LINHA_PRODUCAO NUMBER(9), DESCRICAO VARCHAR2(60), ATIVA NUMBER(1), CODIGO_EMPRESA NUMBER(4));
INSERT INTO VORNA_PCP__DT_ITEM VALUES
  (1, 10,   'Picanha',   10.5, 2, julianday('2026-12-01') - julianday('1899-12-30'), '123'),
  (2, 11,   'Alcatra',   4,    0, julianday('2026-12-02 10:30') - julianday('1899-12-30'), '45'),
  (3, NULL, 'Fraldinha', NULL, 3, julianday('2026-12-15') - julianday('1899-12-30'), 'A1'),
  (4, 12,   NULL,        2.5,  1, NULL, NULL);
INSERT INTO VORNA_PCP__DT_ORDEM VALUES (10, 100, 'Açougue Bom'), (11, NULL, 'Mercado'), (12, 999, 'Sem Destino');
INSERT INTO VORNA_PEC__DT_DESTINO VALUES
  (100, 'ME', 'Mercado Externo', 'D', 1), (101, 'MI', 'Mercado Interno', 'D', 0), (102, 'XX', 'Outro Tipo', 'C', 1);
INSERT INTO VORNA_PCP__DT_LINHA VALUES (1, 'Desossa', 1, 1), (2, 'Miúdos', 1, 2), (3, 'Antiga', 0, 1);
)sql";

enum class Nls { Default, Brazil };  // DD-MON-RR, or DD/MM/YYYY after VORNA.SET_NLS_PARAMETERS

struct Case {
  const char* what;
  const char* sql;
  const char* expected;
  Binds binds = {};
  Nls nls = Nls::Default;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.what; }

// One database for every case; the cases only read it.
class Fixture {
 public:
  static Fixture& get() {
    static Fixture f;
    return f;
  }
  Connection& connection(Nls nls) { return nls == Nls::Default ? *oracle_ : *brazil_; }

 private:
  Fixture() {
    db_.admin().setServerClock(TDateTime::fromParts({2026, 12, 15, 9, 30, 15, 0}), 0);
    char* err = nullptr;
    if (sqlite3_exec(db_.admin().handle(), kFixture, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string message = err ? err : "";
      sqlite3_free(err);
      throw std::runtime_error("fixture: " + message);
    }
    oracle_ = open(false);
    brazil_ = open(true);
  }
  std::unique_ptr<Connection> open(bool nls) {
    auto c = db_.connection();
    test::enableTestRole(*c);
    if (nls) {
      Query q(*c);
      q.addLine("BEGIN VORNA.SET_NLS_PARAMETERS; END;");
      q.execSQL();
    }
    return c;
  }
  test::TestDatabase db_;
  std::unique_ptr<Connection> oracle_, brazil_;
};

std::string render(const RowSet& rows, bool header) {
  std::string out;
  if (header) {
    out += "#";
    for (size_t c = 0; c < rows.columnCount(); ++c) out += (c ? "|" : "") + rows.column(c).name;
  }
  for (size_t r = 0; r < rows.rowCount(); ++r) {
    if (!out.empty()) out += "\n";
    for (size_t c = 0; c < rows.columnCount(); ++c) {
      Field f = rows.field(r, c);
      out += (c ? "|" : "") + (f.isNull() ? std::string("NULL") : f.asString());
    }
  }
  return out;
}

std::string run(const Case& c) {
  Query q(Fixture::get().connection(c.nls));
  q.addLine(c.sql);
  for (const auto& [name, value] : c.binds) q.setValue(name, value);
  try {
    q.open();
  } catch (const DatabaseError& e) {
    return e.what();
  }
  return render(q.rows(), c.expected[0] == '#');
}

void check(const Case& c) {
  const std::string actual = run(c);
  if (std::string_view(c.expected).starts_with("ORA-"))
    EXPECT_TRUE(actual.starts_with(c.expected)) << c.what << "\n" << c.sql << "\nexpected: " << c.expected
                                                << "\nactual:   " << actual;
  else
    EXPECT_EQ(actual, c.expected) << c.what << "\n" << c.sql;
}

// ---- (+) outer joins ------------------------------------------------------------

class OuterJoin : public ::testing::TestWithParam<Case> {};
TEST_P(OuterJoin, KeepsOraclesRows) { check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, OuterJoin,
    ::testing::Values(
        // A chain: the destination is optional to the order, the order to
        // the item. Items without order (3) or whose order has no destination
        // (2) or a missing one (4) keep their row with NULLs.
        Case{"chain", R"(select i.id, o.cliente, d.sigla
                         from vorna_pec.dt_destino d, vorna_pcp.dt_ordem o, vorna_pcp.dt_item i
                         where d.id(+) = o.id_destino and o.id(+) = i.id_ordem order by i.id)",
             "1|Açougue Bom|ME\n2|Mercado|NULL\n3|NULL|NULL\n4|Sem Destino|NULL"},
        // The marker on the right-hand side means the same.
        Case{"marker on the right", R"(select i.id, o.cliente, d.sigla
                         from vorna_pcp.dt_item i, vorna_pcp.dt_ordem o, vorna_pec.dt_destino d
                         where i.id_ordem = o.id(+) and o.id_destino = d.id(+) order by i.id)",
             "1|Açougue Bom|ME\n2|Mercado|NULL\n3|NULL|NULL\n4|Sem Destino|NULL"},
        // A condition on the preserved table still filters.
        Case{"preserved table filters", R"(select i.id, d.sigla
                         from vorna_pec.dt_destino d, vorna_pcp.dt_ordem o, vorna_pcp.dt_item i
                         where d.id(+) = o.id_destino and o.id(+) = i.id_ordem and i.peso > 3 order by i.id)",
             "1|ME\n2|NULL"},
        // A condition on the optional table without (+) applies after the
        // join, to the NULLs too.
        Case{"optional table filtered after the join", R"(select i.id from vorna_pec.dt_destino d,
                         vorna_pcp.dt_ordem o, vorna_pcp.dt_item i where d.id(+) = o.id_destino
                         and o.id(+) = i.id_ordem and nvl(d.sigla, 'MI') = 'MI' order by i.id)",
             "2\n3\n4"},
        // A constant compared with (+) belongs to the join: destination 100
        // is active, so item 1 keeps its row with no destination.
        Case{"constant in the join", R"(select i.id, d.sigla from vorna_pec.dt_destino d, vorna_pcp.dt_ordem o,
                         vorna_pcp.dt_item i where d.id(+) = o.id_destino and d.ativo(+) = 0
                         and o.id(+) = i.id_ordem order by i.id)",
             "1|NULL\n2|NULL\n3|NULL\n4|NULL"},
        // ... whereas without (+) it filters every row away.
        Case{"constant without the marker", R"(select i.id from vorna_pec.dt_destino d, vorna_pcp.dt_ordem o,
                         vorna_pcp.dt_item i where d.id(+) = o.id_destino and d.ativo = 0
                         and o.id(+) = i.id_ordem)",
             ""},
        // Two optional tables off one table; the preserved side an
        // expression (destinations 100 to 103 for items 1 to 4).
        Case{"two optional tables", R"(select i.id, o.cliente, x.sigla from vorna_pcp.dt_item i,
                         vorna_pec.dt_destino x, vorna_pcp.dt_ordem o
                         where i.id_ordem = o.id(+) and x.id(+) = i.id + 99 order by i.id)",
             "1|Açougue Bom|ME\n2|Mercado|MI\n3|NULL|XX\n4|Sem Destino|NULL"},
        // Several conditions for one optional table go into its ON together.
        Case{"two conditions for one table", R"(select o.id, d.sigla from vorna_pcp.dt_ordem o,
                         vorna_pec.dt_destino d where d.id(+) = o.id_destino and d.tipo_destino(+) = 'D'
                         and d.ativo(+) = 1 order by o.id)",
             "10|ME\n11|NULL\n12|NULL"},
        // (+) inside a derived table.
        Case{"inside a derived table", R"(select v.id, v.cliente from (select i.id, o.cliente
                         from vorna_pcp.dt_item i, vorna_pcp.dt_ordem o where o.id(+) = i.id_ordem) v
                         order by v.id)",
             "1|Açougue Bom\n2|Mercado\n3|NULL\n4|Sem Destino"},
        // A derived table as the optional side, joined to an optional table.
        Case{"optional derived table", R"(select i.id, tr.sigla from vorna_pcp.dt_item i, vorna_pcp.dt_ordem o,
                         (select d.id, d.sigla from vorna_pec.dt_destino d where d.ativo = 1) tr
                         where o.id(+) = i.id_ordem and o.id_destino = tr.id(+) order by i.id)",
             "1|ME\n2|NULL\n3|NULL\n4|NULL"},
        // The company of an order, written as E.SIF(+) = RR.SIF in the
        // entries statement: the optional table last in FROM.
        Case{"optional table listed last", R"(select t.id, t.razao_social from (select o.id, e.razao_social
                         from vorna_pcp.dt_ordem o, vorna_fis.empresa e where e.codigo_empresa(+) = o.id - 9) t
                         order by t.id)",
             "10|FRIGORÍFICO TESTE LTDA\n11|FILIAL SEM LOGO\n12|NULL"},
        // The optional table read in an OR elsewhere in WHERE, as the report's
        // destination filter does.
        Case{"optional table in a filter with binds", R"(select i.id from vorna_pec.dt_destino d,
                         vorna_pcp.dt_ordem o, vorna_pcp.dt_item i where d.id(+) = o.id_destino
                         and o.id(+) = i.id_ordem and (((:f = 1) and (nvl(d.sigla,'MI') in ('MI'))) or (:f = 0))
                         order by i.id)",
             "2\n3\n4", {{"F", Value::integer(1)}}},
        // Where Oracle refuses a (+), so does the embedded database.
        Case{"in an OR", "select 1 from vorna_pcp.dt_ordem o, vorna_pec.dt_destino d\n"
                         "where d.id(+) = o.id_destino or o.id = 1",
             "ORA-01719: outer join operator (+) not allowed in operand of OR or IN at line 2, column 11"},
        Case{"in an IN", "select 1 from vorna_pcp.dt_ordem o, vorna_pec.dt_destino d where d.id(+) in (1, 2)",
             "ORA-01719"},
        Case{"two tables in one condition",
             "select 1 from vorna_pcp.dt_ordem o, vorna_pec.dt_destino d where d.id(+) = o.id_destino(+)",
             "ORA-01468: a predicate may reference only one outer-joined table at line 1, column 88"},
        Case{"tables outer-joined to each other",
             "select 1 from vorna_pcp.dt_ordem o, vorna_pcp.dt_item i where o.id(+) = i.id_ordem and i.id(+) = o.id",
             "ORA-01416: two tables cannot be outer-joined to each other"},
        Case{"against a subquery",
             "select 1 from vorna_pcp.dt_ordem o, vorna_pcp.dt_item i "
             "where o.id(+) = (select max(id) from vorna_pcp.dt_ordem) and o.id = i.id_ordem",
             "ORA-01799"},
        Case{"in the select list", "select o.id(+) from vorna_pcp.dt_ordem o", "ORA-30563: outer join operator (+) is not allowed here at line 1, column 12"},
        Case{"with an ANSI join", R"(select 1 from vorna_pcp.dt_item i join vorna_pcp.dt_ordem o on o.id = i.id_ordem,
                         vorna_pec.dt_destino d where d.id(+) = o.id_destino)",
             "ORA-25156"},
        // An outer join to nothing: not something to guess at.
        Case{"on the only table", "select 1 from vorna_pcp.dt_item i where i.id(+) = 1",
             "ORA-00900: every table of the FROM clause is marked with (+)"}));

// ---- operator precedence ---------------------------------------------------------------

class Precedence : public ::testing::TestWithParam<Case> {};
TEST_P(Precedence, IsOracles) { check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Precedence,
    ::testing::Values(
        Case{"arithmetic", "select 1 + 2 * 3, 10 - 2 - 3, 12 / 2 / 3, - 2 * 3, 2 - -1 from dual", "7|5|2|-6|3"},
        // || binds like + and -, left to right: (1 + 2) || 3 and ('a' || 1) + 2.
        Case{"concatenation and sums", "select 1 + 2 || 3, 2 * 3 || 4 from dual", "33|64"},
        Case{"text in a sum", "select 'a' || 1 + 2 from dual", "ORA-01722: invalid number"},
        // NOT before AND before OR.
        Case{"conditions", R"(select count(case when not 1 = 2 and 1 = 1 then 1 end),
                                     count(case when 1 = 1 or 1 = 2 and 1 = 2 then 1 end),
                                     count(case when (1 = 1 or 1 = 2) and 1 = 2 then 1 end),
                                     count(case when 1 between 0 and 2 and not 3 between 0 and 2 then 1 end)
                              from dual)",
             "1|1|0|1"}));

// ---- DECODE, NVL, CASE --------------------------------------------------------------

class Conditional : public ::testing::TestWithParam<Case> {};
TEST_P(Conditional, FollowsOraclesNullRules) { check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Conditional,
    ::testing::Values(
        // DECODE matches NULL with NULL, unlike =.
        Case{"decode null", "select decode(null, null, 'igual', 'diferente') from dual", "igual"},
        Case{"decode empty text", "select decode('', null, 'igual', 'diferente') from dual", "igual"},
        Case{"decode pairs and default", R"(select i.id, decode(i.id_ordem, 10, 'dez', 11, 'onze', null, 'sem', 'outro')
                                           from vorna_pcp.dt_item i order by i.id)",
             "1|dez\n2|onze\n3|sem\n4|outro"},
        // A column or a bind as the search value: a NULL there matches a
        // NULL value too (item 3 has neither order nor weight; item 4 neither
        // description nor code), whether the value is a column or an
        // expression.
        Case{"decode with a column search", R"(select i.id, decode(i.id_ordem, i.peso, 'igual', 'diferente'),
                                                     decode(i.descricao, i.codigo, 'igual', 'diferente')
                                              from vorna_pcp.dt_item i order by i.id)",
             "1|diferente|diferente\n2|diferente|diferente\n3|igual|diferente\n4|diferente|igual"},
        Case{"decode of an expression with a column search",
             R"(select i.id, decode(i.id_ordem + 0, i.peso, 'igual', i.qtd, 'qtd', 'diferente')
                from vorna_pcp.dt_item i order by i.id)",
             "1|diferente\n2|diferente\n3|igual\n4|diferente"},
        Case{"decode with a null bind search", R"(select i.id, decode(i.id_ordem, :nada, 'sem', 'com'),
                                                         decode(i.id_ordem + 0, :nada, 'sem', 'com')
                                                  from vorna_pcp.dt_item i order by i.id)",
             "1|com|com\n2|com|com\n3|sem|sem\n4|com|com", {{"NADA", Value::null()}}},
        // No match and no default: NULL.
        Case{"decode without default", "select i.id, decode(i.id, 1, 'um') from vorna_pcp.dt_item i where i.id < 3 order by 1",
             "1|um\n2|NULL"},
        // An expression as the value, evaluated once however many pairs.
        Case{"decode of an expression", R"(select i.id, decode(i.id_ordem + 0, null, 'sem', 10, 'dez', 'outro')
                                          from vorna_pcp.dt_item i order by i.id)",
             "1|dez\n2|outro\n3|sem\n4|outro"},
        // The line filter: 0 means every line, the bind used twice.
        Case{"decode with a bind twice, all", R"(select count(*) from vorna_pcp.dt_item i
                 where i.id_ordem = decode(:ordem, 0, i.id_ordem, :ordem))",
             "3", {{"ORDEM", Value::dbl(0)}}},
        Case{"decode with a bind twice, one", R"(select count(*) from vorna_pcp.dt_item i
                 where i.id_ordem = decode(:ordem, 0, i.id_ordem, :ordem))",
             "1", {{"ordem", Value::dbl(11)}}},
        Case{"nvl", "select i.id, nvl(i.descricao, '-'), nvl(i.peso, 0) from vorna_pcp.dt_item i order by i.id",
             "1|Picanha|10.5\n2|Alcatra|4\n3|Fraldinha|0\n4|-|2.5"},
        Case{"nvl2", "select i.id, nvl2(i.id_ordem, 'com', 'sem') from vorna_pcp.dt_item i where i.id in (1, 3) order by 1",
             "1|com\n3|sem"},
        // i.codigo = '' is never true, not even for the NULL code of item 4.
        Case{"case with empty text", R"(select i.id, case when i.codigo = '' then 'vazio' else 'cheio' end
                                       from vorna_pcp.dt_item i order by i.id)",
             "1|cheio\n2|cheio\n3|cheio\n4|cheio"},
        // A simple CASE compares with =, so WHEN NULL never matches.
        Case{"simple case", R"(select i.id, case i.id_ordem when 10 then 'dez' when null then 'nulo' else 'outro' end
                               from vorna_pcp.dt_item i where i.id in (1, 3) order by i.id)",
             "1|dez\n3|outro"},
        Case{"case of mixed types", "select case when 1 = 1 then 'a' else 1 end from dual",
             "ORA-00932: inconsistent datatypes: expected CHAR got NUMBER"},
        Case{"nullif and coalesce", R"(select i.id, nullif(i.qtd, 0), coalesce(i.descricao, i.codigo, 'nada')
                                      from vorna_pcp.dt_item i where i.id in (2, 4) order by i.id)",
             "2|NULL|Alcatra\n4|1|nada"}));

// ---- '' is NULL, || ------------------------------------------------------------------

class Text : public ::testing::TestWithParam<Case> {};
TEST_P(Text, FollowsOraclesNullRules) { check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Text,
    ::testing::Values(
        Case{"= ''", "select count(*) from vorna_pcp.dt_item where descricao = ''", "0"},
        Case{"<> ''", "select count(*) from vorna_pcp.dt_item where descricao <> ''", "0"},
        Case{"'' is null", "select count(*) from vorna_pcp.dt_item where '' is null and descricao is null", "1"},
        Case{"nvl of ''", "select nvl('', 'x'), length('') from dual", "x|NULL"},
        // || takes NULL as '', and an empty result is NULL.
        Case{"concat with null", "select 'a' || null || 'b', null || '', i.id || ' - ' || i.descricao "
                                 "from vorna_pcp.dt_item i where i.id = 4",
             "ab|NULL|4 - "},
        // Numbers print as Oracle prints them.
        Case{"concat of numbers", "select 12 || '', 2.5 || '', 0.5 || '', -0.5 || '', 12.0 || '', 10 / 4 || '' from dual",
             "12|2.5|.5|-.5|12|2.5"},
        Case{"concat of a decimal column", "select i.peso || 'kg' from vorna_pcp.dt_item i where i.id in (1, 2) order by i.id",
             "10.5kg\n4kg"},
        Case{"line list shape", R"(select * from( select l.id_linha_producao, (l.id_linha_producao||' - '||l.descricao) descricao
             from vorna_pcp.dt_linha l where l.ativa = 1
             and l.codigo_empresa IN (SELECT codigo_empresa FROM vorna.empresas_permitidas)
             union all select 0 id_linha_producao, '<Todas>' descricao from dual )order by id_linha_producao)",
             "#ID_LINHA_PRODUCAO|DESCRICAO\n0|<Todas>\n1|1 - Desossa"},
        // A date is written in the session's date format.
        Case{"concat of a date", "select date '2026-12-01' || '' from dual", "01-DEC-26"},
        Case{"concat of a date, Brazilian format", "select date '2026-12-01' || '' from dual", "01/12/2026", {},
             Nls::Brazil},
        Case{"upper and lower", "select upper('ação'), lower('AÇÃO'), upper(null) from dual", "AÇÃO|ação|NULL"},
        Case{"substr", "select substr('Picanha', 0, 3), substr('Picanha', -3), substr('abc', 5), substr('abc', 2, 0) from dual",
             "Pic|nha|NULL|NULL"},
        Case{"length", "select length('ação'), length(12.5) from dual", "4|4"},
        Case{"replace", "select replace('a.b.c', '.'), replace('abc', null, 'x'), replace('aa', 'a', '') from dual",
             "abc|abc|NULL"},
        Case{"trim and pad", "select trim('  a  '), ltrim('xxa', 'x'), lpad('7', 3, '0'), rpad('ab', 1) from dual",
             "a|a|007|a"},
        // LIKE is case-sensitive in Oracle.
        Case{"like", R"(select count(case when descricao like 'pic%' then 1 end),
                               count(case when descricao like 'Pic%' then 1 end),
                               count(case when upper(descricao) like '%ALCA%' then 1 end),
                               count(case when descricao like '%' then 1 end)
                        from vorna_pcp.dt_item)",
             "0|1|1|3"},
        // CHR in AL32UTF8 takes the character's bytes: C3 A9 is 'é', E2 82 AC '€'.
        // Bytes that are no whole character are refused as any invalid
        // text: a lone lead byte, a UTF-16 surrogate's number, a surrogate's
        // UTF-8 bytes (ED A0 80), beyond U+10FFFF (F4 90 80 80).
        Case{"chr", "select chr(65) || chr(50089) || chr(14844588), length('a' || chr(0) || 'b') from dual",
             "Aé€|3"},
        Case{"chr of a lone byte", "select chr(233) from dual", "ORA-29275: partial multibyte character"},
        Case{"chr of a surrogate's number", "select chr(55296) from dual", "ORA-29275"},
        Case{"chr of a surrogate's bytes", "select 'a' || chr(15573120) from dual", "ORA-29275"},
        Case{"chr beyond unicode", "select chr(4103110784) from dual", "ORA-29275"},
        Case{"chr of a negative number", "select chr(-1) from dual", "ORA-29275"},
        // VARCHAR2 in SQL holds 4,000 bytes: || and REPLACE fail past it,
        // LPAD and RPAD stop there (2,000 two-byte characters), however
        // long they are asked to be.
        Case{"concatenation past 4000 bytes", "select rpad('x', 4000, 'x') || 'y' from dual",
             "ORA-01489: result of string concatenation is too long"},
        Case{"concat past 4000 bytes", "select concat(rpad('x', 3999, 'x'), 'é') from dual", "ORA-01489"},
        Case{"replace past 4000 bytes", "select replace(rpad('x', 4000, 'x'), 'x', 'xx') from dual", "ORA-01489"},
        Case{"replace of a long pad", "select length(replace(rpad('x', 1e9, 'x'), 'y')) from dual", "4000"},
        Case{"pads stop at 4000 bytes", R"(select length(rpad('x', 5000, 'y')), length(lpad('é', 1e9, 'ç')),
                                                  length(rpad('abc', 4000) || ''), substr(lpad('ab', 4001, 'é'), -3) from dual)",
             "4000|2000|4000|ééé"},  // the fill came first: no room left for ab
        Case{"replace up to 4000 bytes", "select length(replace(rpad('x', 2000, 'x'), 'x', 'xx')) from dual", "4000"},
        Case{"like with escape", "select count(*) from dual where 'a_b' like 'a\\_b' escape '\\' and 'axb' not like 'a\\_b' escape '\\'",
             "1"}));

// ---- numbers: division, formats, rounding, conversions ----------------------------------

class Numbers : public ::testing::TestWithParam<Case> {};
TEST_P(Numbers, AreOraclesNumbers) { check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Numbers,
    ::testing::Values(
        // Division is never integer division.
        Case{"division", "select 10 / 4, 7 / 7, null / 0 from dual", "2.5|1|NULL"},
        Case{"division by zero", "select 1 / 0 from dual", "ORA-01476: divisor is equal to zero"},
        // NUMBER arithmetic is decimal: the client reads the double nearest
        // to Oracle's result, not the double SQLite's binary operators give
        // (59.633799999999994, 0.30000000000000004, ...).
        Case{"decimal arithmetic", "select 298.169 / 5, 0.1 + 0.2, 0.1 * 3, 1.1 - 0.2, 4.35 * 100, 215.82 / 5 from dual",
             "59.6338|0.3|0.3|0.9|435|43.164"},
        Case{"decimal arithmetic on columns", "select i.peso / 3 * 3, i.peso * 0.1 from vorna_pcp.dt_item i where i.id = 1",
             "10.5|1.05"},
        Case{"a result beyond NUMBER", "select 1e100 * 1e100 from dual", "ORA-01426: numeric overflow"},
        // Item 2 has quantity 0: the statement fails rather than leave a row out.
        Case{"division by a zero column", "select i.peso / i.qtd from vorna_pcp.dt_item i order by i.id",
             "ORA-01476"},
        // SUM ignores NULL; COUNT(1) counts every row: 17 / 4.
        Case{"average by hand", "select sum(peso) / count(1), avg(peso) from vorna_pcp.dt_item", "4.25|5.666666666666667"},
        // The report's weight per piece.
        Case{"weight per piece", "select replace(to_char(round(10 / 3, 2), 'fm90.90'), '.', ',') from dual", "3,33"},
        Case{"to_char formats", R"(select to_char(0.5, 'fm90.90'), to_char(123.456, 'fm90.90'), to_char(-2.5, 'fm90.90'),
                                          to_char(12, 'FM99.99'), to_char(1234.5, '9,999.99'), to_char(5, '000'),
                                          to_char(7), to_char(0.25) from dual)",
             "0.50|######|-2.50|12.| 1,234.50| 005|7|.25"},
        // ROUND rounds half away from zero on the decimal value.
        Case{"round", "select round(2.675, 2), round(-2.5), round(2.5), round(1234.5678, -2), round(null) from dual",
             "2.68|-3|3|1200|NULL"},
        Case{"trunc", "select trunc(2.679, 2), trunc(-2.5), trunc(15.7, -1) from dual", "2.67|-2|10"},
        Case{"to_number", "select to_number('12'), to_number(' 1.5 '), to_number(''), to_number('-.5e1') from dual",
             "12|1.5|NULL|-5"},
        Case{"to_number of bad text", "select to_number('12a') from dual", "ORA-01722: invalid number"},
        Case{"to_number of a column", "select to_number(codigo) from vorna_pcp.dt_item order by id", "ORA-01722"},
        // Text compared with a number becomes a number.
        Case{"number column and text", "select i.id from vorna_pcp.dt_item i where i.id = '2'", "2"},
        Case{"number column and bad text", "select i.id from vorna_pcp.dt_item i where i.id = 'x'", "ORA-01722"},
        // A text column compared with a number is read as a number, and
        // item 3's code 'A1' is none.
        Case{"text column and number", "select i.id from vorna_pcp.dt_item i where i.codigo = 123", "ORA-01722"},
        Case{"aggregates", R"(select count(*), count(peso), count(distinct id_ordem), min(descricao), max(peso)
                              from vorna_pcp.dt_item)",
             "4|3|3|Alcatra|10.5"},
        Case{"group by an expression with having", R"(select nvl(o.id_destino, 0), count(*) from vorna_pcp.dt_ordem o
                              group by nvl(o.id_destino, 0) having count(*) >= 1 order by 1)",
             "0|1\n100|1\n999|1"},
        // Grouped by a column written qualified once and bare once; an
        // expression of grouped columns; a column of the enclosing query.
        Case{"grouped with a subquery", R"(select o.id, (select count(*) from vorna_pcp.dt_item x where x.id_ordem = o.id),
                              count(*) from vorna_pcp.dt_ordem o, vorna_pcp.dt_item i
                              where i.id_ordem = o.id group by o.id order by 1)",
             "10|1|1\n11|1|1\n12|1|1"},
        Case{"grouped columns written two ways", R"(select o.cliente, upper(cliente) || '!', count(*)
                              from vorna_pcp.dt_ordem o group by cliente order by 1)",
             "Açougue Bom|AÇOUGUE BOM!|1\nMercado|MERCADO!|1\nSem Destino|SEM DESTINO!|1"}));

// ---- dates and text in the session's date format ----------------------------------------

class Dates : public ::testing::TestWithParam<Case> {};
TEST_P(Dates, ReadTextInTheSessionsFormat) { check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Dates,
    ::testing::Values(
        Case{"default format", "select id from vorna_pcp.dt_item where data = '01-DEC-26'", "1"},
        // Item 2 is on the 2nd at 10:30, after the upper bound's midnight.
        Case{"between, default format", "select id from vorna_pcp.dt_item where data between '01-DEC-26' and '02-dec-2026'",
             "1"},
        Case{"another format before SET_NLS_PARAMETERS", "select id from vorna_pcp.dt_item where data = '01/12/2026'",
             "ORA-01843: not a valid month"},
        Case{"between", "select id from vorna_pcp.dt_item where data between '01/12/2026' and '15/12/2026' order by id",
             "1\n2\n3", {}, Nls::Brazil},
        Case{">=", "select id from vorna_pcp.dt_item where data >= '02/12/2026' order by id", "2\n3", {}, Nls::Brazil},
        Case{"in", "select id from vorna_pcp.dt_item where data in ('01/12/2026', '15/12/2026') order by id", "1\n3", {},
             Nls::Brazil},
        // The order picker with an empty date edit: '' is NULL, no error, no rows.
        Case{"empty text", "select id from vorna_pcp.dt_item where data between '' and '15/12/2026'", "", {}, Nls::Brazil},
        Case{"not in the format", "select id from vorna_pcp.dt_item where data = '2026-12-01'",
             "ORA-01861: literal does not match format string", {}, Nls::Brazil},
        Case{"invalid day", "select id from vorna_pcp.dt_item where data = '31/11/2026'",
             "ORA-01839: date not valid for month specified", {}, Nls::Brazil},
        Case{"text bind", "select id from vorna_pcp.dt_item where data = :d", "1",
             {{"D", Value::unicodeString("01/12/2026")}}, Nls::Brazil},
        Case{"date bind", "select id from vorna_pcp.dt_item where data between :a and :b order by id", "1\n2",
             {{"A", Value::date(TDateTime::fromDate(2026, 12, 1))}, {"B", Value::date(TDateTime::fromDate(2026, 12, 3))}}},
        Case{"date literal", "select id from vorna_pcp.dt_item where data = date '2026-12-01'", "1"},
        Case{"to_date and to_char", R"(select to_char(data, 'DD/MM/YYYY HH24:MI:SS'), to_char(data, 'fmDD Month YYYY')
                                       from vorna_pcp.dt_item where data > to_date('02/12/2026 10:29', 'DD/MM/YYYY HH24:MI')
                                       order by id)",
             "02/12/2026 10:30:00|2 December 2026\n15/12/2026 00:00:00|15 December 2026"},
        Case{"to_date errors", "select to_date('31/02/2026', 'DD/MM/YYYY') from dual", "ORA-01839"},
        Case{"to_date without format", "select to_char(to_date('05/01/2026'), 'YYYY-MM-DD') from dual", "2026-01-05", {},
             Nls::Brazil},
        Case{"trunc", "select id from vorna_pcp.dt_item where trunc(data) = date '2026-12-02'", "2"},
        // SYSDATE is the server clock, fixed for the test at 15/12/2026 09:30:15.
        Case{"sysdate", "select to_char(sysdate, 'DD/MM/YYYY HH24:MI:SS'), to_char(trunc(sysdate) - 1, 'DD/MM') from dual",
             "15/12/2026 09:30:15|14/12"},
        Case{"date arithmetic", "select trunc(sysdate) - data from vorna_pcp.dt_item where id = 1", "14"},
        Case{"date and number", "select id from vorna_pcp.dt_item where data > 5",
             "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
        Case{"date kept as a date", "select nvl(data, sysdate) from vorna_pcp.dt_item where id = 1", "2026-12-01"}));

// ---- queries: set operators, ordering, names ----------------------------------------------

class Queries : public ::testing::TestWithParam<Case> {};
TEST_P(Queries, ReturnOraclesRows) { check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Queries,
    ::testing::Values(
        // Oracle puts NULL last in ascending order and first in descending.
        Case{"nulls last", "select id_ordem from vorna_pcp.dt_item order by id_ordem", "10\n11\n12\nNULL"},
        Case{"nulls first when descending", "select id_ordem from vorna_pcp.dt_item order by id_ordem desc",
             "NULL\n12\n11\n10"},
        Case{"nulls first asked", "select id_ordem from vorna_pcp.dt_item order by id_ordem nulls first",
             "NULL\n10\n11\n12"},
        // MINUS keeps NULL, which no order has.
        Case{"minus", "select id_ordem from vorna_pcp.dt_item minus select id from vorna_pcp.dt_ordem", "NULL"},
        Case{"union", "select id_destino from vorna_pcp.dt_ordem union select 100 from dual order by 1",
             "100\n999\nNULL"},
        Case{"distinct", "select distinct nvl(id_destino, 0) x from vorna_pcp.dt_ordem order by x", "0\n100\n999"},
        Case{"exists and not in", R"(select o.id from vorna_pcp.dt_ordem o
                 where exists (select 1 from vorna_pcp.dt_item i where i.id_ordem = o.id and i.peso > 3)
                 and o.id not in (select id_ordem from vorna_pcp.dt_item where id_ordem is not null and id > 1))",
             "10"},
        // NOT IN a list holding NULL is never true.
        Case{"not in with null", "select count(*) from vorna_pcp.dt_ordem where id not in (select id_ordem from vorna_pcp.dt_item)",
             "0"},
        Case{"scalar subquery", "select (select max(cliente) from vorna_pcp.dt_ordem) from dual", "Sem Destino"},
        // Quoted names in upper case are the unquoted ones.
        Case{"quoted derived column", "select \"x\" + 1 from (select 1 \"x\" from dual) where \"x\" = 1", "2"},
        Case{"quoted upper-case names", "select \"I\".\"ID\" from \"VORNA_PCP\".\"DT_ITEM\" \"I\" where i.id = 1", "1"},
        // A grouped query orders by its select list (by alias or position),
        // group expressions and aggregates.
        Case{"grouped order by", "select id_ordem o, count(*) n from vorna_pcp.dt_item where id_ordem > 10 "
                                 "group by id_ordem order by n desc, o desc, 2, max(qtd), id_ordem",
             "12|1\n11|1"},
        Case{"with", "with t as (select id from vorna_pcp.dt_ordem where id > 10) select count(*) from t", "2"},
        // Result columns are named as Oracle names them.
        Case{"names", R"(select i.id, i.descricao "Descrição", i.qtd * 2, nvl(i.descricao, 'x') d, count(*)
                         from vorna_pcp.dt_item i where i.id = 1 group by i.id, i.descricao, i.qtd)",
             "#ID|Descrição|I.QTD*2|D|COUNT(*)\n1|Picanha|4|Picanha|1"},
        Case{"names through a derived table", "select * from (select i.id + 1, i.descricao d from vorna_pcp.dt_item i) where d = 'Alcatra'",
             "#I.ID+1|D\n3|Alcatra"},
        // The multi-select lookup's wrapper around the destination picker.
        Case{"multi-select lookup", "SELECT T.*  FROM (\n"
                                    "select 0 SEL       ,d.sigla \"Destino\"       ,d.descricao \"Descrição\"       ,ativo   "
                                    "from vorna_pec.dt_destino d  where d.tipo_destino = 'D'    and not exists (select 1 "
                                    "from vorna.clausula_in c where c.chave = 3 and c.caracter = d.sigla)  order by sigla \n"
                                    ") T \n/* Clausula WHERE */\nWHERE Upper(\"Descrição\") LIKE '%MERCADO%' \n"
                                    "/* Clausula ORDER BY */\n AND ATIVO = 1 ",
             "#SEL|Destino|Descrição|ATIVO\n0|ME|Mercado Externo|1"},
        // The single-pick lookup's wrapper, ordered by a quoted column name.
        Case{"single-pick lookup", "SELECT * FROM (\nselect d.sigla \"Destino\", d.descricao \"Descrição\" "
                                   "from vorna_pec.dt_destino d\n)\n/* Clausula WHERE */\n"
                                   "WHERE Upper(\"Descrição\") LIKE '%MERC%' \n/* Clausula ORDER BY */\n"
                                   "ORDER BY \"Destino\"",
             "ME|Mercado Externo\nMI|Mercado Interno"},
        // ROWID: an 18-character text per row, named ROWID, that a derived
        // table passes on as an ordinary column (the single-pick lookup
        // hides it but searches and orders by it like any other).
        Case{"rowid", "select length(i.rowid), count(distinct rowid) from vorna_pcp.dt_item i group by length(i.rowid)",
             "18|4"},
        Case{"rowid named", "select * from (select i.rowid, i.id from vorna_pcp.dt_item i where i.id = 1) where length(\"ROWID\") = 18",
             "#ROWID|ID\nxdZB3bAABAAAAAAAAB|1"},
        Case{"rowid of one row stays", "select count(*) from vorna_pcp.dt_item a, vorna_pcp.dt_item b "
                                       "where a.rowid = b.rowid",
             "4"},
        Case{"rowid ambiguous", "select rowid from vorna_pcp.dt_item a, vorna_pcp.dt_item b", "ORA-00918"},
        // A quoted name that names nothing fails; it never becomes text.
        Case{"unknown quoted name", "select * from (select 1 a from dual) where \"Nada\" = 'Nada'", "ORA-00904"},
        Case{"company of the session", "select vorna.pkg_vorna.get_empresa from dual", "NULL"},
        // Oracle's alternative quoting: the text between the delimiters as it is.
        Case{"q-quoted text", "select q'[it's]', Q'{a}b}', q'!x'y!', q'<>>' from dual", "it's|a}b|x'y|>"},
        // National text (N'..', nq'..') is text; a delimiter may be any
        // character, a multi-byte one too.
        Case{"national and multi-byte delimited text", "select N'a''b', nq'(x')y)', NQ'é;'é', Q'(()' from dual",
             "a'b|x')y|;'|("}));

// ---- statements the dialect refuses -----------------------------------------------------

// Names beyond Oracle's 128 bytes; the error does not repeat them.
const std::string kLongNameSql = "select " + std::string(200000, 'A') + " from dual";
const std::string kLongQuotedNameSql = "select 1 \"" + std::string(129, 'b') + "\" from dual";

class Refused : public ::testing::TestWithParam<Case> {};
TEST_P(Refused, NamesTheConstructAndWhereItIs) { check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Refused,
    ::testing::Values(
        Case{"connect by", "select 1 from dual\nconnect by level < 3",
             "ORA-00900: Hierarchical query (CONNECT BY / START WITH) is not supported at line 2, column 1"},
        Case{"analytic function", "select row_number() over (order by id) from vorna_pcp.dt_item",
             "ORA-00900: Analytic function (OVER) is not supported at line 1, column 21"},
        Case{"rownum", "select id from vorna_pcp.dt_item where rownum < 2",
             "ORA-00900: ROWNUM is not supported at line 1, column 40"},
        Case{"merge", "merge into vorna_pcp.dt_item i using dual on (1 = 1)", "ORA-00900"},
        Case{"unknown function", "select soundex('a') from dual",
             "ORA-00904: Function SOUNDEX is not supported at line 1, column 8"},
        Case{"wrong argument count", "select nvl(1) from dual", "ORA-00909"},
        Case{"missing FROM", "select 1", "ORA-00923"},
        Case{"AS before a table alias", "select 1 from dual as d", "ORA-00933"},
        Case{"trailing text", "select 1 from dual dual2 extra", "ORA-00933"},
        Case{"ends with ;", "select 1 from dual;", "ORA-00911"},
        Case{"name past 128 characters", kLongNameSql.c_str(), "ORA-00972: identifier is too long at line 1, column 8"},
        Case{"quoted name past 128 characters", kLongQuotedNameSql.c_str(), "ORA-00972"},
        // A quoted name is matched as written: Oracle's names are upper case.
        Case{"quoted lower-case column", "select \"descricao\" from vorna_pcp.dt_item", "ORA-00904: \"descricao\": invalid identifier"},
        Case{"quoted lower-case qualified", "select i.\"descricao\" from vorna_pcp.dt_item i", "ORA-00904"},
        Case{"quoted lower-case INSERT column", "insert into vorna_pcp.dt_linha (\"descricao\") values ('x')", "ORA-00904"},
        Case{"quoted lower-case UPDATE column", "update vorna_pcp.dt_linha set \"ativa\" = 0", "ORA-00904"},
        // Schemas, tables and aliases too: SQLite would find them whatever the case.
        Case{"quoted lower-case table", "select 1 from vorna_pcp.\"dt_item\"", "ORA-00942: table or view does not exist"},
        Case{"quoted lower-case schema", "select 1 from \"vorna_pcp\".\"DT_ITEM\"", "ORA-00942"},
        Case{"quoted lower-case schema and table", "select 1 from \"vorna_pcp\".\"dt_item\"", "ORA-00942"},
        Case{"quoted lower-case UPDATE table", "update vorna_pcp.\"dt_linha\" set ativa = 0", "ORA-00942"},
        Case{"quoted lower-case DELETE schema", "delete \"vorna_pcp\".dt_linha where ativa = 0", "ORA-00942"},
        Case{"quoted alias read unquoted", "select F.descricao from vorna_pcp.dt_item \"f\"",
             "ORA-00904: \"F\".\"DESCRICAO\": invalid identifier at line 1, column 8"},
        Case{"unquoted alias read quoted", "select count(*) from vorna_pcp.dt_item f where \"f\".id = 1", "ORA-00904"},
        Case{"quoted column alias read unquoted", "select descricao \"d\" from vorna_pcp.dt_linha order by d",
             "ORA-00904: \"D\": invalid identifier"},
        Case{"quoted derived column read unquoted", "select * from (select 1 \"x\" from dual) where x = 1", "ORA-00904"},
        Case{"quoted lower-case schema of a column", "select \"vorna_pcp\".dt_item.id from vorna_pcp.dt_item", "ORA-00904"},
        Case{"column repeated in UPDATE", "update vorna_pcp.dt_linha set descricao = 'a', descricao = 'b'",
             "ORA-00957: duplicate column name at line 1, column 48"},
        Case{"column repeated in INSERT", "insert into vorna_pcp.dt_linha (descricao, ativa, \"DESCRICAO\") values ('a', 1, 'b')",
             "ORA-00957: duplicate column name"},
        Case{"unterminated q-quoted text", "select q'[abc' from dual", "ORA-01756"},
        Case{"q-quoted text without a delimiter", "select q' abc ' from dual", "ORA-01756"},
        Case{"unterminated national q-quoted text", "select nq'é abc' from dual", "ORA-01756"},
        // A package function is looked up, its name never copied into SQL.
        Case{"package name carrying SQL", "select vorna.pkg_vorna.\"GET_EMPRESA() || 1\" from dual", "ORA-00904: invalid identifier"},
        Case{"unknown package function", "select vorna.pkg_vorna.get_outra(1) from dual", "ORA-00904"},
        Case{"unterminated literal", "select 'abc from dual", "ORA-00900: Unterminated text literal at line 1, column 8"},
        Case{"bad DATE literal", "select date '2026-13-01' from dual", "ORA-01843"},
        Case{"unknown table", "select 1 from vorna_pcp.nao_existe", "ORA-00942"},
        Case{"ambiguous column", "select id from vorna_pcp.dt_item i, vorna_pcp.dt_ordem o", "ORA-00918"},
        // A column outside GROUP BY and the aggregates: Oracle refuses what
        // SQLite would answer from some row of the group.
        Case{"column not grouped", "select i.id_ordem, i.descricao, count(*) from vorna_pcp.dt_item i group by i.id_ordem",
             "ORA-00979: not a GROUP BY expression (DESCRICAO) at line 1, column 20"},
        Case{"aggregate without GROUP BY", "select descricao, count(*) from vorna_pcp.dt_item", "ORA-00937"},
        Case{"order by an ungrouped column", "select id_ordem from vorna_pcp.dt_item group by id_ordem order by qtd",
             "ORA-00979: not a GROUP BY expression (QTD) at line 1, column 67"},
        Case{"order by an ungrouped expression", "select count(*) from vorna_pcp.dt_item group by id_ordem order by qtd + 1",
             "ORA-00979"},
        Case{"order by an ungrouped column of an aggregate query", "select count(*) from vorna_pcp.dt_item order by qtd",
             "ORA-00937"},
        Case{"having reads an ungrouped column",
             "select id_ordem from vorna_pcp.dt_item group by id_ordem having max(peso) > peso", "ORA-00979"}));

// ---- DML ------------------------------------------------------------------------------------

TEST(DialectDml, StoresValuesAsOracleDoes) {
  test::TestDatabase db;
  sqlite3_exec(db.admin().handle(),
               "CREATE TABLE VORNA_PCP__DT_LOTE (ID NUMBER(9), DATA DATE, NOME VARCHAR2(20), PESO NUMBER(12,3))",
               nullptr, nullptr, nullptr);
  auto c = db.connection();
  auto exec = [&](const std::string& sql, Binds binds = {}) {
    Query q(*c);
    q.addLine(sql);
    for (auto& [n, v] : binds) q.setValue(n, v);
    q.execSQL();
  };
  exec(std::string("SET ROLE VORNA_USER IDENTIFIED BY ") + test::kTestRolePassword);
  exec("BEGIN VORNA.SET_NLS_PARAMETERS; END;");
  // Text into a DATE column is read in the session's format; a number into
  // a text column is written as Oracle writes it; '' is NULL.
  exec("insert into vorna_pcp.dt_lote (id, data, nome, peso) values (1, '05/12/2026', 12.50, '2.5')");
  exec("insert into vorna_pcp.dt_lote values (2, to_date('2026-12-06', 'YYYY-MM-DD'), '', :peso)",
       {{"PESO", Value::dbl(1.25)}});
  exec("insert into vorna_pcp.dt_lote (id, data) select 3, date '2026-12-07' from dual");
  exec("update vorna_pcp.dt_lote l set l.nome = 'x' || l.id, peso = peso * 2 where l.data >= '06/12/2026'");
  exec("delete vorna_pcp.dt_lote where id = 3");
  Query q(*c);
  q.addLine("select id, to_char(data, 'DD/MM/YYYY'), nome, peso from vorna_pcp.dt_lote order by id");
  q.open();
  EXPECT_EQ(render(q.rows(), false), "1|05/12/2026|12.5|2.5\n2|06/12/2026|x2|2.5");
  // A date in a format other than the session's fails the statement.
  try {
    exec("insert into vorna_pcp.dt_lote (id, data) values (4, '2026-12-08')");
    FAIL() << "no error";
  } catch (const DatabaseError& e) {
    EXPECT_EQ(e.code(), "ORA-01861");
  }
}

}  // namespace
}  // namespace rs::db
