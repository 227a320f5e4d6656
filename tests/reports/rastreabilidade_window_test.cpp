// The report window on the headless backend and the small plant: what it
// shows on opening, the date ranges and their boxes, the memo captions, F3,
// both pickers through the module's multi-select dialog (what they offer
// and what they do with the answer), the typed orders and their conversion
// errors, and runs from "&Visualiza" that end in the preview.
#include "reports/rastreabilidade_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/query.h"
#include "framework/preview7.h"
#include "framework/report_printer.h"
#include "lookup/lookup_dialogs.h"
#include "reporting/csv_writer.h"
#include "reporting/layout.h"
#include "reporting/page_dump.h"
#include "session/database_routines.h"
#include "session/session_fixture.h"
#include "small_plant.h"
#include "support/temp_dir.h"
#include "ui/application.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"

namespace rs::reports {
namespace {

using namespace ui::headless;
using test::plantDay;
using test::plantDayText;
using Texts = std::vector<std::string>;
using Window = TF_RRastreabilidadeSinteseDesossa;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetScreen();
    test::addReferenceData(db_);
    test::addProductionLots(db_);
    test::addDeboningWeighings(db_);
    // The server's clock at 09:36 of day 0; the local clock plays no part.
    db_.admin().setServerClock(TDateTime(plantDay(0).days() + 0.4), 0);
    library_ = test::makeLibrary(db_, driver());
    lookup::createDialogs(connection());
    window_ = ui::createForm<Window>(connection());
  }
  void TearDown() override {
    window_.reset();
    lookup::releaseDialogs();
    resetScreen();
  }

  db::Connection& connection() { return library_->DBXConnection; }
  // The driver the session reaches the plant through.
  virtual test::Driver driver() const { return test::Driver::Embedded; }

  // Shows the window, lets `user` work in it, then closes it with "&Sair".
  void withWindow(const std::function<void(Window&)>& user) {
    whenModalShows([&](ui::Form& f) {
      user(static_cast<Window&>(f));
      click(*window_->B_Sair);
    });
    window_->showModal();
    EXPECT_EQ(pendingModalActions(), 0u);
  }

  // The next picker showing: records the statement and the keys offered,
  // then marks `choose` (keys) and confirms, or cancels when it is empty.
  struct Offer {
    std::string sql;
    Texts keys;
  };
  void whenPickerShows(Offer& seen, Texts choose = {}) {
    whenModalShows([&seen, choose](ui::Form& f) {
      auto& d = static_cast<lookup::TF_PesquisaGlobal7Report&>(f);
      seen.sql = d.parametrosPesquisa.Sql;
      EXPECT_TRUE(d.parametrosPesquisa.utilizaMultiplasSelecao);
      ui::Grid& g = *d.cxGrid1;
      for (int r = 0; r < g.rowCount(); ++r) seen.keys.push_back(g.cellText(r, 1));
      if (choose.empty()) {
        pressKey(f, ui::vk::Escape);
        return;
      }
      for (const std::string& key : choose)
        for (int r = 0; r < g.rowCount(); ++r)
          if (g.cellText(r, 1) == key) clickCell(g, r, 0);
      click(*d.bar.B_OK);
    });
  }

  std::vector<std::string> filterList(int chave) {
    db::Query q(connection());
    q.setSql({"select numero, caracter from vorna.clausula_in where chave = " + std::to_string(chave) +
              " order by numero, caracter"});
    q.open();
    std::vector<std::string> out;
    for (q.first(); !q.eof(); q.next())
      out.push_back(chave == kChaveDestinos ? q.fieldByName("caracter").asString()
                                            : std::to_string(q.fieldByName("numero").asInteger()));
    q.close();
    return out;
  }

  test::TestDatabase db_;
  std::unique_ptr<session::TGlobal_Library> library_;
  std::unique_ptr<Window> window_;
};

// ---- opening

// The tests that read or write the plant run once per driver (the Oracle one
// through the client stand-in serving the same file).
class WindowOnEachDriverTest : public WindowTest, public ::testing::WithParamInterface<test::Driver> {
 protected:
  test::Driver driver() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Drivers, WindowOnEachDriverTest,
                         ::testing::Values(test::Driver::Embedded, test::Driver::Oracle),
                         [](const auto& info) { return std::string(test::driverName(info.param)); });

