#include "tools/demo_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "base/errors.h"
#include "db/embedded/sqlite_handles.h"

namespace rs::tools {

namespace {

using db::embedded::SqliteStatement;

// splitmix64: small, fast, and the same sequence on every platform and
// library version (unlike the standard distributions).
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1: the high half of the 128-bit product next() * n, in 32-bit
  // pieces so that 32-bit builds draw the same numbers.
  int64_t below(int64_t n) { return static_cast<int64_t>(highHalf(next(), uint64_t(n))); }
  int64_t between(int64_t lo, int64_t hi) { return lo + below(hi - lo + 1); }
  // true with probability perMille / 1000
  bool chance(int perMille) { return below(1000) < perMille; }
  double real(double lo, double hi) { return lo + (hi - lo) * (double(next() >> 11) * 0x1.0p-53); }
  template <class T>
  const T& pick(const std::vector<T>& v) { return v[static_cast<size_t>(below(int64_t(v.size())))]; }

 private:
  static uint64_t highHalf(uint64_t a, uint64_t b) {
    const uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32, bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
    const uint64_t low = aLow * bLow, middle1 = aHigh * bLow, middle2 = aLow * bHigh, high = aHigh * bHigh;
    const uint64_t carry = ((low >> 32) + (middle1 & 0xFFFFFFFFu) + (middle2 & 0xFFFFFFFFu)) >> 32;
    return high + (middle1 >> 32) + (middle2 >> 32) + carry;
  }
  uint64_t state_;
};

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// One prepared INSERT, bound column by column and run per row.
class Insert {
 public:
  Insert(sqlite3* db, std::string table, std::initializer_list<const char*> columns) : table_(std::move(table)) {
    std::string sql = "INSERT INTO " + table_ + " (";
    std::string values;
    int n = 0;
    for (const char* c : columns) {
      if (n) {
        sql += ", ";
        values += ", ";
      }
      sql += c;
      values += "?" + std::to_string(++n);
    }
    stmt_ = db::embedded::prepare(db, sql + ") VALUES (" + values + ")");
  }
  Insert& i(int64_t v) {
    sqlite3_bind_int64(stmt_.get(), ++col_, v);
    return *this;
  }
  Insert& d(double v) {
    sqlite3_bind_double(stmt_.get(), ++col_, v);
    return *this;
  }
  Insert& t(std::string_view v) {
    sqlite3_bind_text(stmt_.get(), ++col_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Insert& null() {
    sqlite3_bind_null(stmt_.get(), ++col_);
    return *this;
  }
  Insert& i(std::optional<int64_t> v) { return v ? i(*v) : null(); }
  Insert& d(std::optional<double> v) { return v ? d(*v) : null(); }
  Insert& ot(const std::optional<std::string>& v) { return v ? t(std::string_view(*v)) : null(); }
  void row() {
    if (sqlite3_step(stmt_.get()) != SQLITE_DONE) throw db::embedded::sqliteError(sqlite3_db_handle(stmt_.get()));
    sqlite3_reset(stmt_.get());
    col_ = 0;
    ++rows_;
  }
  const std::string& table() const { return table_; }
  int64_t rows() const { return rows_; }

 private:
  std::string table_;
  SqliteStatement stmt_;
  int col_ = 0;
  int64_t rows_ = 0;
};

int64_t scalar(sqlite3* db, const char* sql) {
  SqliteStatement s = db::embedded::prepare(db, sql);
  if (sqlite3_step(s.get()) != SQLITE_ROW) throw db::embedded::sqliteError(db);
  return sqlite3_column_int64(s.get(), 0);
}

// --- the plant's fixed registers ---

struct Line {
  int64_t id, company;
  const char* descricao;
  const char* tipo;
  int ativa;
  const char* sif;
  const char* local;
  int weight;  // share of the production orders, per cent
};

// Lines of process types D (deboning), M (offal) and P (portioning, no
// report title), with and without their own SIF and production place; line
// 6 is inactive, lines 7 and 8 belong to company 2.
constexpr std::array<Line, 8> kLines = {{
    {1, 1, "DESOSSA BOVINA 1", "D", 1, nullptr, nullptr, 30},
    {2, 1, "DESOSSA BOVINA 2", "D", 1, "4507", "SALA DE DESOSSA 2 - CAMPO GRANDE/MS", 24},
    {3, 1, "MIÚDOS BOVINOS", "M", 1, "4507", "SALA DE MIÚDOS", 12},
    {4, 1, "MIÚDOS - EXPEDIÇÃO", "M", 1, nullptr, nullptr, 7},
    {5, 1, "CORTES PORCIONADOS", "P", 1, "4507", nullptr, 7},
    {6, 1, "DESOSSA SUÍNA (DESATIVADA)", "D", 0, nullptr, nullptr, 2},
    {7, 2, "DESOSSA FILIAL", "D", 1, nullptr, nullptr, 10},
    {8, 2, "MIÚDOS FILIAL", "M", 1, "3250", "DOURADOS/MS", 8},
}};

struct Family {
  int64_t id;
  const char* descricao;
  std::optional<int64_t> referencia;
};
constexpr std::array<Family, 6> kFamilies = {{{1, "TRASEIRO BOVINO", 1},
                                              {2, "PONTA DE AGULHA", 2},
                                              {3, "DIANTEIRO BOVINO", 3},
                                              {4, "MIÚDOS BOVINOS", std::nullopt},
                                              {5, "CORTES PORCIONADOS", std::nullopt},
                                              {6, "SUBPRODUTOS", std::nullopt}}};

struct Group {
  int64_t id, familia;
  const char* descricao;
  int firstCode;  // product codes of the group count up from here
  std::vector<const char*> products;
};

// Offal codes have three digits: the report orders product codes as numbers.
const std::vector<Group>& groups() {
  static const std::vector<Group> g = {
      {1, 1, "CORTES DO TRASEIRO", 1001,
       {"PICANHA", "ALCATRA", "CONTRA FILÉ", "FILÉ MIGNON", "MAMINHA", "FRALDINHA", "COXÃO MOLE", "COXÃO DURO",
        "PATINHO", "LAGARTO", "MÚSCULO TRASEIRO"}},
      {2, 1, "TRASEIRO COM OSSO", 1101, {"TRASEIRO SERROTE", "CAPA DE FILÉ"}},
      {3, 2, "CORTES DA PONTA DE AGULHA", 1201, {"COSTELA", "PONTA DE AGULHA", "VAZIO"}},
      {4, 3, "CORTES DO DIANTEIRO", 1301, {"ACÉM", "PALETA", "PEITO", "CUPIM", "MÚSCULO DIANTEIRO", "PESCOÇO"}},
      {5, 4, "VÍSCERAS VERMELHAS", 801, {"FÍGADO", "CORAÇÃO", "LÍNGUA", "RIM"}},
      {6, 4, "VÍSCERAS BRANCAS", 851, {"BUCHO", "TRIPA", "MOCOTÓ", "RABADA"}},
      {7, 5, "PORCIONADOS", 3001, {"BIFE DE ALCATRA", "ISCAS DE FÍGADO", "CARNE MOÍDA"}},
      {8, 6, "SEBO E OSSOS", 4001, {"SEBO", "OSSO"}},
  };
  return g;
}

struct Destination {
  int64_t id;
  const char* sigla;
  const char* descricao;
  const char* tipo;
  int ativo;
  const char* classificado;
  const char* classificacao;
};
// Type 'D' are the market destinations of sales orders and reports; type
// 'A' the final origins of slaughter records. EUA is inactive.
constexpr std::array<Destination, 10> kDestinations = {{
    {1, "UE", "UNIÃO EUROPEIA", "D", 1, "S", "LISTA TRACES"},
    {2, "CHN", "CHINA", "D", 1, "S", "CHINA"},
    {3, "HL", "COTA HILTON", "D", 1, "S", "HILTON"},
    {4, "RUS", "RÚSSIA", "D", 1, "N", "MERCADO EXTERNO"},
    {5, "CHL", "CHILE", "D", 1, "N", "MERCADO EXTERNO"},
    {6, "EUA", "ESTADOS UNIDOS", "D", 0, "N", "MERCADO EXTERNO"},
    {7, "ARA", "ARÁBIA SAUDITA (HALAL)", "D", 1, "N", "HALAL"},
    {8, "PN", "ABATE NORMAL", "A", 1, "N", nullptr},
    {9, "PE", "ABATE DE EMERGÊNCIA", "A", 1, "N", nullptr},
    {10, "SIS", "SISBOV", "A", 1, "S", "SISBOV"},
}};
const std::vector<int64_t> kMarketDestinations = {1, 2, 3, 4, 5, 7};

constexpr std::array<const char*, 4> kOrigins = {"ANIMAIS PRÓPRIOS", "COMPRA DE TERCEIROS", "PARCERIA",
                                                 "CONFINAMENTO"};

// Inspection numbers of the plants quarters are bought from; 3250 is
// company 2's.
const std::vector<std::string> kSupplierSifs = {"3250", "1940", "2583", "0337", "4121"};

std::optional<std::string> text(const char* s) {
  if (!s) return std::nullopt;
  return std::string(s);
}

struct Product {
  int64_t seq;
  int64_t group;
  double pieceWeight;  // kg per piece, on average
};

struct PcpItem {
  int64_t id, product;
  double dataAbate;
};

struct Pcp {
  int64_t id;
  const Line* line;
  double day;
  std::vector<PcpItem> items;
  std::vector<int64_t> floorOrders;  // VORNA_PCP.ORDEM_PRODUCAO ids
};

class Generator {
 public:
  Generator(sqlite3* db, const DemoOptions& o) : db_(db), o_(o), rng_(o.seed), today_(o.today.dateOnly().days()) {}

  DemoCounts run() {
    companies();
    registers();
    salesOrders();
    slaughter();
    receptions();
    productionOrders();
    lotsAndWeighings();
    DemoCounts out;
    for (const auto& i : inserts_) out.emplace_back(i->table(), i->rows());
    return out;
  }

 private:
  // A prepared INSERT for `table`, counted in the summary in creation order.
  Insert& make(std::string table, std::initializer_list<const char*> columns) {
    inserts_.push_back(std::make_unique<Insert>(db_, std::move(table), columns));
    return *inserts_.back();
  }
  double day(int offset) const { return today_ + offset; }
  // A day of the last six weeks, with a share on today and yesterday.
  int recentOffset() {
    if (rng_.chance(80)) return 0;
    if (rng_.chance(87)) return -1;
    return -static_cast<int>(rng_.between(2, 41));
  }

  void companies() {
    Insert& company = make("VORNA_FIS__EMPRESA", {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "CIDADE", "UF", "SIF"});
    if (scalar(db_, "SELECT COUNT(*) FROM VORNA_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1") == 0)
      company.i(1).t("FRIGORÍFICO DEMONSTRAÇÃO LTDA").t("CAMPO GRANDE").t("MS").t("4507").row();
    if (scalar(db_, "SELECT COUNT(*) FROM VORNA_FIS__EMPRESA WHERE CODIGO_EMPRESA = 2") == 0)
      company.i(2).t("FRIGORÍFICO DEMONSTRAÇÃO FILIAL DOURADOS").t("DOURADOS").t("MS").t("3250").row();
  }

  void registers() {
    Insert& lines = make("VORNA_PCP__LINHA_PRODUCAO", {"ID_LINHA_PRODUCAO", "CODIGO_EMPRESA", "DESCRICAO",
                                                       "TIPO_PROCESSO", "ATIVA", "SIF", "LOCAL_PRODUCAO"});
    for (const Line& l : kLines)
      lines.i(l.id).i(l.company).t(l.descricao).t(l.tipo).i(l.ativa).ot(text(l.sif)).ot(text(l.local)).row();

    Insert& families = make("VORNA_PCP__FAMILIA", {"ID_FAMILIA", "DESCRICAO", "REFERENCIA_RASTREABILIDADE"});
    for (const Family& f : kFamilies) families.i(f.id).t(f.descricao).i(f.referencia).row();

    Insert& groupRows = make("VORNA_PCP__GRUPO", {"ID_GRUPO", "ID_FAMILIA", "DESCRICAO"});
    for (const Group& g : groups()) groupRows.i(g.id).i(g.familia).t(g.descricao).row();

    Insert& conservation = make("VORNA_VEN__TIPO_CONSERVACAO", {"ID_TIPO_CONSERVACAO", "DESCRICAO"});
    const std::array<const char*, 5> kConservation = {"RESFRIADO", "CONGELADO", "MATURADO", "SALGADO", nullptr};
    for (size_t i = 0; i < kConservation.size(); ++i) conservation.i(int64_t(i + 1)).ot(text(kConservation[i])).row();

    materials_ = &make("VORNA_MAT__MATERIAL", {"CODIGO_MATERIAL", "DESCRICAO", "UNIDADE"});
    products_ = &make("VORNA_VEN__PRODUTO", {"SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "DESCRICAO",
                                             "ID_TIPO_CONSERVACAO", "ID_GRUPO", "CODIGO_MATERIAL"});
    int64_t seq = 1;
    for (const Group& g : groups()) {
      int code = g.firstCode;
      for (const char* name : g.products) {
        // Each cut chilled and frozen; the first hindquarter cuts also aged;
        // white offal salted; tallow and bones under the type without a name.
        std::vector<std::pair<int64_t, const char*>> kinds = {{1, " RESF"}, {2, " CONG"}};
        if (g.id == 1 && code < g.firstCode + 8) kinds.push_back({3, " MATURADO"});
        if (g.id == 6) kinds = {{4, " SALGADO"}, {2, " CONG"}};
        if (g.id == 8) kinds = {{5, ""}};
        for (const auto& [conservacao, suffix] : kinds)
          addProduct(seq++, std::to_string(code++), std::string(name) + suffix, conservacao, g.id);
      }
    }
    // Trimmings for industry: no conservation type, so never in the report.
    addProduct(seq++, "4901", "RETALHO PARA INDÚSTRIA", std::nullopt, 8);

    Insert& destinations = make("VORNA_PEC__DESTINO_ABATE",
                                {"ID_DESTINO_ABATE", "SIGLA", "DESCRICAO", "TIPO_DESTINO", "ATIVO",
                                 "CLASSIFICADO_ABATE", "CLASSIFICACAO_RASTREABILIDADE"});
    for (const Destination& d : kDestinations)
      destinations.i(d.id).t(d.sigla).t(d.descricao).t(d.tipo).i(d.ativo).ot(text(d.classificado))
          .ot(text(d.classificacao)).row();

    Insert& origins = make("VORNA_PCP__PROCEDENCIA", {"ID_PROCEDENCIA", "DESCRICAO"});
    for (size_t i = 0; i < kOrigins.size(); ++i) origins.i(int64_t(i + 1)).t(kOrigins[i]).row();
  }

  void addProduct(int64_t seq, const std::string& code, const std::string& descricao,
                  std::optional<int64_t> conservacao, int64_t group) {
    const int64_t material = 100000 + seq;
    materials_->i(material).t(descricao).t("KG").row();
    products_->i(seq).t(code).t(descricao).i(conservacao).i(group).i(material).row();
    const double pieceWeight = group == 5 || group == 6 ? rng_.real(0.4, 2.5) : rng_.real(0.8, 6.0);
    productsByGroup_[static_cast<size_t>(group)].push_back({seq, group, pieceWeight});
    allProducts_.push_back({seq, group, pieceWeight});
  }

  void salesOrders() {
    Insert& sales = make("VORNA_VEN__ORDEM_VENDA", {"ID_ORDEM_VENDA", "CODIGO_EMPRESA", "DATA_EMISSAO",
                                                    "ID_DESTINO_ABATE"});
    salesCount_ = std::max<int64_t>(4, o_.lots / 500);
    for (int64_t id = 1; id <= salesCount_; ++id) {
      // The first with a destination, the second without; then a quarter without.
      std::optional<int64_t> destino;
      if (id == 1 || (id > 2 && !rng_.chance(250))) destino = rng_.pick(kMarketDestinations);
      sales.i(id).i(rng_.chance(100) ? 2 : 1).d(day(-static_cast<int>(rng_.between(0, 45)))).i(destino).row();
    }
  }

  void slaughter() {
    Insert& batches = make("VORNA_PEC__LOTE_ABATE", {"ID_LOTE_ABATE", "CODIGO_EMPRESA", "NUMERO_LOTE",
                                                     "DATA_ABATE", "QUANTIDADE_ANIMAIS"});
    Insert& records = make("VORNA_PEC__REGISTRO_ABATE", {"ID_REGISTRO_ABATE", "ID_LOTE_ABATE", "SEQUENCIA_ABATE",
                                                         "DATA_ABATE", "PROCEDENCIA_FINAL", "PESO_CARCACA"});
    // One batch a day per company over the last seven weeks.
    constexpr int kDays = 49;
    int64_t batch = 0;
    for (int d = 0; d < kDays; ++d)
      for (int64_t company = 1; company <= 2; ++company) {
        ++batch;
        batches.i(batch).i(company).i(1000 + batch).d(day(-d - 1)).i(rng_.between(80, 400)).row();
      }
    recordCount_ = std::max<int64_t>(20, o_.lots / 20);
    std::vector<int64_t> sequence(static_cast<size_t>(batch) + 1, 0);
    for (int64_t id = 1; id <= recordCount_; ++id) {
      const int64_t b = rng_.between(1, batch);
      const double abate = day(-static_cast<int>((b - 1) / 2) - 1);
      // The first record has no final destination; then one in ten.
      std::optional<int64_t> destino;
      if (id > 1 && !rng_.chance(100)) destino = rng_.between(1, int64_t(kDestinations.size()));
      records.i(id).i(b).i(++sequence[static_cast<size_t>(b)]).d(abate).i(destino).d(round3(rng_.real(220, 330)))
          .row();
    }
  }

  void receptions() {
    Insert& receptions = make("VORNA_VEN__RECEPCAO_PRODUTO", {"ID_RECEPCAO_PRODUTO", "CODIGO_EMPRESA",
                                                              "DATA_RECEPCAO", "ID_DESTINO_ABATE"});
    Insert& traced = make("VORNA_PCP__RECEPCAO_ITEM_RASTREADO", {"ID_RECEPCAO_ITEM_RASTREADO", "ID_RECEPCAO_PRODUTO",
                                                                 "SIF", "CODIGO_RASTREABILIDADE"});
    receptionItems_ = &make("VORNA_VEN__ITEM_RECEPCAO_PRODUTO",
                            {"ID_ITEM_RECEPCAO_PRODUTO", "ID_RECEPCAO_PRODUTO", "SEQUENCIAL_PRODUTO",
                             "ID_RECEPCAO_ITEM_RASTREADO", "QUANTIDADE", "PESO"});
    const int64_t n = std::max<int64_t>(2, o_.lots / 1000);
    int64_t tracedId = 0, itemId = 0;
    for (int64_t id = 1; id <= n; ++id) {
      std::optional<int64_t> destino;
      if (id == 1 || !rng_.chance(200)) destino = rng_.pick(kMarketDestinations);
      receptions.i(id).i(1).d(day(recentOffset())).i(destino).row();
      const int64_t tracedItems = rng_.between(1, 3);
      for (int64_t k = 0; k < tracedItems; ++k) {
        const std::string& sif = rng_.pick(kSupplierSifs);
        char code[40];
        std::snprintf(code, sizeof code, "%s.%06lld", sif.c_str(), static_cast<long long>(++tracedId));
        traced.i(tracedId).i(id).t(sif).t(code).row();
        addReceptionItem(++itemId, id, tracedId);
      }
      // Some receptions also bring items without a traced origin.
      if (id == 1 || rng_.chance(300)) addReceptionItem(++itemId, id, std::nullopt);
    }
  }

  void addReceptionItem(int64_t id, int64_t reception, std::optional<int64_t> traced) {
    const Product& p = rng_.pick(productsByGroup_[static_cast<size_t>(rng_.between(1, 4))]);
    const double pieces = double(rng_.between(10, 80));
    receptionItems_->i(id).i(reception).i(p.seq).i(traced).d(pieces).d(round3(pieces * rng_.real(50, 110))).row();
    receptionItemIds_.push_back(id);
  }

  const Line& pickLine() {
    int64_t r = rng_.below(100);
    for (const Line& l : kLines) {
      if (r < l.weight) return l;
      r -= l.weight;
    }
    return kLines[0];
  }

  // The family an order of a line's process type is made for.
  std::optional<int64_t> familyFor(const Line& l, bool withFamily) {
    if (!withFamily) return std::nullopt;
    if (l.tipo[0] == 'D') return rng_.between(1, 3);
    if (l.tipo[0] == 'M') return 4;
    return 5;
  }

  const Product& fromGroups(std::initializer_list<int64_t> gs) {
    const int64_t g = *(gs.begin() + rng_.below(int64_t(gs.size())));
    return rng_.pick(productsByGroup_[static_cast<size_t>(g)]);
  }

  const Product& productFor(const Line& l, std::optional<int64_t> familia) {
    if (familia) {
      switch (*familia) {
        case 1: return fromGroups({1, 1, 1, 2});
        case 2: return fromGroups({3});
        case 3: return fromGroups({4});
        case 4: return fromGroups({5, 6});
        default: return fromGroups({7});
      }
    }
    if (l.tipo[0] == 'D') return fromGroups({1, 3, 4, 8});
    if (l.tipo[0] == 'M') return fromGroups({5, 6, 8});
    // Portioning without a family now and then uses the trimmings (no
    // conservation type).
    if (rng_.chance(50)) return allProducts_.back();
    return fromGroups({7});
  }

  void productionOrders() {
    Insert& orders = make("VORNA_PCP__TABELA_PCP", {"ID_TABELA_PCP", "DESCRICAO", "ID_LINHA_PRODUCAO", "ID_FAMILIA",
                                                    "ORIGEM", "DATA_PROGRAMACAO"});
    Insert& floor = make("VORNA_PCP__ORDEM_PRODUCAO", {"ID_ORDEM_PRODUCAO", "ID_TABELA_PCP", "ID_PROCEDENCIA",
                                                       "DATA_ABERTURA"});
    Insert& items = make("VORNA_PCP__ITEM_TABELA_PCP",
                         {"ID_ITEM_TABELA_PCP", "ID_TABELA_PCP", "SEQUENCIAL_PRODUTO", "CODIGO_EMPRESA",
                          "ID_ORDEM_VENDA", "DATA_ABATE", "RASTREABILIDADE", "QUANTIDADE_PROGRAMADA"});
    const int64_t n = std::max<int64_t>(4, o_.lots / 200);
    int64_t floorId = 0, itemId = 0;
    pcps_.reserve(static_cast<size_t>(n));
    // The first orders show each kind: planned deboning with a family today,
    // manual without a family, offal, company 2's deboning.
    constexpr std::array<size_t, 4> kFirstLines = {0, 1, 2, 6};
    for (int64_t k = 0; k < n; ++k) {
      const int64_t id = 100000 + k;
      const Line& line = k < 4 ? kLines[kFirstLines[size_t(k)]] : pickLine();
      const int offset = line.ativa == 0 ? -static_cast<int>(rng_.between(20, 41)) : (k < 2 ? 0 : recentOffset());
      const char* origem = k == 1 ? "M" : (k == 0 || rng_.chance(850) ? "P" : (rng_.chance(660) ? "M" : "R"));
      const std::optional<int64_t> familia = familyFor(line, k != 1 && (k == 0 || !rng_.chance(100)));
      const std::string descricao =
          "OP " + std::to_string(id) + " - " + (familia ? kFamilies[size_t(*familia - 1)].descricao : line.descricao);
      orders.i(id).t(descricao).i(line.id).i(familia).t(origem).d(day(offset)).row();

      Pcp pcp{id, &line, day(offset), {}, {}};
      const int64_t floors = rng_.chance(800) ? 1 : 2;
      for (int64_t f = 0; f < floors; ++f) {
        floor.i(++floorId).i(id).i(rng_.between(1, int64_t(kOrigins.size()))).d(day(offset)).row();
        pcp.floorOrders.push_back(floorId);
      }
      const int64_t itemCount = rng_.between(2, 5);
      for (int64_t it = 0; it < itemCount; ++it) {
        const Product& p = productFor(line, familia);
        ++itemId;
        // Items sold ahead carry their sales order: the first item has none,
        // the second one's sales order (2) has no destination.
        std::optional<int64_t> venda;
        if (itemId == 2)
          venda = 2;
        else if (itemId > 2 && rng_.chance(650))
          venda = rng_.between(1, salesCount_);
        const double abate = day(offset - static_cast<int>(rng_.between(1, 2)));
        // Most items carry a traceability code; the first and about one in
        // eight do not.
        std::optional<std::string> rastreabilidade;
        if (itemId != 1 && !rng_.chance(120)) {
          char code[40];
          std::snprintf(code, sizeof code, "BR-%s.%06lld-%02lld", line.company == 1 ? "4507" : "3250",
                        static_cast<long long>(id), static_cast<long long>(it + 1));
          rastreabilidade = code;
        }
        items.i(itemId).i(id).i(p.seq).i(line.company).i(venda).d(abate).ot(rastreabilidade)
            .d(double(rng_.between(50, 500))).row();
        pcp.items.push_back({itemId, p.seq, abate});
      }
      pcps_.push_back(std::move(pcp));
    }
  }

  void lotsAndWeighings() {
    Insert& lots = make("VORNA_PCP__LOTE_ENTRADA",
                        {"ID_LOTE_ENTRADA", "ID_TABELA_PCP", "ID_ITEM_TABELA_PCP", "ID_LINHA_PRODUCAO",
                         "SEQUENCIAL_PRODUTO", "DATA_PRODUCAO", "DATA_ABATE", "ESPECIE_MOVIMENTO", "QUANTIDADE",
                         "PESO", "CODIGO_SIF", "ID_ITEM_LOTE_DEVOLUCAO", "ID_ITEM_RECEPCAO_PRODUTO"});
    Insert& weighings = make("VORNA_PEC__PESAGEM_DESOSSA",
                             {"ID_PESAGEM_DESOSSA", "ID_LOTE_ENTRADA", "ID_ORDEM_PRODUCAO", "ID_REGISTRO_ABATE",
                              "SEQUENCIAL_PRODUTO", "DATA_PESAGEM", "PESO"});
    Insert& quartering = make("VORNA_PCP__QUARTEIO", {"ID_QUARTEIO", "ID_LOTE_ENTRADA", "DATA_QUARTEIO", "PESO"});

    enum class Kind { Production, Return, ReturnMovement, Reception, WithoutOrder };
    const int64_t n = o_.lots;
    const int64_t pcpCount = static_cast<int64_t>(pcps_.size());
    int64_t weighingId = 0, quarterId = 0, returnItem = 0;
    for (int64_t i = 0; i < n; ++i) {
      const int64_t id = i + 1;
      // Lots go to the orders in contiguous runs, so every order has lots.
      const Pcp& pcp = pcps_[static_cast<size_t>(i * pcpCount / n)];
      const Line& line = *pcp.line;
      const PcpItem& item = pcp.items[static_cast<size_t>(rng_.below(int64_t(pcp.items.size())))];
      const Product& product = allProducts_[static_cast<size_t>(item.product - 1)];

      // The first lots show each kind of entry (a lot without pieces first,
      // then a return, a return movement, a reception, a lot without an
      // order); after them the kinds come by chance.
      Kind kind = Kind::Production;
      const int64_t roll = i < 5 ? -1 : rng_.below(1000);
      if (i == 1 || (roll >= 0 && roll < 15))
        kind = Kind::Return;
      else if (i == 2 || (roll >= 15 && roll < 20))
        kind = Kind::ReturnMovement;
      else if (i == 3 || (roll >= 20 && roll < 40))
        kind = Kind::Reception;
      else if (i == 4 || (roll >= 40 && roll < 50))
        kind = Kind::WithoutOrder;

      const double producao = std::min(pcp.day + (rng_.chance(100) ? 1 : 0), today_);
      const double pieces = i == 0 || rng_.chance(2) ? 0.0 : double(rng_.between(1, 24));
      const double peso =
          pieces > 0 ? round3(pieces * product.pieceWeight * rng_.real(0.9, 1.1)) : round3(rng_.real(2, 30));
      std::optional<std::string> sif;
      if (kind == Kind::Reception)
        sif = rng_.pick(kSupplierSifs);
      else if (!rng_.chance(100))
        sif = line.company == 1 ? "4507" : "3250";

      lots.i(id);
      if (kind == Kind::WithoutOrder)
        lots.null().null();
      else
        lots.i(pcp.id).i(item.id);
      lots.i(line.id).i(product.seq).d(producao).d(item.dataAbate);
      lots.t(kind == Kind::Return || kind == Kind::ReturnMovement ? "DEV" : kind == Kind::Reception ? "REC" : "PRD");
      lots.d(pieces).d(peso).ot(sif);
      if (kind == Kind::Return)
        lots.i(++returnItem);
      else
        lots.null();
      if (kind == Kind::Reception)
        lots.i(receptionItemIds_[static_cast<size_t>(rng_.below(int64_t(receptionItemIds_.size())))]);
      else
        lots.null();
      lots.row();

      // Quarters weighed into deboning: lots of deboning lines that are not
      // returns. The first weighing has no slaughter record, the second no
      // weight; then by chance.
      if (line.tipo[0] != 'D' || kind == Kind::Return || kind == Kind::WithoutOrder) continue;
      const int64_t count = rng_.chance(400) ? 0 : (rng_.chance(150) ? 2 : 1);
      for (int64_t w = 0; w < count; ++w) {
        ++weighingId;
        std::optional<int64_t> registro;
        if (weighingId != 1 && !rng_.chance(200)) registro = rng_.between(1, recordCount_);
        std::optional<double> pesoQuarto;
        if (weighingId != 2 && !rng_.chance(10)) pesoQuarto = round3(rng_.real(45, 125));
        const int64_t floorOrder = pcp.floorOrders[static_cast<size_t>(rng_.below(int64_t(pcp.floorOrders.size())))];
        weighings.i(weighingId).i(id).i(floorOrder).i(registro).i(product.seq).d(producao).d(pesoQuarto).row();
      }
      // Most weighed lots were quartered, a few twice.
      if (count > 0 && rng_.chance(700)) {
        const int64_t quarters = rng_.chance(30) ? 2 : 1;
        for (int64_t q = 0; q < quarters; ++q)
          quartering.i(++quarterId).i(id).d(producao).d(round3(rng_.real(45, 125))).row();
      }
    }
  }

  sqlite3* db_;
  DemoOptions o_;
  Rng rng_;
  double today_;
  std::vector<std::unique_ptr<Insert>> inserts_;
  Insert* materials_ = nullptr;
  Insert* products_ = nullptr;
  Insert* receptionItems_ = nullptr;
  std::array<std::vector<Product>, 9> productsByGroup_;  // by group id
  std::vector<Product> allProducts_;                     // by sequence - 1
  std::vector<int64_t> receptionItemIds_;
  std::vector<Pcp> pcps_;
  int64_t salesCount_ = 0, recordCount_ = 0;
};

}  // namespace

DemoCounts generateDemoData(sqlite3* db, const DemoOptions& options) {
  if (options.lots < kMinDemoLots || options.lots > kMaxDemoLots)
    throw Error("The number of entry lots must lie between " + std::to_string(kMinDemoLots) + " and " +
                std::to_string(kMaxDemoLots));
  if (scalar(db, "SELECT COUNT(*) FROM VORNA_PCP__LOTE_ENTRADA") != 0)
    throw Error("The database holds plant data already; demo data go into a new database");
  db::embedded::execScript(db, "PRAGMA cache_size = -262144");
  db::embedded::execScript(db, "BEGIN");
  try {
    DemoCounts counts = Generator(db, options).run();
    db::embedded::execScript(db, "COMMIT");
    // Statistics for the query planner, as a DBA gathers them on the ERP.
    db::embedded::execScript(db, "PRAGMA analysis_limit = 2000; ANALYZE");
    return counts;
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace rs::tools
