#include "reports/report_document.h"

#include "reports/report_formats.h"

namespace rs::reports {

using namespace rs::reporting;

namespace {

constexpr double kFullRule = 185.209;

TextFont font(double size, FontStyle style = FontStyle::Regular) { return TextFont{style, size}; }

Label label(std::string name, std::string text, Box box, TextFont f, Align align = Align::Left,
            bool autoSize = false) {
  Label l;
  l.name = std::move(name);
  l.text = std::move(text);
  l.box = box;
  l.font = f;
  l.align = align;
  l.autoSize = autoSize;
  return l;
}

DbText dbText(std::string name, std::string field, Box box, TextFont f, Align align = Align::Left,
              std::string format = {}, bool autoSize = false) {
  DbText t;
  t.name = std::move(name);
  t.field = std::move(field);
  t.box = box;
  t.font = f;
  t.align = align;
  t.displayFormat = std::move(format);
  t.autoSize = autoSize;
  return t;
}

Sum sum(std::string name, std::string field, Box box, TextFont f, std::string format, std::string resetGroup) {
  Sum s;
  s.name = std::move(name);
  s.field = std::move(field);
  s.box = box;
  s.font = f;
  s.align = Align::Right;
  s.displayFormat = std::move(format);
  s.resetGroup = std::move(resetGroup);
  return s;
}

Line rule(std::string name, double left, double top, double width) {
  Line l;
  l.name = std::move(name);
  l.box = Box{left, top, width, 0};
  return l;
}

Shape shape(std::string name, Box box, uint32_t rgb) {
  Shape s;
  s.name = std::move(name);
  s.box = box;
  s.fill = Rgb::hex(rgb);
  return s;
}

void addPageHeader(Band& b) {
  b.height = 39.952;
  Image logo;
  logo.name = "ppImage1";
  logo.box = Box{2.117, 2.117, 47.89, 16.14};
  b.add(std::move(logo));
  b.add(dbText("ppDBText6", "PROCESSO", Box{53.446, 3.44, 131.234, 0}, font(14, FontStyle::Bold)));
  b.add(label("ppLabel20", "Linha de Produção:", Box{2.117, 19.315, 0, 0}, font(9), Align::Left, true));
  b.add(label("ppLabel24", "Data Produção:", Box{2.116, 23.283, 0, 0}, font(9), Align::Left, true));
  b.add(label("ppLabel16", "Ordem Produção:", Box{2.116, 27.252, 0, 0}, font(9), Align::Left, true));
  b.add(label("pplbldestino", "Destino: ", Box{2.381, 31.221, 0, 0}, font(9), Align::Left, true));
  b.add(label("pplblTipoPeca", "Tipo Peça: ", Box{2.381, 35.19, 0, 0}, font(9), Align::Left, true));
  b.add(shape("ppShape31", Box{174.361, 32.808, 10.583, 6.35}, 0xEEEEEE));
  b.add(label("ppLabel25", "R20", Box{175.684, 33.602, 7.112, 0}, font(11, FontStyle::Bold), Align::Right));
  b.add(rule("ppLine12", 0, 39.688, kFullRule));
}

void addPageFooter(Band& b) {
  b.height = 23.813;
  const TextFont f9 = font(9);
  b.add(rule("ppLine2", 0, 13.229, 56.886));
  b.add(label("ppLabel31", "Inspetor da Rastreabilidade", Box{10.054, 13.229, 36.777, 0}, font(8, FontStyle::Italic),
              Align::Center));
  b.add(rule("ppLine3", 125.413, 13.229, 56.886));
  b.add(label("ppLabel33", "Supervisor da Rastreabilidade", Box{134.144, 13.229, 39.158, 0},
              font(8, FontStyle::Italic), Align::Center));
  b.add(rule("ppLine6", 0, 19.315, kFullRule));
  b.add(label("ppLabel21", "Vorna - Sistemas Corporativos", Box{0, 19.844, 0, 0}, f9, Align::Left, true));
  b.add(label("ppNomeUsuario", "Usuario:", Box{46.831, 19.844, 13.494, 0}, f9, Align::Right));
  b.add(dbText("ppDBText10", "NOME_USUARIO", Box{60.854, 19.844, 0, 0}, f9, Align::Left, {}, true));
  b.add(label("ppLabel22", "Emissão:", Box{131.234, 19.844, 0, 0}, f9, Align::Left, true));
  SystemVariable data;
  data.name = "ppSystemVariable1";
  data.value = SystemValue::CurrentDate;
  data.box = Box{144.992, 19.844, 14.288, 0};
  data.font = f9;
  b.add(std::move(data));
  b.add(label("ppLabel23", "Pag.:", Box{170.392, 19.844, 0, 0}, f9, Align::Left, true));
  SystemVariable pagina;
  pagina.name = "ppSystemVariable2";
  pagina.value = SystemValue::PageNumber;
  pagina.box = Box{179.123, 19.844, 1.852, 0};
  pagina.font = f9;
  pagina.align = Align::Right;
  b.add(std::move(pagina));
}

// The entries list: per description its rows and totals, then the totals of
// the whole list.
std::shared_ptr<Section> buildEntradas(const db::RowSet& cds_RelEntradas) {
  auto s = std::make_shared<Section>();
  s->data = &cds_RelEntradas;
  const TextFont titulo = font(8, FontStyle::BoldItalic);
  s->title.height = 7.938;
  s->title.add(shape("ppShape1", Box{0, 0, 184.6, 7.938}, 0xEFEFEF));
  s->title.add(label("ppLabel1", "Entradas", Box{0.265, 3.439, 0, 0}, titulo, Align::Left, true));
  s->title.add(label("ppLabel2", "Peças", Box{63.5, 3.439, 17.198, 0}, titulo, Align::Right));
  s->title.add(label("ppLabel3", "Peso", Box{82.286, 3.439, 17.198, 0}, titulo, Align::Right));
  s->title.add(label("ppLabel4", "Data Abate", Box{100.542, 3.439, 0, 0}, titulo, Align::Left, true));
  s->title.add(label("ppLabel5", "O.P.", Box{119.856, 3.439, 0, 0}, titulo, Align::Left, true));
  s->title.add(label("ppLabel6", "Procedência", Box{140.229, 3.439, 0, 0}, titulo, Align::Left, true));
  s->title.add(label("ppLabel7", "SIF", Box{175.948, 3.439, 0, 0}, titulo, Align::Left, true));

  Group& g3 = s->addGroup("ppGroup3", "DESCRICAO");
  g3.keepTogether = true;
  g3.header.height = 3.704;
  g3.header.add(dbText("ppDBText1", "DESCRICAO", Box{0.265, 0, 0, 0}, titulo, Align::Left, {}, true));
  g3.footer.height = 6.35;
  g3.footer.add(rule("ppLine1", 0, 0.263, 184.68));
  const TextFont total = font(7, FontStyle::Bold);
  g3.footer.add(sum("ppDBCalc1", "TOTAL", Box{63.5, 1.323, 17.198, 0}, total, kFormatInteiro, "ppGroup3"));
  g3.footer.add(sum("ppDBCalc2", "PESO", Box{82.286, 1.323, 17.198, 0}, total, kFormatPeso, "ppGroup3"));

  const TextFont f8 = font(8);
  s->detail.height = 4.233;
  s->detail.add(dbText("ppDBText2", "TIPO", Box{0, 0, 63.236, 0}, f8));
  s->detail.add(dbText("ppDBText3", "TOTAL", Box{63.5, 0, 17.198, 0}, f8, Align::Right, kFormatInteiro));
  s->detail.add(dbText("ppDBText5", "PESO", Box{82.286, 0, 17.198, 0}, f8, Align::Right, kFormatPeso));
  s->detail.add(dbText("ppDBText7", "DATA_ABATE", Box{100.542, 0, 16.669, 0}, f8));
  s->detail.add(dbText("ppDBText8", "OP", Box{119.592, 0, 16.669, 0}, f8));
  s->detail.add(dbText("ppDBText9", "PROCEDENCIA", Box{140.229, 0, 34.66, 0}, f8));
  s->detail.add(dbText("ppDBText11", "SIF", Box{175.948, 0, 8.202, 0}, f8));

  s->summary.height = 5.027;
  s->summary.add(rule("ppLine4", 0, 0, 184.68));
  s->summary.add(sum("ppDBCalc3", "TOTAL", Box{63.5, 1.323, 17.198, 0}, total, kFormatInteiro, {}));
  s->summary.add(sum("ppDBCalc4", "PESO", Box{82.286, 1.323, 17.198, 0}, total, kFormatPeso, {}));
  return s;
}

struct Coluna {
  double left, width;
};
constexpr Coluna kProduto{0, 9.26}, kDescricao{11.113, 46.038}, kRastreabilidade{59.002, 26.459},
    kPecas{86.519, 7.144}, kVolume{94.986, 13.758}, kPeso{109.802, 14.552}, kOp{125.677, 14.023},
    kConservacao{141.023, 19.844}, kDestino{166.423, 17.463};

Box at(Coluna c, double top) { return Box{c.left, top, c.width, 0}; }

void addDateHeader(Band& b) {
  b.height = 17.463;
  const TextFont data = font(8, FontStyle::BoldItalic);
  b.add(label("ppLabel45", "Desossa/Embalagem:", Box{1.058, 4.498, 33.602, 0}, data, Align::Right));
  b.add(dbText("ppDBText4", "DATA_PRODUCAO", Box{36.777, 4.498, 32.279, 0}, data, Align::Left, kFormatDataProducao));
  b.add(shape("ppShape12", Box{0, 9.525, kFullRule, 7.938}, 0xEFEFEF));
  const TextFont t = font(7, FontStyle::BoldItalic);
  constexpr double top = 12.964;
  constexpr double firstLine = 9.79;
  b.add(label("ppLabel8", "Produto", at(kProduto, top), t));
  b.add(label("ppLabel9", "Descrição", at(kDescricao, top), t));
  b.add(label("ppLabel10", "Código de", at(kRastreabilidade, firstLine), t, Align::Center));
  b.add(label("ppLabel11", "Rastreabilidade", at(kRastreabilidade, top), t, Align::Center));
  b.add(label("ppLabel12", "Peças", at(kPecas, top), t));
  b.add(label("ppLabel13", "Volume (cx)", at(kVolume, top), t));
  b.add(label("ppLabel14", "Peso", at(kPeso, top), t, Align::Right));
  b.add(label("ppLabel15", "O.P.", at(kOp, top), t, Align::Right));
  b.add(label("ppLabel17", "Conservação", at(kConservacao, top), t));
  b.add(label("ppLabel18", "Destino", at(kDestino, top), t));
}

void addDetail(Band& b) {
  b.height = 3.175;
  const TextFont f7 = font(7);
  b.add(dbText("ppDBText12", "CODIGO_PRODUTO", at(kProduto, 0), f7, Align::Right));
  b.add(dbText("ppDBText21", "DESCRICAO_PRODUTO", at(kDescricao, 0), f7));
  b.add(dbText("ppDBText14", "CODIGO_RASTREABILIDADE", at(kRastreabilidade, 0), font(6), Align::Center,
               kFormatRastreabilidade));
  b.add(dbText("ppDBText15", "QUANTIDADE", at(kPecas, 0), f7, Align::Right, kFormatInteiro));
  b.add(dbText("ppDBText16", "VOLUME", at(kVolume, 0), f7, Align::Right, kFormatInteiro));
  b.add(dbText("ppDBText17", "PESO", at(kPeso, 0), f7, Align::Right, kFormatPeso));
  b.add(dbText("ppDBText18", "OP", at(kOp, 0), f7, Align::Right));
  b.add(dbText("ppDBText19", "CONSERVACAO", at(kConservacao, 0), f7));
  b.add(dbText("ppDBText20", "DESTINO", at(kDestino, 0), f7));
}

void addTotals(Band& b, double top, Coluna pecas, Coluna volume, Coluna peso, const std::string& resetGroup,
               const std::string& prefix) {
  const TextFont f = font(6, FontStyle::Bold);
  b.add(sum(prefix + "Pecas", "QUANTIDADE", at(pecas, top), f, kFormatInteiro, resetGroup));
  b.add(sum(prefix + "Volume", "VOLUME", at(volume, top), f, kFormatInteiro, resetGroup));
  b.add(sum(prefix + "Peso", "PESO", at(peso, top), f, kFormatPeso, resetGroup));
}

}  // namespace

void ppRelatorioBeforePrint(Report& report, const ReportState& state, LogoCache& logo) {
  if (Image* img = findElement<Image>(report, "ppImage1")) {
    if (!logo.carregado) {
      logo.carregado = true;
      try {
        if (logo.GetLogotipo) {
          if (std::optional<Bitmap> b = logo.GetLogotipo()) logo.logotipo = std::make_shared<const Bitmap>(std::move(*b));
        }
      } catch (...) {
        // A logo that cannot be read leaves the box empty.
      }
    }
    img->bitmap = logo.logotipo;
  }
  const HeaderLines h = buildHeaderLines(state);
  const auto set = [&](const char* name, const std::string& text) {
    if (Label* l = findElement<Label>(report, name)) l->text = text;
  };
  set("ppLabel20", h.linhaProducao);
  set("ppLabel24", h.datas);
  set("ppLabel16", h.ordemProducao);
  set("pplbldestino", h.destino);
  set("pplblTipoPeca", h.tipoPeca);
}

std::unique_ptr<Report> buildRelatorioDocument(const ReportState& state, const db::RowSet& cds_Relatorio,
                                               const db::RowSet& cds_RelEntradas, LogoCache& logo) {
  auto r = std::make_unique<Report>();
  r->name = "Report";
  addPageHeader(r->pageHeader);
  addPageFooter(r->pageFooter);
  r->main.data = &cds_Relatorio;

  Group& g1 = r->main.addGroup("ppGroup1", "PROCESSO");
  g1.newPage = true;
  g1.header.height = 8.996;
  g1.header.add(dbText("ppDBText13", "SIF", Box{0, 0.794, 183.357, 0}, font(8, FontStyle::Italic)));
  SubReport sub;
  sub.name = "ppSubReport1";
  sub.box = Box{0, 5.027, 184.6, 0};
  sub.section = buildEntradas(cds_RelEntradas);
  g1.header.add(std::move(sub));

  Group& g2 = r->main.addGroup("ppGroup2", "DATA_PRODUCAO");
  g2.newPage = true;
  g2.reprintHeader = true;
  addDateHeader(g2.header);
  g2.footer.height = 5.821;
  g2.footer.add(rule("ppLine5", 0, 0, kFullRule));
  addTotals(g2.footer, 1.323, kPecas, kVolume, kPeso, "ppGroup2", "ppDBCalcData");

  addDetail(r->main.detail);

  r->main.summary.height = 13.229;
  r->main.summary.add(rule("ppLine7", 0, 0.529, kFullRule));
  addTotals(r->main.summary, 1.588, Coluna{86.563, 7.144}, Coluna{95.03, 13.758}, Coluna{110.111, 14.552}, {},
            "ppDBCalcTotal");

  r->beforeLayout = [&state, &logo](Report& rep) { ppRelatorioBeforePrint(rep, state, logo); };
  return r;
}

reporting::PdfOptions relatorioPdfOptions(TDateTime creationDate) {
  reporting::PdfOptions options;
  options.title = "Rastreabilidade Sintese da Desossa";
  options.creator = "rastreabilidade";
  options.creationDate = creationDate;
  return options;
}

}  // namespace rs::reports
