// rastreabilidade run as a user runs it: on the small plant (PDF text and
// CSV files), with bad arguments and failing runs, and on the demo plant,
// whose first pages are kept as pictures in the test artifacts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/clock.h"
#include "reports/report_run.h"
#include "small_plant.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {

using Result = rs::test::CommandResult;
using rs::test::runCommand;

const std::string kEnv = std::string("RASTREABILIDADE_PASSWORD=") + rs::test::kTestPassword +
                         " RASTREABILIDADE_ROLE_PASSWORD=" + rs::test::kTestRolePassword + " ";

Result runCli(const std::string& args, const std::string& env = kEnv) {
  return runCommand(env + RS_CLI_TOOL + std::string(" ") + args);
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

class CliOnSmallPlant : public ::testing::Test {
 protected:
  CliOnSmallPlant() {
    rs::test::addSmallPlant(db);
  }
  std::string base() const {
    return "--db " + db.connectIdentifier() + " --user " + rs::test::kTestUser + " --company 1";
  }
  rs::test::TestDatabase db;
};

TEST_F(CliOnSmallPlant, WritesTheReportAsPdfAndBothRowSetsAsCsv) {
  const std::string pdf = db.dir().file("relatorio.pdf");
  const std::string csv = db.dir().file("csv");
  const Result r = runCli(base() + " --production 10/03/2026..2026-03-10 --destinations UE,CHN,MI --pdf " + pdf +
                          " --csv " + csv);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("wrote " + pdf), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Lendo as caixas produzidas"), std::string::npos) << r.output;

  // The same state through the run in this process.
  rs::test::PlantSession session(db);
  rs::reports::ReportState state;
  state.dtDataInicio = state.dtDataFim = state.dtDataAbateInicio = state.dtDataAbateFim = rs::test::plantDay(0);
  state.filtrarDataProducao = 1;
  state.destinos = "UE\nCHN\nMI";
  const rs::reports::ReportData data = rs::reports::runReport(session.connection(), state);
  ASSERT_FALSE(data.cds_Relatorio.isEmpty());

  const std::vector<std::string> relatorio = splitLines(readFile(csv + "/relatorio.csv"));
  const std::vector<std::string> entradas = splitLines(readFile(csv + "/entradas.csv"));
  ASSERT_EQ(relatorio.size(), data.cds_Relatorio.rowCount() + 1);
  ASSERT_EQ(entradas.size(), data.cds_RelEntradas.rowCount() + 1);
  EXPECT_EQ(relatorio[0],
            "SIF,CODIGO_RASTREABILIDADE,VOLUME,PESO,MEDIA_VOLUME,MEDIA_PECAS,DATA_PRODUCAO,CODIGO_PRODUTO,"
            "DESCRICAO_PRODUTO,CONSERVACAO,DESTINO,TIPO_PROCESSO,PROCESSO,NOME_USUARIO,QUANTIDADE,OP");
  EXPECT_EQ(entradas[0],
            "DESCRICAO,ORDEM,TIPO,SIF,DATA_ABATE,PROCEDENCIA,CLASSIFICADO_ABATE,CLASSIFICACAO_RASTREABILIDADE,OP,"
            "TOTAL,PESO");
  // Dates as yyyy-mm-dd, decimals with a dot; the picanha of order 500 made
  // on day 0: two boxes, 13 pieces, 33 kg.
  bool picanha = false;
  double peso = 0;
  for (size_t i = 1; i < relatorio.size(); ++i) {
    EXPECT_NE(relatorio[i].find(",2026-03-10,"), std::string::npos) << relatorio[i];
    if (relatorio[i].find(",PICANHA,") != std::string::npos && relatorio[i].find(",13,500") != std::string::npos) {
      picanha = true;
      EXPECT_NE(relatorio[i].find(",2,33,"), std::string::npos) << relatorio[i];
    }
  }
  for (size_t r = 0; r < data.cds_Relatorio.rowCount(); ++r) peso += data.cds_Relatorio.field(r, "PESO").asFloat();
  EXPECT_TRUE(picanha) << readFile(csv + "/relatorio.csv");

  const Result text = runCommand("pdftotext -layout " + pdf + " -");
  ASSERT_EQ(text.exitCode, 0) << text.output;
  for (const char* expected :
       {"Rastreabilidade - Síntese de Desossa (Produção)", "Linha de Produção: <Todas>",
        "Data Produção: 10/03/2026 A 10/03/2026", "Ordem Produção: <Todas>", "Destino: UE, CHN, MI",
        "Tipo Peça: Traseiro / Ponta de Agulha / Dianteiro", "Desossa/Embalagem:", "Entradas",
        "Inspetor da Rastreabilidade", "Vorna - Sistemas Corporativos"}) {
    EXPECT_NE(text.output.find(expected), std::string::npos) << expected << "\n" << text.output;
  }
  // The report total of the weight, as the summary prints it.
  char total[64];
  std::snprintf(total, sizeof total, "%.3f", peso);
  std::string shown = total;
  shown[shown.find('.')] = ',';
  if (shown.size() > 7) shown.insert(shown.size() - 7, ".");
  EXPECT_NE(text.output.find(shown), std::string::npos) << shown << "\n" << text.output;
}

// The average weight of a group's boxes is the server's decimal quotient:
// five boxes of 298.169 kg give 59.6338, digit for digit as Oracle's
// NUMBER, where a binary division writes 59.633799999999994 into the CSV.
TEST_F(CliOnSmallPlant, AverageBoxWeightsAreOraclesDecimals) {
  // Three more boxes of the picanha of order 500 on day 0 (25 and 8 kg).
  rs::test::execSql(db, R"sql(
INSERT INTO VORNA_PCP__LOTE_ENTRADA
  (ID_LOTE_ENTRADA, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_LINHA_PRODUCAO, SEQUENCIAL_PRODUTO, DATA_PRODUCAO,
   DATA_ABATE, ESPECIE_MOVIMENTO, QUANTIDADE, PESO, ID_ITEM_LOTE_DEVOLUCAO, ID_ITEM_RECEPCAO_PRODUTO)
SELECT ID_LOTE_ENTRADA + N, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, ID_LINHA_PRODUCAO, SEQUENCIAL_PRODUTO, DATA_PRODUCAO,
       DATA_ABATE, ESPECIE_MOVIMENTO, QUANTIDADE, W, NULL, NULL
FROM VORNA_PCP__LOTE_ENTRADA, (SELECT 100 N, 88.4 W UNION ALL SELECT 101, 88.4 UNION ALL SELECT 102, 88.369)
WHERE ID_LOTE_ENTRADA = 1;
)sql");
  const std::string csv = db.dir().file("csv");
  const Result r = runCli(base() + " --production 10/03/2026..10/03/2026 --csv " + csv);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string relatorio = readFile(csv + "/relatorio.csv");
  // VOLUME, PESO, MEDIA_VOLUME
  EXPECT_NE(relatorio.find(",12340001,5,298.169,59.6338,"), std::string::npos) << relatorio;
}

// Oracle keeps a NUL inside VARCHAR2. In the PDF it is left out (it has no
// glyph) and the text goes on after it; the CSV marks it with U+FFFD and
// never holds a NUL byte.
TEST_F(CliOnSmallPlant, ANulInsideATextNeitherCutsThePdfNorReachesTheCsv) {
  rs::test::execSql(db, "UPDATE VORNA_VEN__PRODUTO SET DESCRICAO = 'ALCA' || char(0) || 'TRA' WHERE SEQUENCIAL_PRODUTO = 102;");
  const std::string pdf = db.dir().file("nul.pdf");
  const std::string csv = db.dir().file("csv");
  const Result r = runCli(base() + " --production 10/03/2026..10/03/2026 --pdf " + pdf + " --csv " + csv);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string relatorio = readFile(csv + "/relatorio.csv");
  EXPECT_NE(relatorio.find(",ALCA\xEF\xBF\xBDTRA,"), std::string::npos) << relatorio;
  EXPECT_EQ(relatorio.find('\0'), std::string::npos);
  const Result text = runCommand("pdftotext -layout " + pdf + " -");
  ASSERT_EQ(text.exitCode, 0) << text.output;
  EXPECT_NE(text.output.find("ALCATRA"), std::string::npos) << text.output;
}

TEST_F(CliOnSmallPlant, TypedOrdersAndPieceTypesReachTheHeader) {
  const std::string pdf = db.dir().file("ordens.pdf");
  const Result r = runCli(base() + " --production 2026-03-10..2026-03-10 --slaughter 01/03/2026..09/03/2026" +
                          " --orders 500,501 --pieces traseiro --pdf " + pdf);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const Result text = runCommand("pdftotext -layout " + pdf + " -");
  for (const char* expected : {// pdftotext writes the three blanks before "Data Abate" as one.
                               "Data Produção: 10/03/2026 A 10/03/2026 Data Abate: 01/03/2026 A 09/03/2026",
                               "Ordem Produção: 500, 501", "Tipo Peça: Traseiro /"}) {
    EXPECT_NE(text.output.find(expected), std::string::npos) << expected << "\n" << text.output;
  }
}

struct FailureCase {
  const char* args;   // after --db/--user, unless it starts with '!'
  int exitCode;
  const char* message;
};

TEST_F(CliOnSmallPlant, BadArgumentsAndFailingRunsSayWhy) {
  const std::string out = " --pdf " + db.dir().file("x.pdf");
  const std::vector<FailureCase> cases = {
      {"!--user u --pdf x.pdf", 2, "--db is required"},
      {"--production 2026-03-10", 2, "FROM..TO"},
      {"--production 31/02/2026..2026-03-10", 2, "'31/02/2026' is not a valid date"},
      {"--slaughter 2026/03/01..2026-03-10", 2, "is not a date"},
      // Dates: digits only, every field whole, FROM not after TO.
      {"--production +026-03-01..2026-03-10", 2, "'+026-03-01' is not a date"},
      {"--production '2026- 3- 1..2026-03-10'", 2, "'2026- 3- 1' is not a date"},
      {"--production 2026-03-01..1/3/2026", 2, "'1/3/2026' is not a date"},
      {"--production 0000-03-01..2026-03-10", 2, "'0000-03-01' is not a valid date"},
      {"--production 2026-03-10..2026-03-01", 2, "--production: 2026-03-10 is after 2026-03-01"},
      {"--slaughter 10/03/2026..09/03/2026", 2, "--slaughter: 10/03/2026 is after 09/03/2026"},
      {"--pieces traseiro,lombo", 2, "unknown piece type 'lombo'"},
      {"--production 2026-03-10..2026-03-10 --no-production-dates", 2, "exclude each other"},
      {"--line 999", 2, "no active production line 999"},
      // Number options: the option named, the usage code, decimal digits only.
      {"--orders 500,ABC", 2, "--orders: 'ABC' is not a whole number"},
      {"--orders 500,0x10", 2, "--orders: '0x10' is not a whole number"},
      {"--orders '$10'", 2, "--orders: '$10' is not a whole number"},
      {"--orders 99999999999", 2, "--orders: 99999999999 is out of range"},
      {"!--db embedded:nao-existe.db --user u --company 0x10 --pdf x.pdf", 2, "--company: '0x10' is not a number"},
      {"--line '$10'", 2, "--line: '$10' is not a number"},
      {"--line 1,5", 2, "--line: '1,5' is not a number"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string args = c.args[0] == '!' ? std::string(c.args + 1) : base() + " " + c.args + out;
    const Result r = runCli(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  // Nothing to write.
  EXPECT_EQ(runCli(base()).exitCode, 2);
  // A wrong password: the server's refusal, and never the password.
  const Result wrong = runCli(base() + out, "RASTREABILIDADE_PASSWORD=senha-errada-de-teste RASTREABILIDADE_ROLE_PASSWORD=" +
                                               std::string(rs::test::kTestRolePassword) + " ");
  EXPECT_EQ(wrong.exitCode, 1) << wrong.output;
  EXPECT_FALSE(wrong.output.empty());
  EXPECT_EQ(wrong.output.find("senha-errada-de-teste"), std::string::npos) << wrong.output;
  EXPECT_EQ(wrong.output.find(rs::test::kTestRolePassword), std::string::npos) << wrong.output;
}

// Without the role password the tool names where it looked: the
// environment variable and rastreabilidade.ini beside the tool.
TEST_F(CliOnSmallPlant, MissingRolePasswordNamesTheIniBesideTheToolAndTheEnvironmentVariable) {
  const Result r = runCli(base() + " --pdf " + db.dir().file("x.pdf"),
                          std::string("env -u RASTREABILIDADE_ROLE_PASSWORD RASTREABILIDADE_PASSWORD=") +
                              rs::test::kTestPassword + " ");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  const std::string ini = (std::filesystem::path(RS_CLI_TOOL).parent_path() / "rastreabilidade.ini").string();
  EXPECT_NE(r.output.find("No role password is configured: set [Database] RolePassword in '" + ini +
                          "' or the environment variable RASTREABILIDADE_ROLE_PASSWORD"),
            std::string::npos)
      << r.output;
}

// The user's password: from the environment; given as an option it still
// works, with a warning that others can read it; with neither and no
// terminal to ask on (setsid: no controlling terminal), a usage error that
// names both ways, before anything is written.
TEST_F(CliOnSmallPlant, ThePasswordComesFromTheEnvironmentOrTheTerminal) {
  const std::string pdf = db.dir().file("x.pdf");
  const std::string role = std::string("RASTREABILIDADE_ROLE_PASSWORD=") + rs::test::kTestRolePassword + " ";

  const Result none = runCli(base() + " --pdf " + pdf, "setsid -w env -u RASTREABILIDADE_PASSWORD " + role);
  EXPECT_EQ(none.exitCode, 2) << none.output;
  EXPECT_NE(none.output.find("no password: set RASTREABILIDADE_PASSWORD or run the tool on a terminal"),
            std::string::npos)
      << none.output;
  EXPECT_FALSE(std::filesystem::exists(pdf));

  const Result given = runCli(base() + " --password " + rs::test::kTestPassword + " --pdf " + pdf,
                              "setsid -w env -u RASTREABILIDADE_PASSWORD " + role);
  EXPECT_EQ(given.exitCode, 0) << given.output;
  EXPECT_NE(given.output.find("warning: --password on the command line can be read by other users"),
            std::string::npos)
      << given.output;
  EXPECT_EQ(given.output.find(rs::test::kTestPassword), std::string::npos) << given.output;
  EXPECT_TRUE(std::filesystem::exists(pdf));
}

// en_US compiled from the system's locale sources into the build tree (for
// LOCPATH), or nothing when that cannot be done here.
std::optional<std::string> usLocaleDir() {
  const std::filesystem::path dir = std::filesystem::path(RS_BINARY_DIR) / "tests" / "tools" / "locales";
  const std::filesystem::path made = dir / "en_US.UTF-8";
  std::error_code ec;
  if (!std::filesystem::exists(made / "LC_TIME", ec)) {
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path making = dir / ("en_US.making-" + std::to_string(getpid()));
    runCommand("localedef -i en_US -f UTF-8 '" + making.string() + "'");
    std::filesystem::rename(making, made, ec);
    std::filesystem::remove_all(making, ec);
    if (!std::filesystem::exists(made / "LC_TIME", ec)) return std::nullopt;
  }
  return dir.string();
}

// Dates without a display format (DATA_ABATE of the entries list, the date
// of "Emissão:") follow the user's locale, month first in en_US; the
// header's date ranges keep the module's "dd/mm/yyyy".
TEST_F(CliOnSmallPlant, DatesWithoutADisplayFormatFollowTheUsersLocale) {
  const auto locales = usLocaleDir();
  if (!locales) GTEST_SKIP() << "localedef cannot make en_US here";
  const std::string pdf = db.dir().file("en_us.pdf");
  // glibc's newlocale leaks its LOCPATH copy (see tests/base); that leak
  // is not the tool's, so the sanitizer build does not check leaks here.
  const std::string env = kEnv + "LOCPATH=" + *locales + " LANG=en_US.UTF-8 LC_ALL= ASAN_OPTIONS=detect_leaks=0 ";
  const Result r = runCli(base() + " --production 2026-03-10..2026-03-10 --pdf " + pdf, env);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const Result text = runCommand("pdftotext -layout " + pdf + " -");
  const rs::DateParts today = rs::localNow().parts();
  char emissao[16];
  std::snprintf(emissao, sizeof emissao, "%02d/%02d/%04d", today.month, today.day, today.year);
  for (const std::string& expected : {std::string("Data Produção: 10/03/2026 A 10/03/2026"),
                                      std::string("03/09/2026"),  // slaughter day 2026-03-09
                                      "Emissão: " + std::string(emissao)}) {
    EXPECT_NE(text.output.find(expected), std::string::npos) << expected << "\n" << text.output;
  }
  EXPECT_EQ(text.output.find("09/03/2026"), std::string::npos) << text.output;
}

// Outputs: the database is never an output, whatever name reaches it; an
// output that cannot be made stops the run before any statement; a failed
// run leaves the previous files as they were and no temporary file.
class CliOutputs : public CliOnSmallPlant {
 protected:
  std::string args() const { return base() + " --production 2026-03-10..2026-03-10"; }
  std::set<std::string> names(const std::filesystem::path& dir) const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
  }
};

TEST_F(CliOutputs, TheDatabaseFileIsNeverAnOutput) {
  const std::filesystem::path dbFile = db.path();
  std::filesystem::create_hard_link(dbFile, db.dir().path() / "outro-nome.db");
  auto isDatabase = [&] { return readFile(dbFile).rfind("SQLite format 3", 0) == 0; };
  for (const std::string& target :
       {dbFile.string(), (dbFile.parent_path() / "." / dbFile.filename()).string(), db.dir().file("outro-nome.db")}) {
    SCOPED_TRACE(target);
    const Result r = runCli(args() + " --pdf " + target);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("is the database file"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Lendo as caixas produzidas"), std::string::npos) << "no statement may run\n" << r.output;
  }
  EXPECT_TRUE(isDatabase());
  // The CSV folder holding the database: relatorio.csv and entradas.csv are
  // other files, so that is allowed.
  const Result csv = runCli(args() + " --csv " + db.dir().path().string());
  EXPECT_EQ(csv.exitCode, 0) << csv.output;
  EXPECT_TRUE(isDatabase());
}

TEST_F(CliOutputs, AnOutputThatCannotBeMadeStopsTheRunFirst) {
  const std::filesystem::path dir = db.dir().path() / "csv";
  ASSERT_EQ(runCli(args() + " --csv " + dir.string()).exitCode, 0);
  const std::string relatorio = readFile(dir / "relatorio.csv");
  ASSERT_FALSE(relatorio.empty());
  // A folder where entradas.csv should go.
  std::filesystem::remove(dir / "entradas.csv");
  std::filesystem::create_directory(dir / "entradas.csv");
  struct Case {
    std::string args, message;
  };
  const std::vector<Case> cases = {
      {" --csv " + dir.string(), "it is a folder"},
      {" --pdf " + (db.dir().path() / "nao-existe" / "r.pdf").string(), "does not exist"},
      {" --pdf " + dir.string(), "it is a folder"},
      {" --csv " + (dir / "relatorio.csv").string(), "is not a folder"},
      {" --csv " + dir.string() + " --pdf " + (dir / "relatorio.csv").string(), "is also written by --csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = runCli(args() + c.args);
    EXPECT_NE(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Lendo as caixas produzidas"), std::string::npos) << "no statement may run\n" << r.output;
  }
  EXPECT_EQ(readFile(dir / "relatorio.csv"), relatorio);
  EXPECT_EQ(names(dir), (std::set<std::string>{"entradas.csv", "relatorio.csv"}));
}

// A run that fails after its outputs were made (here the server refuses the
// password): the report written before is still there, whole, with no
// temporary file beside it. (A write cut short by a file-size limit is
// tested on the output file itself, in tests/reporting.)
TEST_F(CliOutputs, AFailedRunKeepsThePreviousReport) {
  const std::filesystem::path pdf = db.dir().path() / "saida" / "relatorio.pdf";
  std::filesystem::create_directory(pdf.parent_path());
  ASSERT_EQ(runCli(args() + " --pdf " + pdf.string()).exitCode, 0);
  const std::string previous = readFile(pdf);
  ASSERT_FALSE(previous.empty());
  const Result r = runCli(args() + " --pdf " + pdf.string(),
                          "RASTREABILIDADE_PASSWORD=senha-errada RASTREABILIDADE_ROLE_PASSWORD=" +
                              std::string(rs::test::kTestRolePassword) + " ");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_EQ(readFile(pdf), previous);
  EXPECT_EQ(names(pdf.parent_path()), std::set<std::string>{"relatorio.pdf"});
}

// The demo's report: the first pages as pictures for people to look at.
TEST(CliOnDemoPlant, RendersTheFirstPagesForAVisualCheck) {
  rs::test::TempDir dir;
  const std::string file = dir.file("demo.db");
  const std::string env = "RASTREABILIDADE_PASSWORD=demo-test RASTREABILIDADE_ROLE_PASSWORD=DEMOROLE1 ";
  ASSERT_EQ(runCommand(env + RS_DB_TOOL + " create " + file + " --user demo").exitCode, 0);
  ASSERT_EQ(runCommand(env + RS_DB_TOOL + " demo " + file + " --lots 2000 --seed 1").exitCode, 0);
  const std::filesystem::path artifacts = std::filesystem::path(RS_BINARY_DIR) / "test-artifacts" / "rastreabilidade";
  std::filesystem::create_directories(artifacts);
  const std::string pdf = (artifacts / "demo-relatorio.pdf").string();
  const Result r = runCommand(env + RS_CLI_TOOL + " --db embedded:" + file +
                              " --user demo --production \"$(date -d '14 days ago' +%Y-%m-%d)..$(date +%Y-%m-%d)\" --pdf " +
                              pdf);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const Result info = runCommand("pdfinfo " + pdf);
  ASSERT_NE(info.output.find("Pages:"), std::string::npos) << info.output;
  EXPECT_EQ(info.output.find("Pages:          1\n"), std::string::npos) << "the demo should fill several pages";
  // Every page count the tool tells agrees with the file: the final one in
  // "wrote", and the layout's progress (some 16 pages, so one tick at 10
  // and none at the end) as counts so far, below it.
  const int pages = std::stoi(info.output.substr(info.output.find("Pages:") + 6));
  for (const std::string& line : splitLines(r.output)) {
    if (line.find("page") == std::string::npos) continue;
    SCOPED_TRACE(line);
    if (line.starts_with("wrote ")) {
      EXPECT_NE(line.find("(" + std::to_string(pages) + " pages)"), std::string::npos);
    } else {
      ASSERT_NE(line.find(" pages so far"), std::string::npos) << "a count that reads as the total";
      EXPECT_LT(std::stoi(line.substr(line.find_last_of(',') + 1)), pages);
    }
  }
  for (const auto& e : std::filesystem::directory_iterator(artifacts))
    if (e.path().extension() == ".png") std::filesystem::remove(e.path());
  ASSERT_EQ(runCommand("pdftoppm -png -r 60 -f 1 -l 3 " + pdf + " " + (artifacts / "demo-page").string()).exitCode, 0);
  int pngs = 0;
  for (const auto& e : std::filesystem::directory_iterator(artifacts))
    if (e.path().extension() == ".png" && std::filesystem::file_size(e.path()) > 1000) ++pngs;
  EXPECT_EQ(pngs, 3);
}

}  // namespace
