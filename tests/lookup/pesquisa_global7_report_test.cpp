// The multi-select lookup dialog on the headless backend and the embedded
// database: the searches it sends and what they find, the state boxes, the
// marks, the answer of OK and Cancel, what survives between calls, and
// statement errors.
#include "lookup/pesquisa_global7_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "lookup/lookup_fixture.h"
#include "reports/report_statements.h"
#include "ui/application.h"
#include "ui/text_utf.h"
#include "ui/headless/recording_canvas.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"

namespace rs::lookup {
namespace {

using namespace ui::headless;
using Keys = std::vector<std::string>;

// Destinations of type 'D' without an active flag in the text.
constexpr const char* kDestinos =
    "select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\" from vorna_pec.destino_abate d "
    "where d.tipo_destino = 'D' order by sigla";

class MultiSelectTest : public test::DestinosFixture {
 protected:
  void SetUp() override {
    DestinosFixture::SetUp();
    dialog_ = ui::createForm<TF_PesquisaGlobal7Report>(connection());
  }
  void request(const std::string& sql, bool multi = true) {
    dialog_->parametrosPesquisa.Sql = sql;
    dialog_->parametrosPesquisa.utilizaMultiplasSelecao = multi;
  }
  // The keys (second column in multi-select mode) the grid shows, top down.
  Keys shown() const {
    Keys out;
    ui::Grid& g = *dialog_->cxGrid1;
    const int keyCol = dialog_->parametrosPesquisa.utilizaMultiplasSelecao ? 1 : 0;
    for (int r = 0; r < g.rowCount(); ++r) out.push_back(g.cellText(r, keyCol));
    return out;
  }
  int rowOf(const std::string& key) const {
    const Keys k = shown();
    return static_cast<int>(std::find(k.begin(), k.end(), key) - k.begin());
  }
  std::unique_ptr<TF_PesquisaGlobal7Report> dialog_;
};

// ---- searches, as a table: what the bar holds -> what the user sees

struct SearchCase {
  const char* name;
  const char* text;
  int operatorIndex;  // in the operator list
  const char* caseOption;
  int column;  // in the search-column list: 0 Destino, 1 Descrição
  const char* conditionLine;
  Keys rows;            // shown after the search (dialog still open)
  const char* accepted;  // or: the search found one row and ended the dialog with it
};
void PrintTo(const SearchCase& c, std::ostream* o) { *o << c.name; }

class SearchTest : public MultiSelectTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTest, SendsTheConditionAndShowsWhatItFinds) {
  const SearchCase& c = GetParam();
  request(kDestinos);
  Keys seen;
  std::string line;
  whenModalShows([&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal7Report&>(f);
    EXPECT_EQ(shown(), (Keys{"CHN", "DOR", "HL", "UE", "ue2"}));  // the first search with an empty box
    pick(*d.bar.ComboBox1, c.column);
    pick(*d.bar.ComboBox2, c.operatorIndex);
    click(*static_cast<ui::Control*>(f.findControl(c.caseOption)));
    d.bar.Word_Search->setFocus();
    typeText(f, c.text);
    pressKey(f, ui::vk::F3);
    line = d.statement().at(4);
    if (!d.modalResult()) {
      seen = shown();
      pressKey(f, ui::vk::Escape);
    }
  });
  const auto answer = dialog_->Open();
  EXPECT_EQ(line, c.conditionLine);
  if (c.accepted) {
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, Keys{c.accepted});
  } else {
    EXPECT_FALSE(answer.has_value());
    EXPECT_EQ(seen, c.rows);
  }
  EXPECT_TRUE(screen().messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTest,
    ::testing::Values(
        // An empty box: LIKE '%%' lists every row with a value; = '' none.
        SearchCase{"empty contendo", "", 2, "RadioMaiuscula", 1, "WHERE Upper(\"Descrição\") LIKE '%%' ",
                   {"CHN", "DOR", "HL", "UE", "ue2"}, nullptr},
        SearchCase{"empty equals", "", 3, "RadioMaiuscula", 1, "WHERE Upper(\"Descrição\") = '' ", {}, nullptr},
        // Capitals as the server's Upper makes them, accented letters too:
        // "descrição" finds the stored DESCRIÇÃO (one row: OK).
        SearchCase{"capitals of accented letters", "descrição", 2, "RadioMaiuscula", 1,
                   "WHERE Upper(\"Descrição\") LIKE '%DESCRIÇÃO%' ", {}, "ue2"},
        SearchCase{"identical accents", "DESCRIÇÃO", 3, "RadioIdentico", 1, "WHERE \"Descrição\" = 'DESCRIÇÃO' ", {},
                   "ue2"},
        // A quotation mark is data: doubled inside the literal, and found.
        SearchCase{"quoted value", "d'oro", 1, "RadioMaiuscula", 1, "WHERE Upper(\"Descrição\") LIKE '%D''ORO' ", {},
                   "DOR"},
        SearchCase{"injection stays data", "x' or '1'='1", 2, "RadioIdentico", 1,
                   "WHERE \"Descrição\" LIKE '%x'' or ''1''=''1%' ", {}, nullptr},
        // Two rows: the first becomes current and the dialog stays.
        SearchCase{"small letters", "U", 0, "RadioMinuscula", 0, "WHERE Lower(\"Destino\") LIKE 'u%' ", {"UE", "ue2"},
                   nullptr}));

// ---- the destination picker's state boxes

TEST_F(MultiSelectTest, DestinationPickerAtivosInativosSequence) {
  request(reports::destinoPickerSql());
  whenModalShows([&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal7Report&>(f);
    // The reset request: search column "Descrição", operator "Contendo".
    EXPECT_EQ(d.bar.ComboBox1->items(), (Keys{"Destino", "Descrição"}));
    EXPECT_EQ(d.bar.ComboBox1->text(), "Descrição");
    EXPECT_EQ(d.bar.ComboBox2->text(), "Contendo");
    EXPECT_TRUE(d.pnlAtivo->visible());
    EXPECT_TRUE(d.pnlMultiplasSelecao->visible());
    EXPECT_EQ(f.activeControl(), d.bar.Word_Search);
    // Mark column, Destino, Descrição; the flag never shows.
    ASSERT_EQ(d.cxGrid1->columnCount(), 3);
    EXPECT_TRUE(d.cxGrid1->shownColumn(0).checkBox);
    EXPECT_EQ(d.cxGrid1->shownColumn(2).fieldName, "Descrição");
    EXPECT_EQ(d.statement().back(), " AND ATIVO = 1 ");
    EXPECT_EQ(shown(), (Keys{"CHN", "DOR", "UE", "ue2"}));  // active only

    click(*d.chkInativos);  // both: every row, the inactive one in red
    EXPECT_EQ(shown(), (Keys{"CHN", "DOR", "HL", "UE", "ue2"}));
    EXPECT_EQ(d.statement().back(), "");
    EXPECT_EQ(d.cxGrid1->currentRow(), 0);  // a search on behalf of a box never ends the dialog
    const int hl = rowOf("HL"), ue = rowOf("UE");
    EXPECT_EQ(d.cxGrid1->cellStyle(hl, 1).text, ui::colors::red);
    EXPECT_EQ(d.cxGrid1->cellStyle(ue, 1).text, ui::colors::black);
    d.cxGrid1->setCurrentRow(hl);  // the current row: white on dark blue, inactive or not
    EXPECT_EQ(d.cxGrid1->cellStyle(hl, 2).text, ui::colors::white);
    EXPECT_EQ(d.cxGrid1->cellStyle(hl, 2).background, ui::Color::rgb(10, 36, 106));

    click(*d.chkAtivos);  // inactive only
    EXPECT_EQ(shown(), Keys{"HL"});
    EXPECT_EQ(d.statement().back(), " AND ATIVO = 0 ");
    EXPECT_FALSE(d.modalResult());

    click(*d.chkInativos);  // neither: the message, and the rows stay
    ASSERT_EQ(screen().messages.size(), 1u);
    EXPECT_EQ(screen().messages[0].kind, ui::MessageKind::Information);
    EXPECT_EQ(screen().messages[0].text, "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
    EXPECT_FALSE(d.chkAtivos->checked());
    EXPECT_FALSE(d.chkInativos->checked());
    EXPECT_EQ(shown(), Keys{"HL"});
    pressKey(f, ui::vk::Escape);
  });
  EXPECT_FALSE(dialog_->Open().has_value());
}

// ---- marks and the answer of OK

TEST_F(MultiSelectTest, MarksByMouseSpaceDoubleClickAndTheThreeButtons) {
  request(kDestinos);
  whenModalShows([&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal7Report&>(f);
    ui::Grid& g = *d.cxGrid1;
    clickCell(g, rowOf("UE"), 0);  // the box
    clickCell(g, rowOf("CHN"), 2);  // a data cell, then the space bar
    pressKey(f, ui::vk::Space);
    EXPECT_TRUE(g.cellChecked(rowOf("UE"), 0));
    EXPECT_TRUE(g.cellChecked(rowOf("CHN"), 0));
    pressKey(f, ui::vk::Space);  // again: unmarked
    EXPECT_FALSE(g.cellChecked(rowOf("CHN"), 0));
    g.setCurrentRow(rowOf("HL"));
    click(*d.b_InverterSelecao);  // all but UE
    EXPECT_EQ(g.currentRow(), rowOf("HL"));  // the current row stays
    EXPECT_FALSE(g.cellChecked(rowOf("UE"), 0));
    EXPECT_TRUE(g.cellChecked(rowOf("ue2"), 0));
    click(*d.b_DesmarcarTodos);
    for (int r = 0; r < g.rowCount(); ++r) EXPECT_FALSE(g.cellChecked(r, 0));
    click(*d.b_SelecionarTodos);
    for (int r = 0; r < g.rowCount(); ++r) EXPECT_TRUE(g.cellChecked(r, 0));
    click(*d.b_DesmarcarTodos);
    clickCell(g, rowOf("ue2"), 0);
    doubleClickCell(g, rowOf("DOR"), 1);  // marks DOR and accepts
  });
  EXPECT_EQ(dialog_->Open(), (Keys{"DOR", "ue2"}));
}

TEST_F(MultiSelectTest, TheAnswerFollowsTheStatementNotTheGridsOrder) {
  request(kDestinos);
  whenModalShows([&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal7Report&>(f);
    ui::Grid& g = *d.cxGrid1;
    clickTitle(g, 2);  // Descrição ascending
    EXPECT_EQ(shown(), (Keys{"DOR", "CHN", "ue2", "HL", "UE"}));
    clickTitle(g, 2);  // again: descending
    EXPECT_EQ(shown(), (Keys{"UE", "HL", "ue2", "CHN", "DOR"}));
    EXPECT_EQ(d.rows().rows().cell(0, 1), db::Cell(std::string("CHN")));  // the rows stay put
    clickCell(g, rowOf("UE"), 0);
    clickCell(g, rowOf("CHN"), 0);
    clickCell(g, rowOf("HL"), 0);
    g.setFocus();
    pressKey(f, ui::vk::Return);  // Enter outside the search box: OK
  });
  EXPECT_EQ(dialog_->Open(), (Keys{"CHN", "HL", "UE"}));
}

struct OkCase {
  const char* name;
  const char* sql;
  bool multi;
  int currentRow;
  Keys expected;
};
void PrintTo(const OkCase& c, std::ostream* o) { *o << c.name; }

class OkTest : public MultiSelectTest, public ::testing::WithParamInterface<OkCase> {};
TEST_P(OkTest, AnswersWithTheKeys) {
  request(GetParam().sql, GetParam().multi);
  whenModalShows([&](ui::Form& f) {
    static_cast<TF_PesquisaGlobal7Report&>(f).cxGrid1->setCurrentRow(GetParam().currentRow);
    click(*static_cast<TF_PesquisaGlobal7Report&>(f).bar.B_OK);
  });
  EXPECT_EQ(dialog_->Open(), GetParam().expected);
  EXPECT_TRUE(dialog_->parametrosPesquisa.Sql.empty());  // the request is reset after OK too
}
INSTANTIATE_TEST_SUITE_P(
    Cases, OkTest,
    ::testing::Values(
        // One row: its key although unmarked (the first search never accepts).
        OkCase{"one row unmarked", "select 0 SEL, sigla from vorna_pec.destino_abate where sigla = 'CHN'", true, 0,
               {"CHN"}},
        OkCase{"several rows no mark", kDestinos, true, 2, {}},
        OkCase{"no row", "select 0 SEL, sigla from vorna_pec.destino_abate where 1 = 0", true, 0, {}},
        // Without multi-select: the first column of the current row.
        OkCase{"single mode", "select d.sigla, d.descricao from vorna_pec.destino_abate d order by 1", false, 1,
               {"DOR"}},
        // A statement without SEL: the answer stops where it failed.
        OkCase{"no SEL column", "select sigla, descricao from vorna_pec.destino_abate", true, 0, {}}));

// ---- cancel, the reset request and what survives between calls

TEST_F(MultiSelectTest, CancelResetsTheRequestAndTheBoxAndCaseModeSurvive) {
  request(kDestinos);
  dialog_->parametrosPesquisa.DefaultField = 1;
  dialog_->parametrosPesquisa.DefaultOperator = 1;
  dialog_->parametrosPesquisa.nomeCampoAtivo = "X";
  whenModalShows([&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal7Report&>(f);
    EXPECT_EQ(d.bar.ComboBox1->text(), "Destino");
    EXPECT_FALSE(d.bar.B_Localiza->enabled());  // empty box
    typeText(f, "C");
    EXPECT_TRUE(d.bar.B_Localiza->enabled());
    click(*d.bar.RadioIdentico);
    click(*d.b_SelecionarTodos);  // marks do not survive
    closeBox(f);
  });
  EXPECT_FALSE(dialog_->Open().has_value());
  const TParametrosPesquisa& p = dialog_->parametrosPesquisa;
  EXPECT_TRUE(p.Sql.empty());
  EXPECT_FALSE(p.utilizaMultiplasSelecao);
  EXPECT_TRUE(p.nomeCampoAtivo.empty());
  EXPECT_EQ(p.DefaultField, 2);
  EXPECT_EQ(p.DefaultOperator, 3);
  EXPECT_EQ(p.ResultField, 1);
  EXPECT_EQ(p.Style, pgStyle::pgWordSearch);

  // The next call searches at once with "C", identical, in "Descrição" by
  // "Contendo": CHINA, CARNES D'ORO and DESCRIÇÃO, unmarked.
  request(kDestinos);
  whenModalShows([&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal7Report&>(f);
    EXPECT_EQ(d.bar.Word_Search->text(), "C");
    EXPECT_EQ(d.bar.Word_Search->selection().length, 1);  // all selected
    EXPECT_TRUE(d.bar.RadioIdentico->checked());
    EXPECT_EQ(shown(), (Keys{"CHN", "DOR", "ue2"}));
    EXPECT_FALSE(d.cxGrid1->cellChecked(0, 0));
    pressKey(f, ui::vk::Escape);
  });
  EXPECT_FALSE(dialog_->Open().has_value());
}

// The search the dialog runs on showing, with the box kept from the last
// call, shows one row and waits; a search of the user that finds one row
// accepts it.
TEST_F(MultiSelectTest, AFirstSearchOnOneRowShowsItAndTheUsersOwnAccepts) {
  request(kDestinos);
  whenModalShows([&](ui::Form& f) {
    typeText(f, "HIN");
    closeBox(f);
  });
  EXPECT_FALSE(dialog_->Open().has_value());
  request(kDestinos);
  bool waited = false;
  whenModalShows([&](ui::Form& f) {
    EXPECT_EQ(shown(), (Keys{"CHN"}));
    waited = f.modalResult() == ui::mrNone;
    pressKey(f, ui::vk::Return);  // the same search, now the user's
  });
  const auto answer = dialog_->Open();
  EXPECT_EQ(pendingModalActions(), 0u) << "the first search accepted before the user saw the row";
  EXPECT_TRUE(waited);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, Keys{"CHN"});
}

// A double click on an empty result does nothing: nothing to mark, no
// answer, the dialog stays.
TEST_F(MultiSelectTest, ADoubleClickOnAnEmptyResultDoesNothing) {
  request(kDestinos);
  bool stayed = false;
  whenModalShows([&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal7Report&>(f);
    typeText(f, "ZZZ");
    pressKey(f, ui::vk::Return);
    ASSERT_TRUE(shown().empty());
    doubleClickCell(*d.cxGrid1, 0, 1);
    stayed = f.modalResult() == ui::mrNone;
    pressKey(f, ui::vk::Escape);
  });
  EXPECT_FALSE(dialog_->Open().has_value());
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(screen().messages.empty());
}

// The marking buttons show a picture (boxes) left of their caption, and
// the caption fits beside it.
TEST_F(MultiSelectTest, TheMarkingButtonsDrawABoxPictureLeftOfTheirCaption) {
  for (ui::FlatButton* b : {dialog_->b_SelecionarTodos, dialog_->b_DesmarcarTodos, dialog_->b_InverterSelecao}) {
    SCOPED_TRACE(b->caption());
    const RecordingCanvas canvas = paint(*b);
    const DrawOp* caption = nullptr;
    int boxes = 0, rightmostBox = 0;
    for (const DrawOp& op : canvas.ops()) {
      if (op.kind == DrawOp::Kind::TextRect && op.text == b->caption()) caption = &op;
      if (op.kind == DrawOp::Kind::Frame) {
        ++boxes;
        rightmostBox = std::max(rightmostBox, op.rect.right);
      }
    }
    ASSERT_NE(caption, nullptr);
    EXPECT_GT(boxes, 0);
    EXPECT_LE(rightmostBox, caption->rect.left);
    EXPECT_GE(caption->rect.right - caption->rect.left,
              static_cast<int>(ui::toU32(b->caption()).size()) *
                  (caption->font.bold ? RecordingCanvas::kBoldCharWidth : RecordingCanvas::kCharWidth));
    EXPECT_LE(caption->rect.right, b->width());
  }
}

// A showing that ends without a close query (the application quitting, the
// window destroyed with the host's) resets the request all the same: the
// next call does not inherit its flag column.
TEST_F(MultiSelectTest, EveryEndingOtherThanOKResetsTheRequest) {
  struct Case {
    const char* what;
    std::function<void()> end;
  } cases[] = {{"quit", [] { postQuit(); }}, {"host window destroyed", [] { destroyHostWindow(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetScreen();
    dialog_ = ui::createForm<TF_PesquisaGlobal7Report>(connection());
    request(kDestinos);
    dialog_->parametrosPesquisa.nomeCampoAtivo = "DESCRICAO";
    dialog_->parametrosPesquisa.DefaultField = 1;
    whenModalShows([&](ui::Form&) { c.end(); });
    EXPECT_FALSE(dialog_->Open().has_value());
    EXPECT_EQ(pendingModalActions(), 0u);
    const TParametrosPesquisa& p = dialog_->parametrosPesquisa;
    EXPECT_TRUE(p.Sql.empty());
    EXPECT_TRUE(p.nomeCampoAtivo.empty());
    EXPECT_FALSE(p.utilizaMultiplasSelecao);
    EXPECT_EQ(p.DefaultField, 2);
  }
  resetScreen();
}

TEST_F(MultiSelectTest, EnterInTheBoxSearchesAndMovesToTheGridOnlyWhenNothingIsFound) {
  request(kDestinos);
  whenModalShows([&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal7Report&>(f);
    typeText(f, "A");
    pressKey(f, ui::vk::Return);  // several rows: the command stops in the box
    EXPECT_EQ(shown(), (Keys{"CHN", "DOR", "UE"}));
    EXPECT_EQ(f.activeControl(), d.bar.Word_Search);
    typeText(f, "ZZZ");
    pressKey(f, ui::vk::Return);  // nothing found: on to the grid
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(f.activeControl(), d.cxGrid1);
    pressKey(f, ui::vk::Escape);
  });
  EXPECT_FALSE(dialog_->Open().has_value());
}

// ---- statement errors

TEST_F(MultiSelectTest, ABadCallerStatementShowsTheServersMessageAndOpensNothing) {
  request("select 0 SEL, nada from vorna_pec.destino_abate");
  EXPECT_FALSE(dialog_->Open().has_value());  // no modal showing was scripted: none happened
  ASSERT_EQ(screen().messages.size(), 1u);
  EXPECT_EQ(screen().messages[0].kind, ui::MessageKind::Error);
  EXPECT_NE(screen().messages[0].text.find("ORA-00904"), std::string::npos) << screen().messages[0].text;
  EXPECT_TRUE(dialog_->parametrosPesquisa.Sql.empty());
  // The dialog is usable for the next request.
  request(kDestinos);
  whenModalShows([&](ui::Form& f) { click(*static_cast<TF_PesquisaGlobal7Report&>(f).bar.B_OK); });
  EXPECT_EQ(dialog_->Open(), Keys{});
}

TEST_F(MultiSelectTest, AFailingSearchShowsTheErrorAndKeepsTheRowsAndMarks) {
  // "ATIVO" in the text but no such column: the appended condition fails.
  request("select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\" from vorna_pec.destino_abate d "
          "where d.tipo_destino = 'D' and d.ativo in (0, 1) order by sigla");
  whenModalShows([&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal7Report&>(f);
    // The first search failed: its error shown, the base rows stay.
    ASSERT_EQ(screen().messages.size(), 1u);
    EXPECT_NE(screen().messages[0].text.find("ATIVO"), std::string::npos) << screen().messages[0].text;
    EXPECT_EQ(shown().size(), 5u);
    clickCell(*d.cxGrid1, 3, 0);
    pressKey(f, ui::vk::F3);  // fails again: rows and marks as they were
    EXPECT_EQ(screen().messages.size(), 2u);
    EXPECT_EQ(shown().size(), 5u);
    EXPECT_TRUE(d.cxGrid1->cellChecked(3, 0));
    click(*d.chkInativos);  // both boxes: no flag condition, the search runs
    EXPECT_EQ(screen().messages.size(), 2u);
    EXPECT_EQ(shown().size(), 5u);
    click(*d.bar.B_OK);
  });
  EXPECT_EQ(dialog_->Open(), Keys{});
}

}  // namespace
}  // namespace rs::lookup