TEST_P(WindowOnEachDriverTest, OpensWithTheDefaultsFromTheServerClock) {
  EXPECT_EQ(window_->caption(), "Rastreabilidade Sintese da Desossa");
  EXPECT_EQ(window_->clientWidth(), 507);
  EXPECT_EQ(window_->clientHeight(), 329);
  // Orders left in key 1 by an earlier run of the session go on showing.
  session::InsereClausulaIn(connection(), kChaveOrdensProducao, db::Value::dbl(500));
  // A choice made before the showing does not survive it.
  window_->cbFiltrarDataAbate->setChecked(true);
  window_->cbFiltrarDataAbate->setChecked(false);

  withWindow([&](Window& w) {
    EXPECT_EQ(w.dblLinhaProducao->text(), "<Todas>");
    EXPECT_EQ(lineKey(w.dblLinhaProducao->keyValue()), 0);
    ASSERT_FALSE(w.dblLinhaProducao->items().empty());
    EXPECT_EQ(w.dblLinhaProducao->items().front(), "<Todas>");
    EXPECT_EQ(w.dblLinhaProducao->items().size(), 5u);  // "<Todas>" and the active lines 10, 20, 30, 40

    EXPECT_EQ(w.dtDataInicio->date(), plantDay(0));
    EXPECT_EQ(w.dtDataFim->date(), plantDay(0));
    EXPECT_EQ(w.dtDataAbateInicio->date(), plantDay(-1));
    EXPECT_EQ(w.dtDataAbateFim->date(), plantDay(-1));
    EXPECT_EQ(w.dtDataInicio->text(), plantDayText(0));

    EXPECT_TRUE(w.cbFiltrarDataProducao->checked());
    EXPECT_FALSE(w.cbFiltrarDataAbate->checked());
    for (ui::DateEdit* d : {w.dtDataInicio, w.dtDataFim}) {
      EXPECT_TRUE(d->enabled());
      EXPECT_EQ(d->color(), ui::colors::white);
    }
    for (ui::DateEdit* d : {w.dtDataAbateInicio, w.dtDataAbateFim}) {
      EXPECT_FALSE(d->enabled());
      EXPECT_EQ(d->color(), ui::colors::btnFace);
    }
    EXPECT_EQ(w.state().filtrarDataProducao, 1);
    EXPECT_EQ(w.state().filtrarDataAbate, 0);

    for (ui::CheckBox* c : {w.cbTraseiro, w.cbPontaAgulha, w.cbDianteiro}) EXPECT_TRUE(c->checked());
    EXPECT_EQ(w.cbTraseiro->caption(), "Traseiro");
    EXPECT_EQ(w.cbPontaAgulha->caption(), "Ponta de Agulha");
    EXPECT_EQ(w.cbDianteiro->caption(), "Dianteiro");
    EXPECT_EQ(w.edtOrdemProducao->text(), "");
    EXPECT_EQ(w.edtDestinos->text(), "");
    EXPECT_EQ(w.lblOrdemProducao->caption(), "<Todas>");
    EXPECT_EQ(w.lblDestinos->caption(), "<Todos>");
    EXPECT_EQ(w.lblOrdemProducao->font().color, ui::colors::navy);
    EXPECT_TRUE(w.lblOrdemProducao->font().bold);

    EXPECT_TRUE(filterList(kChaveOrdensProducao).empty());

    EXPECT_EQ(w.activeControl(), w.dblLinhaProducao);
    // Enter moves on, in the memos too (the disabled slaughter edits are skipped).
    click(*w.edtOrdemProducao);
    pressKey(w, ui::vk::Return);
    EXPECT_EQ(w.activeControl(), w.edtDestinos);
    EXPECT_EQ(w.edtOrdemProducao->text(), "");
    click(*w.cbFiltrarDataAbate);  // the slaughter edits take the focus only when enabled
    Texts order;
    for (ui::Control* c : w.tabOrderList()) order.push_back(c->name());
    EXPECT_EQ(order, (Texts{"dblLinhaProducao", "dtDataInicio", "dtDataFim", "edtOrdemProducao", "dtDataAbateInicio",
                            "dtDataAbateFim", "edtDestinos", "cbTraseiro", "cbPontaAgulha", "cbDianteiro",
                            "cbFiltrarDataAbate", "cbFiltrarDataProducao"}));
  });
}

TEST_F(WindowTest, EveryFilterControlFitsTheWindowWithoutOverlapping) {
  withWindow([&](Window& w) {
    const ui::Rect area = w.pnlFiltros->bounds();
    EXPECT_EQ(area.top, w.Panel_ToolBar->bounds().bottom);
    EXPECT_EQ(area.right, 507);
    EXPECT_EQ(area.bottom, 329);
    const std::vector<ui::Control*>& controls = w.pnlFiltros->children();
    EXPECT_EQ(controls.size(), 24u);  // 14 controls and 10 captions
    for (size_t i = 0; i < controls.size(); ++i) {
      const ui::Rect r = controls[i]->bounds();
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= area.width() && r.bottom <= area.height())
          << controls[i]->name();
      for (size_t j = i + 1; j < controls.size(); ++j) {
        const ui::Rect o = controls[j]->bounds();
        EXPECT_FALSE(r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom)
            << controls[i]->name() << " overlaps " << controls[j]->name();
      }
    }
  });
}

// ---- the date ranges follow their boxes

struct RangeCase {
  const char* what;
  bool production;  // which box the user clicks
  int clicks;
  bool enabled;
};
void PrintTo(const RangeCase& c, std::ostream* o) { *o << c.what; }

