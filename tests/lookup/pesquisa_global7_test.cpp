// The single-pick lookup dialog on the headless backend and the embedded
// database: the statement lines, ROWID hidden but counted, pgSingle and
// pgWordSearch, a search that keeps the order and an order that keeps the
// search, and errors.
#include "lookup/pesquisa_global7.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lookup/lookup_fixture.h"
#include "ui/application.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"

namespace rs::lookup {
namespace {

using namespace ui::headless;
using Lines = std::vector<std::string>;

constexpr const char* kComRowId =
    "select d.rowid, d.sigla \"Destino\", d.descricao \"Descrição\" from vorna_pec.destino_abate d "
    "where d.tipo_destino = 'D'";

class SinglePickTest : public test::DestinosFixture {
 protected:
  void SetUp() override {
    DestinosFixture::SetUp();
    dialog_ = ui::createForm<TF_PesquisaGlobal7>(connection());
  }
  // The values of one result column, as the grid shows the rows.
  std::vector<std::string> column(int resultColumn) const {
    std::vector<std::string> out;
    const LookupRows& rows = dialog_->rows();
    for (size_t r = 0; r < rows.size(); ++r) out.push_back(keyText(rows.rows(), rows.dataRow(r), size_t(resultColumn)));
    return out;
  }
  std::string text(const db::Cell& c) const {
    const auto* s = std::get_if<std::string>(&c);
    return s ? *s : "<not a text>";
  }
  std::unique_ptr<TF_PesquisaGlobal7> dialog_;
};

TEST_F(SinglePickTest, RowIdIsHiddenButCountedAndCanBeReturned) {
  std::string rowid;
  whenModalShows([&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal7&>(f);
    EXPECT_EQ(f.caption(), "Pesquisa ");
    EXPECT_EQ(d.statement(), (Lines{"SELECT * FROM (", kComRowId, ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                                    "ORDER BY \"Destino\""}));
    // DefaultField 3 counts ROWID: "Descrição", which stays chosen when
    // ROWID leaves the list.
    EXPECT_EQ(d.bar.ComboBox1->items(), (Lines{"Destino", "Descrição"}));
    EXPECT_EQ(d.bar.ComboBox1->text(), "Descrição");
    EXPECT_EQ(d.bar.ComboBox2->text(), "Contendo");
    ASSERT_EQ(d.DBGrid1->columnCount(), 2);
    EXPECT_EQ(d.DBGrid1->shownColumn(0).fieldName, "Destino");
    // A data grid's look: bold titles and a row indicator before the first
    // column, which is no column of the grid's own.
    EXPECT_TRUE(d.DBGrid1->boldTitles());
    EXPECT_TRUE(d.DBGrid1->rowIndicator());
    EXPECT_EQ(f.activeControl(), d.bar.Word_Search);
    EXPECT_EQ(column(1), (Lines{"CHN", "DOR", "HL", "UE", "ue2"}));  // no search ran on showing
    d.DBGrid1->setCurrentRow(2);
    rowid = keyText(d.rows().rows(), d.rows().dataRow(2), 0);
    click(*d.bar.B_OK);
  });
  const db::Cell v = dialog_->Open(kComRowId, 1, 3, 3, pgStyle::pgWordSearch, "  Destino \t");
  EXPECT_EQ(text(v), rowid);
  EXPECT_EQ(rowid.size(), 18u);
}

TEST_F(SinglePickTest, SearchKeepsTheOrderAndOrderKeepsTheSearch) {
  whenModalShows([&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal7&>(f);
    typeText(f, "n");  // capitals mode: "N" in Descrição
    pressKey(f, ui::vk::F3);
    EXPECT_EQ(column(1), (Lines{"UE", "CHN", "HL", "DOR"}));  // several rows: the dialog stays
    EXPECT_EQ(d.DBGrid1->currentRow(), 0);
    clickTitle(*d.DBGrid1, 1);  // Descrição
    EXPECT_EQ(column(1), (Lines{"DOR", "CHN", "HL", "UE"}));
    EXPECT_EQ(d.statement()[4], "WHERE Upper(\"Descrição\") LIKE '%N%' ");
    EXPECT_EQ(d.statement().back(), "ORDER BY \"Descrição\"");
    pick(*d.bar.ComboBox2, 0);  // "Iniciado"
    d.bar.Word_Search->setFocus();
    typeText(f, "c");
    pressKey(f, ui::vk::Return);  // CARNES D'ORO, CHINA in the chosen order
    EXPECT_EQ(column(1), (Lines{"DOR", "CHN"}));
    EXPECT_EQ(f.activeControl(), d.bar.Word_Search);
    EXPECT_EQ(d.statement(), (Lines{"SELECT * FROM (", kComRowId, ")", "/* Clausula WHERE */",
                                    "WHERE Upper(\"Descrição\") LIKE 'C%' ", "/* Clausula ORDER BY */",
                                    "ORDER BY \"Descrição\""}));
    pressKey(f, ui::vk::Escape);
  });
  EXPECT_TRUE(std::holds_alternative<std::monostate>(dialog_->Open(kComRowId, 2, 3, 3, pgStyle::pgWordSearch, "")));
}

TEST_F(SinglePickTest, ASearchFindingOneRowEndsTheDialogWithIt) {
  whenModalShows([&](ui::Form& f) {
    typeText(f, "hil");
    pressKey(f, ui::vk::Return);
  });
  EXPECT_EQ(text(dialog_->Open(kComRowId, 2, 3, 3, pgStyle::pgWordSearch, "")), "HL");
}

TEST_F(SinglePickTest, SingleStyleHasNoSearchEnterAcceptsF3DoesNothing) {
  whenModalShows([&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal7&>(f);
    EXPECT_FALSE(d.bar.Panel1->visible());
    EXPECT_FALSE(d.bar.B_Localiza->visible());
    EXPECT_EQ(f.activeControl(), d.DBGrid1);
    const Lines before = d.statement();
    pressKey(f, ui::vk::F3);
    EXPECT_EQ(d.statement(), before);
    pressKey(f, ui::vk::Down);
    pressKey(f, ui::vk::Return);
  });
  EXPECT_EQ(text(dialog_->Open(kComRowId, 3, 2, 3, pgStyle::pgSingle, "Destino")), "CARNES D'ORO");
}

// Between calls the box's text and the case mode survive; the statement,
// its search and order, the search column and the operator come afresh
// from each call.
TEST_F(SinglePickTest, OnlyTheBoxAndTheCaseModeSurviveBetweenCalls) {
  whenModalShows([&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal7&>(f);
    click(*d.bar.RadioIdentico);
    pick(*d.bar.ComboBox2, 0);  // "Iniciado"
    d.bar.Word_Search->setFocus();
    typeText(f, "C");
    pressKey(f, ui::vk::Return);  // CARNES D'ORO, CHINA
    clickTitle(*d.DBGrid1, 0);    // ordered by Destino
    pressKey(f, ui::vk::Escape);
  });
  EXPECT_TRUE(std::holds_alternative<std::monostate>(dialog_->Open(kComRowId, 2, 3, 3, pgStyle::pgWordSearch, "")));
  whenModalShows([&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal7&>(f);
    EXPECT_EQ(d.bar.Word_Search->text(), "C");
    EXPECT_TRUE(d.bar.RadioIdentico->checked());
    EXPECT_EQ(d.bar.ComboBox1->text(), "Destino");
    EXPECT_EQ(d.bar.ComboBox2->text(), "Contendo");
    EXPECT_EQ(d.statement(), (Lines{"SELECT * FROM (", kComRowId, ")", "/* Clausula WHERE */",
                                    "/* Clausula ORDER BY */", "ORDER BY \"Descrição\""}));
    EXPECT_EQ(column(1), (Lines{"DOR", "CHN", "ue2", "HL", "UE"}));
    pressKey(f, ui::vk::Escape);
  });
  EXPECT_TRUE(
      std::holds_alternative<std::monostate>(dialog_->Open(kComRowId, 2, 2, 3, pgStyle::pgWordSearch, "Descrição")));
}

// A double click on an empty result accepts it, and the answer is null.
TEST_F(SinglePickTest, ADoubleClickOnAnEmptyResultGivesNull) {
  whenModalShows([&](ui::Form& f) { doubleClickCell(*static_cast<TF_PesquisaGlobal7&>(f).DBGrid1, 0, 0); });
  EXPECT_TRUE(std::holds_alternative<std::monostate>(
      dialog_->Open("select sigla from vorna_pec.destino_abate where 1 = 0", 1, 1, 3, pgStyle::pgSingle, "")));
  EXPECT_EQ(pendingModalActions(), 0u);
  EXPECT_TRUE(screen().messages.empty());
}

TEST_F(SinglePickTest, OkOnAnEmptyResultAndCancelGiveNull) {
  whenModalShows([&](ui::Form& f) { click(*static_cast<TF_PesquisaGlobal7&>(f).bar.B_OK); });
  EXPECT_TRUE(std::holds_alternative<std::monostate>(
      dialog_->Open("select sigla from vorna_pec.destino_abate where 1 = 0", 1, 1, 3, pgStyle::pgSingle, "")));
  whenModalShows([&](ui::Form& f) { closeBox(f); });
  EXPECT_TRUE(std::holds_alternative<std::monostate>(dialog_->Open(kComRowId, 2, 2, 3, pgStyle::pgSingle, "")));
}

TEST_F(SinglePickTest, ErrorsInsideTheDialogAreShownErrorsOfOpenReachTheCaller) {
  EXPECT_THROW(dialog_->Open("select nada from vorna_pec.destino_abate", 1, 1, 3, pgStyle::pgSingle, ""), Error);
  whenModalShows([&](ui::Form& f) { click(*static_cast<TF_PesquisaGlobal7&>(f).bar.B_OK); });
  EXPECT_THROW(dialog_->Open(kComRowId, 9, 2, 3, pgStyle::pgSingle, ""), Error);  // ResultField past the columns

  // A search the server refuses: a number compared with a text that is none.
  whenModalShows([&](ui::Form& f) {
    auto& d = static_cast<TF_PesquisaGlobal7&>(f);
    pick(*d.bar.ComboBox2, 3);  // "="
    click(*d.bar.RadioIdentico);
    d.bar.Word_Search->setFocus();
    typeText(f, "abc");
    pressKey(f, ui::vk::F3);
    ASSERT_EQ(screen().messages.size(), 1u);
    EXPECT_EQ(screen().messages[0].kind, ui::MessageKind::Error);
    EXPECT_NE(screen().messages[0].text.find("ORA-01722"), std::string::npos) << screen().messages[0].text;
    EXPECT_EQ(d.rows().size(), 5u);  // the rows and the statement stay
    EXPECT_EQ(d.statement()[4], "/* Clausula ORDER BY */");
    clickTitle(*d.DBGrid1, 2);  // still usable: ordered by Descrição
    EXPECT_EQ(column(1), (Lines{"DOR", "CHN", "ue2", "HL", "UE"}));
    click(*d.bar.B_OK);
  });
  EXPECT_EQ(text(dialog_->Open("select d.id_destino_abate, d.sigla \"Destino\", d.descricao \"Descrição\" from "
                               "vorna_pec.destino_abate d where d.tipo_destino = 'D'",
                               2, 1, 3, pgStyle::pgWordSearch, "")),
            "DOR");
}

}  // namespace
}  // namespace rs::lookup
