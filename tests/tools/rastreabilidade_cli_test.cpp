// rastreabilidade run as a user runs it: on the small plant (PDF text and
// CSV files), with bad arguments and failing runs, and on the demo plant,
// whose first pages are kept as pictures in the test artifacts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "reports/report_run.h"
#include "small_plant.h"
#include "support/temp_dir.h"

namespace {

struct Result {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

Result runCommand(const std::string& command) {
  Result r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
  const int status = pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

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
    rs::test::addReferenceData(db);
    rs::test::addProductionLots(db);
    rs::test::addDeboningWeighings(db);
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
  EXPECT_NE(r.output.find("Q_Relatorio"), std::string::npos) << r.output;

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
      {"--pieces traseiro,lombo", 2, "unknown piece type 'lombo'"},
      {"--production 2026-03-10..2026-03-10 --no-production-dates", 2, "exclude each other"},
      {"--line 999", 2, "no active production line 999"},
      {"--orders 500,ABC", 1, "'ABC' is not a valid integer value"},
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
  for (const auto& e : std::filesystem::directory_iterator(artifacts))
    if (e.path().extension() == ".png") std::filesystem::remove(e.path());
  ASSERT_EQ(runCommand("pdftoppm -png -r 60 -f 1 -l 3 " + pdf + " " + (artifacts / "demo-page").string()).exitCode, 0);
  int pngs = 0;
  for (const auto& e : std::filesystem::directory_iterator(artifacts))
    if (e.path().extension() == ".png" && std::filesystem::file_size(e.path()) > 1000) ++pngs;
  EXPECT_EQ(pngs, 3);
}

}  // namespace