class DateRangeTest : public WindowTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(DateRangeTest, TheBoxEnablesAndColoursTheRangeAndSetsItsFlag) {
  const RangeCase& c = GetParam();
  withWindow([&](Window& w) {
    ui::CheckBox* box = c.production ? w.cbFiltrarDataProducao : w.cbFiltrarDataAbate;
    ui::DateEdit* first = c.production ? w.dtDataInicio : w.dtDataAbateInicio;
    ui::DateEdit* last = c.production ? w.dtDataFim : w.dtDataAbateFim;
    const auto dates = std::make_pair(first->date(), last->date());
    for (int i = 0; i < c.clicks; ++i) click(*box);
    for (ui::DateEdit* d : {first, last}) {
      EXPECT_EQ(d->enabled(), c.enabled);
      EXPECT_EQ(d->color(), c.enabled ? ui::colors::white : ui::colors::btnFace);
    }
    EXPECT_EQ(c.production ? w.state().filtrarDataProducao : w.state().filtrarDataAbate, c.enabled ? 1 : 0);
    // The other range keeps its state; the dates stay.
    EXPECT_EQ(c.production ? w.state().filtrarDataAbate : w.state().filtrarDataProducao, c.production ? 0 : 1);
    EXPECT_EQ(std::make_pair(first->date(), last->date()), dates);
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, DateRangeTest,
                         ::testing::Values(RangeCase{"production unchecked", true, 1, false},
                                           RangeCase{"production checked again", true, 2, true},
                                           RangeCase{"slaughter checked", false, 1, true},
                                           RangeCase{"slaughter unchecked again", false, 2, false}));

// ---- the memo caption rule

struct CaptionCase {
  const char* typed;  // typed into the memo, then the focus leaves
  const char* caption;
};

TEST_F(WindowTest, LeavingAMemoShowsAllWhenBlankAndNothingOtherwise) {
  const CaptionCase cases[] = {{"", "< Todos >"}, {" ", "< Todos >"}, {"\t", "< Todos >"}, {"123", ""}, {"UE", ""}};
  withWindow([&](Window& w) {
    for (const auto& [memo, label] :
         {std::pair{w.edtOrdemProducao, w.lblOrdemProducao}, std::pair{w.edtDestinos, w.lblDestinos}}) {
      for (const CaptionCase& c : cases) {
        SCOPED_TRACE(memo->name() + " '" + c.typed + "'");
        click(*memo);
        memo->setText("");
        typeText(w, c.typed);
        click(*w.dtDataFim);
        EXPECT_EQ(label->caption(), c.caption);
      }
    }
    // Blank lines count as blank.
    w.edtOrdemProducao->setText(" \r\n\r\n ");
    click(*w.edtOrdemProducao);
    click(*w.dtDataFim);
    EXPECT_EQ(w.lblOrdemProducao->caption(), "< Todos >");
  });
}

// ---- F3 in the memos

struct F3Case {
  const char* memo;
  ui::Shift shift;
  const char* picks;  // a table the statement reads
};
void PrintTo(const F3Case& c, std::ostream* o) { *o << c.memo << " shift " << int(c.shift); }

class F3Test : public WindowTest, public ::testing::WithParamInterface<F3Case> {};

TEST_P(F3Test, OpensTheMemosPicker) {
  const F3Case& c = GetParam();
  Offer seen;
  withWindow([&](Window& w) {
    click(*static_cast<ui::Control*>(w.findControl(c.memo)));
    whenPickerShows(seen);
    pressKey(w, ui::vk::F3, c.shift);
    EXPECT_EQ(pendingModalActions(), 0u) << "no picker opened";
  });
  EXPECT_NE(seen.sql.find(c.picks), std::string::npos) << seen.sql;
}

INSTANTIATE_TEST_SUITE_P(Cases, F3Test,
                         ::testing::Values(F3Case{"edtOrdemProducao", ui::Shift::None, "vorna_pcp.tabela_pcp"},
                                           F3Case{"edtOrdemProducao", ui::Shift::Ctrl, "vorna_pcp.tabela_pcp"},
                                           F3Case{"edtDestinos", ui::Shift::None, "vorna_pec.destino_abate"},
                                           F3Case{"edtDestinos", ui::Shift::Shift, "vorna_pec.destino_abate"}));

// ---- the order picker: what it offers

struct OrderOfferCase {
  const char* what;
  std::function<void(Window&)> choose;
  std::set<std::string> offered;
};
void PrintTo(const OrderOfferCase& c, std::ostream* o) { *o << c.what; }

class OrderOfferTest : public WindowTest, public ::testing::WithParamInterface<OrderOfferCase> {};

// Orders 500, 501, 520, 540, 550 (line 10) and 600 (line 20) are planned on
// day 0, 800 (line 40) on day -1.
TEST_P(OrderOfferTest, OffersTheOrdersOfTheProductionRangeAndLineNotInTheMemo) {
  const OrderOfferCase& c = GetParam();
  Offer seen;
  withWindow([&](Window& w) {
    c.choose(w);
    whenPickerShows(seen);
    click(*w.btnOrdemProducao);
    EXPECT_EQ(pendingModalActions(), 0u);
    EXPECT_EQ(w.activeControl(), w.edtOrdemProducao);
  });
  EXPECT_EQ(std::set<std::string>(seen.keys.begin(), seen.keys.end()), c.offered) << seen.sql;
  EXPECT_TRUE(screen().messages.empty());
}

const std::set<std::string> kDay0 = {"500", "501", "520", "540", "550", "600"};

void startOnDayBefore(Window& w) { w.dtDataInicio->setDate(plantDay(-1)); }

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderOfferTest,
    ::testing::Values(OrderOfferCase{"defaults", [](Window&) {}, kDay0},
                      OrderOfferCase{"production range unchecked still limits",
                                     [](Window& w) { click(*w.cbFiltrarDataProducao); }, kDay0},
                      OrderOfferCase{"range from the day before",
                                     startOnDayBefore,
                                     {"500", "501", "520", "540", "550", "600", "800"}},
                      OrderOfferCase{"start date empty", [](Window& w) { w.dtDataInicio->setDate(std::nullopt); }, {}},
                      OrderOfferCase{"end date empty", [](Window& w) { w.dtDataFim->setDate(std::nullopt); }, {}},
                      OrderOfferCase{"line 10",
                                     [](Window& w) {
                                       startOnDayBefore(w);
                                       w.dblLinhaProducao->setKeyValue(db::Cell{int64_t{10}});
                                     },
                                     {"500", "501", "520", "540", "550"}},
                      OrderOfferCase{"line 40",
                                     [](Window& w) {
                                       startOnDayBefore(w);
                                       w.dblLinhaProducao->setKeyValue(db::Cell{int64_t{40}});
                                     },
                                     {"800"}},
                      OrderOfferCase{"orders in the memo left out",
                                     [](Window& w) {
                                       startOnDayBefore(w);
                                       w.edtOrdemProducao->setText("500\r\n800\r\n520");
                                     },
                                     {"501", "540", "550", "600"}}));

TEST_P(WindowOnEachDriverTest, OrderPickerSendsTheDisplayedDatesAndTheLine) {
  Offer all, line;
  withWindow([&](Window& w) {
    w.dtDataInicio->setDate(plantDay(-1));
    whenPickerShows(all);
    click(*w.btnOrdemProducao);
    w.dblLinhaProducao->setKeyValue(db::Cell{int64_t{10}});
    whenPickerShows(line);
    click(*w.btnOrdemProducao);
  });
  const std::string head =
      "select /*PRG #7867*/ 0 SEL , t.Id_Tabela_Pcp \"Ordem de Produção\", t.descricao \"Descrição\" FROM "
      "vorna_pcp.tabela_pcp t, vorna_pcp.familia f  WHERE t.id_familia = f.id_familia and t.origem = 'P' and "
      "t.Data_Programacao between '" +
      plantDayText(-1) + "' and '" + plantDayText(0) + "'";
  const std::string tail = "   and t.Id_Tabela_Pcp not in (select numero from vorna.clausula_in where chave = 1)";
  EXPECT_EQ(all.sql, head + tail);
  EXPECT_EQ(line.sql, head + "   and t.id_linha_producao = '10' " + tail);
}

TEST_P(WindowOnEachDriverTest, PickedOrdersAreAppendedAfterTheTypedOnes) {
  Offer seen;
  withWindow([&](Window& w) {
    w.edtOrdemProducao->setText("500\r\n501\r\n520\r\n540");
    whenPickerShows(seen, {"600"});
    click(*w.btnOrdemProducao);
    EXPECT_EQ(w.edtOrdemProducao->lines(), (Texts{"500", "501", "520", "540", "600"}));
    EXPECT_EQ(w.lblOrdemProducao->caption(), "");
    EXPECT_EQ(w.activeControl(), w.edtOrdemProducao);
    // Key 1 holds what was typed before the picker opened.
    EXPECT_EQ(filterList(kChaveOrdensProducao), (Texts{"500", "501", "520", "540"}));

    // Cancelled: nothing changes.
    Offer again;
    whenPickerShows(again);
    click(*w.btnOrdemProducao);
    EXPECT_EQ(std::set<std::string>(again.keys.begin(), again.keys.end()), std::set<std::string>{"550"});
    EXPECT_EQ(w.edtOrdemProducao->lines(), (Texts{"500", "501", "520", "540", "600"}));
  });
  EXPECT_EQ(std::set<std::string>(seen.keys.begin(), seen.keys.end()), (std::set<std::string>{"550", "600"}));
}

// ---- typed orders into key 1

struct TypedOrdersCase {
  const char* memo;
  Texts key1;         // after the picker's first step
  const char* error;  // or the conversion message; the picker does not open
};

TEST_P(WindowOnEachDriverTest, TypedOrdersGoIntoKey1OrStopWithTheConversionMessage) {
  const TypedOrdersCase cases[] = {
      {"123\r\n456", {"123", "456"}, nullptr},
      {" 123", {"123"}, nullptr},
      {"-5", {"-5"}, nullptr},
      {"123\r\n\r\n  \r\n456\r\n", {"123", "456"}, nullptr},
      {"0", {"0"}, nullptr},
      {"", {}, nullptr},
      {"123 ", {}, "'123 ' is not a valid integer value"},
      {"12a", {}, "'12a' is not a valid integer value"},
      {"1\r\n99999999999", {}, "'99999999999' is not a valid integer value"},
  };
  withWindow([&](Window& w) {
    for (const TypedOrdersCase& c : cases) {
      SCOPED_TRACE(c.memo);
      screen().messages.clear();
      session::LimpaClausulaIn(connection(), kChaveOrdensProducao);
      session::InsereClausulaIn(connection(), kChaveOrdensProducao, db::Value::dbl(999));
      w.edtOrdemProducao->setText(c.memo);
      Offer seen;
      if (!c.error) whenPickerShows(seen);
      click(*w.btnOrdemProducao);
      EXPECT_EQ(pendingModalActions(), 0u);
      if (c.error) {
        ASSERT_EQ(screen().messages.size(), 1u);
        EXPECT_EQ(screen().messages[0].text, c.error);
        EXPECT_TRUE(seen.sql.empty());
      } else {
        EXPECT_TRUE(screen().messages.empty());
        EXPECT_EQ(filterList(kChaveOrdensProducao), c.key1);
      }
      EXPECT_TRUE(w.showing());
    }
  });
}

// ---- the destination picker

TEST_P(WindowOnEachDriverTest, APickedDestinationGoesToTheMemoAndKey3AndIsNotOfferedAgain) {
  Offer first, second, cancelled;
  withWindow([&](Window& w) {
    whenPickerShows(first, {"CHN"});
    click(*w.b_pesquisaDestino);
    EXPECT_EQ(w.edtDestinos->lines(), (Texts{"CHN"}));
    EXPECT_EQ(filterList(kChaveDestinos), (Texts{"CHN"}));
    EXPECT_EQ(w.lblDestinos->caption(), "");
    EXPECT_EQ(w.activeControl(), w.edtDestinos);

    whenPickerShows(second, {"UE"});
    pressKey(w, ui::vk::F3);
    EXPECT_EQ(w.edtDestinos->lines(), (Texts{"CHN", "UE"}));
    EXPECT_EQ(filterList(kChaveDestinos), (Texts{"CHN", "UE"}));

    whenPickerShows(cancelled);
    pressKey(w, ui::vk::F3);
    EXPECT_EQ(w.edtDestinos->lines(), (Texts{"CHN", "UE"}));
    EXPECT_EQ(filterList(kChaveDestinos), (Texts{"CHN", "UE"}));
  });
  auto offered = [](const Offer& o) { return std::set<std::string>(o.keys.begin(), o.keys.end()); };
  EXPECT_TRUE(offered(first).count("CHN"));
  EXPECT_TRUE(offered(first).count("UE"));
  EXPECT_FALSE(offered(second).count("CHN"));
  EXPECT_TRUE(offered(second).count("UE"));
  EXPECT_FALSE(offered(cancelled).count("CHN"));
  EXPECT_FALSE(offered(cancelled).count("UE"));
  EXPECT_EQ(
      first.sql,
      "select 0 SEL       ,d.sigla \"Destino\"       ,d.descricao \"Descrição\"       ,ativo   from "
      "vorna_pec.destino_abate d  where d.tipo_destino = 'D'    and not exists (select 1 from vorna.clausula_in c "
      "where c.chave = 3 and c.caracter = d.sigla)  order by sigla ");
}

TEST_F(WindowTest, APickerWithoutTheModulesDialogSaysSoAndChangesNothing) {
  lookup::releaseDialogs();  // as after LibExit
  withWindow([&](Window& w) {
    for (ui::FlatButton* b : {w.btnOrdemProducao, w.b_pesquisaDestino}) {
      screen().messages.clear();
      click(*b);
      ASSERT_EQ(screen().messages.size(), 1u);
      EXPECT_EQ(screen().messages[0].text, "The lookup dialog is not available");
    }
    EXPECT_EQ(w.edtOrdemProducao->text(), "");
    EXPECT_EQ(w.edtDestinos->text(), "");
  });
}

// ---- runs from "&Visualiza"

// What one run showed: the preview's pages as text, both row sets as CSV,
// the flags and the filter lists the run left.
struct RunResult {
  int pagesShown = 0;
  std::vector<Texts> pages;
  std::string rows;
  std::vector<int> flags;
  std::vector<Texts> lists;
  friend bool operator==(const RunResult&, const RunResult&) = default;
};

class RunTest : public WindowTest {
 protected:
  RunResult visualiza(Window& w) {
    RunResult r;
    whenModalShows([&](ui::Form& f) {
      auto& preview = dynamic_cast<framework::TCF_Preview7&>(f);
      r.pagesShown = preview.ppViewer1->model().pageCount();
      reporting::LayoutOptions options;
      options.clock = [] { return plantDay(10); };
      for (const reporting::Page& p : reporting::layoutReport(*w.relatorio(), options).pages)
        r.pages.push_back(reporting::pageLines(p));
      pressKey(f, ui::vk::Escape);
    });
    click(*w.B_Visualiza);
    EXPECT_EQ(pendingModalActions(), 0u) << "the preview did not show";
    std::ostringstream rows;
    reporting::writeCsv(w.dados().cds_Relatorio, rows);
    reporting::writeCsv(w.dados().cds_RelEntradas, rows);
    r.rows = rows.str();
    const ReportState& s = w.state();
    r.flags = {s.filtrarOrdemProducao, s.filtrarDataProducao, s.filtrarDataAbate, s.filtrarTipoPeca, s.filtrarDestino};
    r.lists = {filterList(1), filterList(2), filterList(3)};
    return r;
  }
};

class RunOnEachDriverTest : public RunTest, public ::testing::WithParamInterface<test::Driver> {
 protected:
  test::Driver driver() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Drivers, RunOnEachDriverTest,
                         ::testing::Values(test::Driver::Embedded, test::Driver::Oracle),
                         [](const auto& info) { return std::string(test::driverName(info.param)); });

TEST_P(RunOnEachDriverTest, VisualizaTwiceWithTheSameChoicesGivesTheSameReport) {
  withWindow([&](Window& w) {
    const RunResult first = visualiza(w);
    EXPECT_GT(first.pagesShown, 0);
    EXPECT_FALSE(w.dados().cds_Relatorio.rowCount() == 0);
    EXPECT_EQ(first.flags, (std::vector<int>{1, 1, 0, 1, 0}));
    EXPECT_EQ(first.lists[1], (Texts{"1", "2", "3"}));
    EXPECT_EQ(visualiza(w), first);
  });
}

// Each run sets every flag afresh: a run with other choices in between
// leaves nothing behind.
struct ChoiceCase {
  const char* what;
  std::function<void(Window&)> choose;
};

TEST_P(RunOnEachDriverTest, ARunWithOtherChoicesInBetweenLeavesNothingBehind) {
  const ChoiceCase between[] = {
      {"typed orders", [](Window& w) { w.edtOrdemProducao->setText("500"); }},
      {"a destination", [](Window& w) { w.edtDestinos->setText("UE"); }},
      {"no piece type",
       [](Window& w) {
         for (ui::CheckBox* c : {w.cbTraseiro, w.cbPontaAgulha, w.cbDianteiro}) c->setChecked(false);
       }},
      {"slaughter range on", [](Window& w) { click(*w.cbFiltrarDataAbate); }},
      {"line 10", [](Window& w) { w.dblLinhaProducao->setKeyValue(db::Cell{int64_t{10}}); }},
  };
  withWindow([&](Window& w) {
    const RunResult base = visualiza(w);
    for (const ChoiceCase& c : between) {
      SCOPED_TRACE(c.what);
      c.choose(w);
      const RunResult other = visualiza(w);
      EXPECT_FALSE(other == base) << "the choice changed nothing";
      // Back to the first choices.
      w.edtOrdemProducao->setText("");
      w.edtDestinos->setText("");
      for (ui::CheckBox* cb : {w.cbTraseiro, w.cbPontaAgulha, w.cbDianteiro}) cb->setChecked(true);
      w.cbFiltrarDataAbate->setChecked(false);
      w.dblLinhaProducao->setKeyValue(db::Cell{int64_t{0}});
      RunResult again = visualiza(w);
      // The memo captions were never left, so the header is the same.
      EXPECT_EQ(again, base);
    }
  });
}

TEST_P(RunOnEachDriverTest, AZeroMemoMeansNoTypedOrders) {
  withWindow([&](Window& w) {
    const RunResult none = visualiza(w);
    w.edtOrdemProducao->setText("0");
    const RunResult zero = visualiza(w);
    EXPECT_EQ(zero.rows, none.rows);
    EXPECT_EQ(zero.flags, none.flags);
    EXPECT_EQ(zero.lists, none.lists);
    EXPECT_FALSE(zero.lists[0].empty());  // the orders of the entry lots
    EXPECT_EQ(std::find(zero.lists[0].begin(), zero.lists[0].end(), "0"), zero.lists[0].end());
  });
}

TEST_P(RunOnEachDriverTest, ARunStartedInAMemoAppliesItsCaptionRuleFirst) {
  withWindow([&](Window& w) {
    click(*w.edtDestinos);
    typeText(w, "UE");
    const RunResult r = visualiza(w);
    EXPECT_EQ(w.lblDestinos->caption(), "");
    EXPECT_EQ(r.lists[2], (Texts{"UE"}));
    EXPECT_EQ(r.flags[4], 1);
    EXPECT_EQ(w.state().lblDestinos, "");
  });
}

TEST_P(RunOnEachDriverTest, AConversionErrorStopsTheRunAndTheWindowStaysUsable) {
  withWindow([&](Window& w) {
    w.edtOrdemProducao->setText("12a");
    click(*w.B_Visualiza);  // no preview scripted: none may show
    ASSERT_EQ(screen().messages.size(), 1u);
    EXPECT_EQ(screen().messages[0].text, "'12a' is not a valid integer value");
    EXPECT_FALSE(w.botaoClicado());
    // Key 1 holds the numbers of the lines before the bad one, never what
    // an earlier run left there.
    const RunResult typed = [&] {
      w.edtOrdemProducao->setText("700");
      return visualiza(w);
    }();
    EXPECT_EQ(typed.lists[0], (Texts{"700"}));
    w.edtOrdemProducao->setText("500\r\n 42\r\n\r\n12a\r\n600");
    click(*w.B_Visualiza);
    ASSERT_EQ(screen().messages.size(), 2u);
    EXPECT_EQ(filterList(1), (Texts{"42", "500"}));
    w.edtOrdemProducao->setText("500");
    const RunResult r = visualiza(w);
    EXPECT_EQ(r.lists[0], (Texts{"500"}));
  });
}

// "&Imprime" runs the same report and goes to the print dialog, never to
// the preview; printed to a file it writes the PDF of the pages previewed.
TEST_P(RunOnEachDriverTest, ImprimeGoesToThePrintDialogWithTheSameReport) {
  test::TempDir dir;
  const std::string path = dir.file("rastreabilidade.pdf");
  int dialogs = 0, pagesOffered = 0;
  framework::printDialogRunner() = [&](int pageCount, reporting::PrintSettings& s,
                                       std::unique_ptr<reporting::PrinterDevice>&) {
    ++dialogs;
    pagesOffered = pageCount;
    s.toFile = true;
    s.fileFormat = "PDF";
    s.filePath = path;
    return true;
  };
  withWindow([&](Window& w) {
    const RunResult previewed = visualiza(w);
    click(*w.B_Imprime);  // no preview scripted: showing one would fail
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(pagesOffered, previewed.pagesShown);
    EXPECT_TRUE(screen().messages.empty());
    std::ifstream pdf(path, std::ios::binary);
    std::string head(5, '\0');
    pdf.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    std::ostringstream rows;
    reporting::writeCsv(w.dados().cds_Relatorio, rows);
    reporting::writeCsv(w.dados().cds_RelEntradas, rows);
    EXPECT_EQ(rows.str(), previewed.rows);
  });
  framework::printDialogRunner() = framework::showSystemPrintDialog;
}

// What a screen reader or a test script reads of the controls that draw
// themselves: every button of the module's windows has a name (a picture
// button its hint), every label its caption.
TEST_F(WindowTest, EveryButtonAndLabelOfTheModulesWindowsHasAName) {
  auto preview = ui::createForm<framework::TCF_Preview7>();
  const ui::Form* forms[] = {window_.get(), preview.get(), lookup::F_PesquisaGlobal7,
                             lookup::F_PesquisaGlobal7Report};
  int buttons = 0;
  for (const ui::Form* f : forms) {
    ASSERT_TRUE(f);
    for (const auto& c : f->controls()) {
      SCOPED_TRACE(f->name() + "." + c->name());
      if (auto* b = dynamic_cast<const ui::FlatButton*>(c.get())) {
        ++buttons;
        EXPECT_FALSE(b->accessibleName().empty());
        EXPECT_EQ(b->accessibleName(), b->caption().empty() ? b->hint() : b->caption());
        EXPECT_EQ(b->accessibleRole(), ui::AccessibleRole::PushButton) << "a painted button reads as a button";
      } else if (auto* l = dynamic_cast<const ui::Label*>(c.get())) {
        EXPECT_EQ(l->accessibleName(), l->caption());
      }
    }
  }
  EXPECT_GT(buttons, 0);
  // A picker button names what it looks for.
  EXPECT_EQ(window_->b_pesquisaDestino->accessibleName(), "Pesquisar destinos (F3)");
}

// Every control that the Tab key reaches (enabled or not: the slaughter
// range is disabled until its box is ticked) has a name and the role a
// screen reader announces; an edit is named by the caption of its row, the
// boxes without caption by what they filter.
TEST_F(WindowTest, EveryControlTheTabKeyReachesHasANameAndARole) {
  auto preview = ui::createForm<framework::TCF_Preview7>();
  const ui::Form* forms[] = {window_.get(), preview.get(), lookup::F_PesquisaGlobal7,
                             lookup::F_PesquisaGlobal7Report};
  for (const ui::Form* f : forms) {
    ASSERT_TRUE(f);
    int reachable = 0;
    for (const auto& c : f->controls()) {
      if (!c->focusable() || !c->tabStop()) continue;
      SCOPED_TRACE(f->name() + "." + c->name());
      ++reachable;
      EXPECT_FALSE(c->accessibleName().empty());
      EXPECT_NE(c->accessibleRole(), ui::AccessibleRole::Pane);
    }
    EXPECT_GT(reachable, 0) << f->name();
  }
  const TF_RRastreabilidadeSinteseDesossa& w = *window_;
  struct Named {
    const ui::Control* control;
    const char* name;
    ui::AccessibleRole role;
  } const named[] = {
      {w.dblLinhaProducao, "Linha Produção", ui::AccessibleRole::ComboBox},
      {w.dtDataInicio, "Data Produção: início", ui::AccessibleRole::EditableText},
      {w.cbFiltrarDataProducao, "Filtrar pela Data Produção", ui::AccessibleRole::CheckBox},
      {w.cbFiltrarDataAbate, "Filtrar pela Data Abate", ui::AccessibleRole::CheckBox},
      {w.edtOrdemProducao, "Ordem de Produção", ui::AccessibleRole::EditableText},
      {w.edtDestinos, "Destino", ui::AccessibleRole::EditableText},
      {w.cbPontaAgulha, "Ponta de Agulha", ui::AccessibleRole::CheckBox},
  };
  for (const Named& n : named) {
    SCOPED_TRACE(n.control->name());
    EXPECT_EQ(n.control->accessibleName(), n.name);
    EXPECT_EQ(n.control->accessibleRole(), n.role);
  }
}

// ---- a run in progress: its display, cancelling it, closing, a lost session

// What the user saw each time the window let messages through during a
// run, and an action to take at a step.
struct RunWatch {
  struct Moment {
    std::string progress;
    bool displayShown, choicesEnabled, visualizaEnabled, hostEnabled;
  };
  std::vector<Moment> moments;
  std::string actAt;  // the step (progress text's start) at which to act
  std::function<void()> action;
  // Not zero: act this long after the step was shown, on the next round of
  // messages, when the worker has long passed its last check for a cancel.
  std::chrono::milliseconds late{0};
  bool acted = false;
  bool stepSeen = false;

  // Watches every round of messages until the run ends.
  void watch(Window& w) {
    whileBusy([this, &w] {
      if (!w.executando()) return;
      moments.push_back({w.lblProgresso->caption(), w.pnlProgresso->visible(),
                         w.pnlFiltros->enabled() || w.dtDataInicio->enabled() || w.edtDestinos->enabled(),
                         w.B_Visualiza->enabled(), screen().hostEnabled});
      const bool atStep = moments.back().progress.starts_with(actAt);
      if (!acted && action && (late.count() == 0 ? atStep : stepSeen)) {
        std::this_thread::sleep_for(late);
        acted = true;
        action();
      }
      stepSeen = stepSeen || atStep;
      watch(w);
    });
  }
  std::vector<std::string> steps() const {
    std::vector<std::string> out;
    for (const Moment& m : moments) {
      // Shown before the first step (a quick first step may replace it
      // before any message is handled) and once the user cancelled.
      if (m.progress.starts_with("Iniciando") || m.progress == "Cancelando...") continue;
      const std::string step = m.progress.substr(0, m.progress.find("..."));
      if (out.empty() || out.back() != step) out.push_back(step);
    }
    return out;
  }
};

const Texts kRunSteps = {"Buscando as ordens dos lotes",
                         "Gravando os destinos",
                         "Gravando os tipos de peça",
                         "Lendo as caixas produzidas",
                         "Lendo as entradas da desossa",
                         "Montando o relatório"};

TEST_F(RunTest, TheProgressDisplayShowsEachStepWhileTheChoicesAndTheHostWait) {
  withWindow([&](Window& w) {
    RunWatch watch;
    watch.watch(w);
    const RunResult r = visualiza(w);
    EXPECT_GT(r.pagesShown, 0);
    EXPECT_EQ(watch.steps(), kRunSteps);
    for (const RunWatch::Moment& m : watch.moments) {
      EXPECT_TRUE(m.displayShown);
      EXPECT_FALSE(m.choicesEnabled);
      EXPECT_FALSE(m.visualizaEnabled);
      EXPECT_FALSE(m.hostEnabled);
      EXPECT_NE(m.progress.find(" s"), std::string::npos) << m.progress;
    }
    // Everything is back once the statements are done, the slaughter range
    // still disabled by its box.
    EXPECT_FALSE(w.pnlProgresso->visible());
    EXPECT_TRUE(w.pnlFiltros->enabled());
    EXPECT_TRUE(w.dtDataInicio->enabled());
    EXPECT_FALSE(w.dtDataAbateInicio->enabled());
    EXPECT_TRUE(w.B_Visualiza->enabled());
    EXPECT_FALSE(w.executando());
  });
}

TEST(ProgressText, ShowsTheStepAndTheWholeSeconds) {
  using namespace std::chrono_literals;
  EXPECT_EQ(progressText("Gravando os destinos", 0ms), "Gravando os destinos... 0 s");
  EXPECT_EQ(progressText("Lendo as caixas produzidas", 61999ms), "Lendo as caixas produzidas... 61 s");
}

// Cancelled at any step, the run stops there and says so; the next run
// with the same choices gives the report a run never cancelled gives.
TEST_F(RunTest, CancelAtAnyStepStopsTheRunAndTheNextRunIsWhole) {
  RunResult whole;
  withWindow([&](Window& w) { whole = visualiza(w); });
  for (size_t step = 0; step < kRunSteps.size(); ++step) {
    SCOPED_TRACE(kRunSteps[step]);
    resetScreen();
    withWindow([&](Window& w) {
      RunWatch watch;
      watch.actAt = kRunSteps[step];
      watch.action = [&w] { click(*w.B_Cancela); };
      watch.watch(w);
      click(*w.B_Visualiza);  // no preview scripted: none may show
      EXPECT_TRUE(watch.acted);
      ASSERT_EQ(screen().messages.size(), 1u);
      EXPECT_EQ(screen().messages[0].kind, ui::MessageKind::Information);
      EXPECT_EQ(screen().messages[0].text, kExecucaoCancelada);
      EXPECT_EQ(watch.steps().back(), kRunSteps[step]);
      EXPECT_FALSE(w.executando());
      EXPECT_TRUE(w.pnlFiltros->enabled());
      EXPECT_EQ(w.dados().cds_Relatorio.rowCount(), 0u);
      EXPECT_EQ(visualiza(w), whole);
    });
  }
}

// The server stops a statement it is running at the cancel request: the
// embedded database's statements here are too quick to be caught running,
// so the request goes to the connection the moment the step is shown and
// the statement meets it as it starts.
TEST_F(RunTest, ACancelRequestReachesTheStatementOnTheServer) {
  withWindow([&](Window& w) {
    RunWatch watch;
    watch.actAt = "Lendo as caixas produzidas";
    watch.action = [this] { connection().cancel(); };
    watch.watch(w);
    click(*w.B_Visualiza);
    ASSERT_EQ(screen().messages.size(), 1u);
    EXPECT_EQ(screen().messages[0].text, kExecucaoCancelada);
    EXPECT_GT(visualiza(w).pagesShown, 0);  // the request did not outlive the run
  });
}

TEST_F(RunTest, ClosingTheWindowDuringARunCancelsItAndCloses) {
  withWindow([&](Window& w) {
    RunWatch watch;
    watch.actAt = "Lendo as caixas produzidas";
    watch.action = [&w] { click(*w.B_Sair); };
    watch.watch(w);
    // The modal showing ends after this command: withWindow's own "&Sair"
    // then finds it over.
    click(*w.B_Visualiza);
    EXPECT_TRUE(watch.acted);
    EXPECT_TRUE(screen().messages.empty());
    EXPECT_EQ(watch.steps().back(), "Lendo as caixas produzidas");
    EXPECT_NE(w.modalResult(), ui::mrNone);
  });
}

// A cancel or a close that arrives after the run's last statement, while
// the worker is ending and before the window has seen it end: no statement
// is left to stop, yet the run is over as asked (no preview, no print
// dialog, the window closes when asked to), and the request leaves nothing
// armed on the session for its next statement.
TEST_F(RunTest, ALateCancelOrCloseIsHonouredAndLeavesTheSessionClean) {
  using namespace std::chrono_literals;
  RunResult whole;
  withWindow([&](Window& w) { whole = visualiza(w); });
  struct Case {
    const char* what;
    std::function<void(Window&)> act;
    bool closes;
  } cases[] = {
      {"&Cancela", [](Window& w) { click(*w.B_Cancela); }, false},
      {"&Sair", [](Window& w) { click(*w.B_Sair); }, true},
      {"the close box", [](Window& w) { closeBox(w); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetScreen();
    withWindow([&](Window& w) {
      RunWatch watch;
      watch.actAt = "Montando o relatório";
      watch.late = 100ms;
      watch.action = [&] { c.act(w); };
      watch.watch(w);
      click(*w.B_Visualiza);  // no preview scripted: none may show
      EXPECT_TRUE(watch.acted);
      EXPECT_FALSE(w.executando());
      EXPECT_EQ(w.dados().cds_Relatorio.rowCount(), 0u);
      if (c.closes) {
        EXPECT_TRUE(screen().messages.empty());
        EXPECT_NE(w.modalResult(), ui::mrNone);
      } else {
        ASSERT_EQ(screen().messages.size(), 1u);
        EXPECT_EQ(screen().messages[0].text, kExecucaoCancelada);
        EXPECT_EQ(w.modalResult(), ui::mrNone);
      }
      // The session's next statement, whoever sends it, runs.
      EXPECT_NO_THROW(session::GetDataHoraServidor(connection()));
      if (!c.closes) {
        EXPECT_EQ(visualiza(w), whole);
      }
    });
  }
}

// A window shown without waiting, closed during a run at a step or after
// the last statement: its close query keeps it on screen, saying it is
// cancelling, until the run has stopped (the host stays shut out until
// then); then the window hides and nothing else shows.
TEST_F(RunTest, ClosingAWindowShownWithoutWaitingDuringARunHidesItOnceTheRunStops) {
  using namespace std::chrono_literals;
  struct Case {
    const char* step;
    std::chrono::milliseconds late;
  } cases[] = {{"Lendo as caixas produzidas", 0ms}, {"Montando o relatório", 100ms}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    resetScreen();
    Window& w = *window_;
    w.show();
    ASSERT_TRUE(w.showing());
    RunWatch watch;
    watch.actAt = c.step;
    watch.late = c.late;
    bool shownWhileStopping = false;
    std::string progressWhileStopping;
    watch.action = [&] {
      closeBox(w);
      shownWhileStopping = w.showing() && w.pnlProgresso->visible();
      progressWhileStopping = w.lblProgresso->caption();
    };
    watch.watch(w);
    click(*w.B_Visualiza);  // no preview scripted: none may show
    EXPECT_TRUE(watch.acted);
    EXPECT_TRUE(shownWhileStopping);
    EXPECT_EQ(progressWhileStopping, "Cancelando...");
    EXPECT_TRUE(screen().messages.empty());
    EXPECT_FALSE(w.showing());
    EXPECT_FALSE(w.executando());
    EXPECT_NO_THROW(session::GetDataHoraServidor(connection()));
  }
}

// The host's application quits during a run (WM_QUIT): the run stops at
// once without a word, no message is handled after the quit, which stays
// queued for the host's loop, and the window's modal showing ends with it.
TEST_F(RunTest, AQuitRequestDuringARunStopsItAndStaysQueuedForTheHost) {
  RunWatch watch;
  watch.actAt = "Lendo as caixas produzidas";
  watch.action = [] { postQuit(3); };
  whenModalShows([&](ui::Form& f) {
    auto& w = static_cast<Window&>(f);
    watch.watch(w);
    click(*w.B_Visualiza);  // no preview scripted: none may show
  });
  EXPECT_EQ(window_->showModal(), ui::mrCancel);
  EXPECT_TRUE(watch.acted);
  EXPECT_TRUE(watch.moments.back().progress.starts_with("Lendo as caixas produzidas"))
      << "a round of messages was handled after the quit: " << watch.moments.back().progress;
  EXPECT_TRUE(screen().messages.empty());
  EXPECT_TRUE(screen().quitPosted);
  EXPECT_FALSE(window_->executando());
  EXPECT_EQ(window_->dados().cds_Relatorio.rowCount(), 0u);
  EXPECT_NO_THROW(session::GetDataHoraServidor(connection()));
}

// A cancel request left on the session before the run starts (a statement
// it never met) does not stop the new run.
TEST_F(RunTest, ACancelRequestArmedBeforeTheRunDoesNotCancelIt) {
  withWindow([&](Window& w) {
    connection().cancel();
    EXPECT_GT(visualiza(w).pagesShown, 0);
    EXPECT_TRUE(screen().messages.empty());
  });
}

// A session killed on the server during a run: the server's message in the
// error box, the window usable, and once the session is opened again (the
// host's DBSyncXE) the same window runs the report.
TEST_F(RunTest, ALostSessionShowsTheServersMessageAndAReconnectHeals) {
  withWindow([&](Window& w) {
    RunWatch watch;
    watch.actAt = "Lendo as caixas produzidas";
    watch.action = [this] { db_.admin().killSessions(); };
    watch.watch(w);
    click(*w.B_Visualiza);
    ASSERT_EQ(screen().messages.size(), 1u);
    EXPECT_EQ(screen().messages[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(screen().messages[0].text.rfind("ORA-00028", 0), 0u) << screen().messages[0].text;
    EXPECT_TRUE(w.pnlFiltros->enabled());
    EXPECT_FALSE(w.botaoClicado());

    click(*w.B_Visualiza);
    ASSERT_EQ(screen().messages.size(), 2u);
    EXPECT_EQ(screen().messages[1].text.rfind("ORA-01012", 0), 0u) << screen().messages[1].text;

    connection().close();
    connection().open();
    EXPECT_GT(visualiza(w).pagesShown, 0);
  });
}

// A real server's clients often get a broken connection's codes for a
// killed session instead of ORA-00028: the same road for each.
TEST_F(RunTest, EveryLostSessionCodeShowsTheServersMessageAndAReconnectHeals) {
  using Answer = db::embedded::LostSessionAnswer;
  struct LostCase {
    Answer answer;
    const char* first;
    const char* then;
  };
  const std::vector<LostCase> cases = {
      {Answer::EndOfFile, "ORA-03113: end-of-file on communication channel", "ORA-03114: not connected to ORACLE"},
      {Answer::LostContact, "ORA-03135: connection lost contact", "ORA-03114: not connected to ORACLE"},
      {Answer::NotConnected, "ORA-03114: not connected to ORACLE", "ORA-03114: not connected to ORACLE"},
  };
  withWindow([&](Window& w) {
    for (const LostCase& c : cases) {
      SCOPED_TRACE(c.first);
      screen().messages.clear();
      RunWatch watch;
      watch.actAt = "Lendo as caixas produzidas";
      watch.action = [&] { db_.admin().killSessions(c.answer); };
      watch.watch(w);
      click(*w.B_Visualiza);
      ASSERT_EQ(screen().messages.size(), 1u);
      EXPECT_EQ(screen().messages[0].kind, ui::MessageKind::Error);
      EXPECT_EQ(screen().messages[0].text, c.first);
      EXPECT_TRUE(w.pnlFiltros->enabled());
      EXPECT_FALSE(w.executando());

      click(*w.B_Visualiza);
      ASSERT_EQ(screen().messages.size(), 2u);
      EXPECT_EQ(screen().messages[1].text, c.then);

      connection().close();
      connection().open();
      EXPECT_GT(visualiza(w).pagesShown, 0);
      EXPECT_EQ(screen().messages.size(), 2u);
    }
  });
}

}  // namespace
}  // namespace rs::reports
