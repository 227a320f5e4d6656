#include "reports/report_statements.h"

#include <charconv>
#include <cmath>

namespace rs::reports {

namespace {

// Q_Relatorio. The inner select groups the entry lots of the orders in key 1
// (inner join: no order in key 1, no rows) by company and line identity,
// process type, production date, product, conservation, destination, the
// item's slaughter date, traceability code and company, and order; the outer
// select writes the weight per piece with a comma and orders the rows.
constexpr std::string_view kRelatorio[] = {
    "SELECT    /*PRG#8896 */",
    "v.sif,",
    "v.codigo_rastreabilidade,",
    "v.volume,",
    "v.peso,",
    "v.media_volume,",
    "replace(to_char(round(v.media_pecas,2),'fm90.90'),'.',',') media_pecas,",
    "v.data_producao,",
    "v.codigo_produto,",
    "v.descricao_produto,",
    "v.conservacao,",
    "v.destino,",
    "v.tipo_processo,",
    "v.processo,",
    "v.Nome_Usuario ,",
    "v.quantidade,",
    "v.op",
    "FROM (",
    "SELECT 'Serviço de Inspeção Federal - SIF '|| CASE WHEN (NOT (LP.SIF IS NULL)) AND (NOT (LP.LOCAL_PRODUCAO IS NULL)) THEN",
    "LP.SIF||' - '||LP.LOCAL_PRODUCAO",
    "ELSE (EMP.SIF||' - '|| NVL(LP.LOCAL_PRODUCAO,(EMP.CIDADE || '-' || EMP.UF))) END sif,",
    "case when i.rastreabilidade = '' then ''",
    "else VORNA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(I.Codigo_Empresa, I.rastreabilidade) end codigo_rastreabilidade,",
    "round(SUM(L.quantidade), 2) quantidade,",
    "SUM(1) volume,",
    "SUM(L.peso) peso,",
    "(SUM(L.peso) / COUNT(1)) media_volume,",
    // A group whose pieces sum to 0 would make Oracle raise ORA-01476 (divisor
    // is equal to zero) and fail the whole report; NULLIF leaves that group's
    // weight per piece null instead and the report runs.
    "(SUM(L.peso) / NULLIF(SUM(l.quantidade), 0)) media_pecas,",
    "L.data_producao data_producao,",
    "to_number(P.codigo_produto) codigo_produto,",
    "P.descricao descricao_produto,",
    "NVL(T.descricao, '-') conservacao,",
    "NVL(D.descricao, 'MI') destino,",
    "LP.tipo_processo,",
    "decode(LP.tipo_processo,'M', 'Rastreabilidade - Síntese de Miúdo (Produção)'",
    ",'D', 'Rastreabilidade - Síntese de Desossa (Produção)') processo,",
    "USER Nome_Usuario,",
    "tp.id_tabela_pcp op",
    "FROM vorna_pec.destino_abate D,",
    "vorna_ven.ordem_venda O,",
    "vorna_fis.empresa EMP,",
    "vorna_pcp.linha_producao LP,",
    "vorna_ven.tipo_conservacao T,",
    "vorna_ven.produto P,",
    "vorna_pcp.item_tabela_pcp I,",
    "vorna_pcp.tabela_pcp tp,",
    "vorna_pcp.lote_entrada L,",
    "(select numero id_tabela_pcp from vorna.clausula_in where chave = 1) filtroOP",
    "where d.id_destino_abate(+)   = o.id_destino_abate",
    "and o.id_ordem_venda(+)    = i.id_ordem_venda",
    "and emp.codigo_empresa   = lp.codigo_empresa",
    "and lp.id_linha_producao = tp.id_linha_producao",
    "and t.id_tipo_conservacao = p.id_tipo_conservacao",
    "and p.sequencial_produto = i.sequencial_produto",
    "and i.id_item_tabela_pcp = l.id_item_tabela_pcp",
    "and i.id_tabela_pcp      = tp.id_tabela_pcp",
    "and tp.id_tabela_pcp     = l.id_tabela_pcp",
    "and tp.id_tabela_pcp     = filtroOP.id_Tabela_pcp",
    "and LP.id_linha_producao  = DECODE(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)",
    "AND (((:filtrar_data_producao = 1) and",
    "(L.data_producao BETWEEN :data_inicial AND :data_final)) or",
    "(:filtrar_data_producao = 0))",
    "AND (((:filtrar_data_abate = 1) and",
    "(L.Data_Abate BETWEEN :data_abate_inicial AND :data_abate_final)) or",
    "(:filtrar_data_abate = 0))",
    "and (((:filtrar_tipo_peca = 1) and",
    "(exists (select 1",
    "from vorna_pcp.grupo g",
    ",vorna_pcp.familia f",
    "where g.id_familia = f.id_familia",
    "and g.id_grupo = p.id_grupo",
    "and f.referencia_rastreabilidade in (select numero from vorna.clausula_in where chave = 2)))) or",
    "(:filtrar_tipo_peca = 0))",
    "and (((:filtrar_destino = 1) and",
    "(nvl(d.sigla,'MI') in (select caracter from vorna.clausula_in where chave = 3))) or",
    "(:filtrar_destino = 0))",
    "AND L.Id_Item_Lote_Devolucao is null",
    "and l.id_item_recepcao_produto is null",
    "GROUP BY emp.sif,",
    "emp.cidade,",
    "emp.uf,",
    "lp.sif,",
    "lp.local_producao,",
    "LP.tipo_processo,",
    "L.data_producao,",
    "P.codigo_produto,",
    "P.descricao,",
    "NVL(T.descricao, '-'),",
    "NVL(D.descricao, 'MI'),",
    "LP.sif,",
    "I.data_abate,",
    "i.rastreabilidade,",
    "I.codigo_empresa,",
    "P.descricao,",
    "tp.id_tabela_pcp",
    ") V",
    "ORDER BY V.tipo_processo,",
    "V.data_producao,",
    "V.codigo_produto",
};

// Q_RelEntradas. The inner select takes each deboning weighing once
// (DISTINCT with its id) of the orders in key 1 that have at least one entry
// lot passing every report condition (the IN subquery, which also leaves out
// lots of movement kind 'DEV'); the outer select counts and weighs them.
constexpr std::string_view kRelEntradas[] = {
    "SELECT  /*PRG#8896 */",
    "descricao,",
    "ordem,",
    "tipo,",
    "sif,",
    "data_abate,",
    "procedencia,",
    "Classificado_Abate,",
    "Classificacao_Rastreabilidade,",
    "op,",
    "COUNT(1) total,",
    "SUM(peso) peso",
    "FROM (",
    "SELECT DISTINCT 1 ordem,",
    "DA.descricao tipo,",
    "NVL(nvl(TR.SIF,le.codigo_sif), EMP.sif) SIF,",
    "F.referencia_rastreabilidade,",
    "case when ((q.id_quarteio is null) or (f.referencia_rastreabilidade is null)) then p.codigo_produto||' - '|| p.descricao",
    "else DECODE(F.REFERENCIA_RASTREABILIDADE,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO')",
    "end DESCRICAO,",
    "R.sequencia_abate,",
    "nvl(R.data_abate,le.data_abate) data_abate,",
    "pr.descricao procedencia,",
    "NVL(PD.peso,0) peso,",
    "NVL(TR.Classificado_Abate,DA.Classificado_Abate) Classificado_Abate,",
    "NVL(TR.Classificacao_Rastreabilidade,DA.Classificacao_Rastreabilidade) Classificacao_Rastreabilidade,",
    "pd.id_pesagem_desossa,",
    "TP.id_tabela_pcp op",
    "FROM vorna_pec.pesagem_desossa PD,",
    "vorna_pcp.quarteio Q,",
    "vorna_pcp.ordem_producao OP,",
    "vorna_pcp.procedencia pr,",
    "vorna_pcp.tabela_pcp TP,",
    "vorna_pec.registro_abate R,",
    "vorna_ven.produto P,",
    "vorna_mat.material M,",
    "vorna_pcp.familia F,",
    "vorna_pcp.linha_producao LP,",
    "vorna_fis.empresa EMP,",
    "vorna_pec.lote_abate LA,",
    "vorna_pec.destino_abate DA,",
    "vorna_pcp.lote_entrada le,",
    "(select numero id_tabela_pcp from vorna.clausula_in where chave = 1) filtrarOP,",
    "(SELECT DISTINCT",
    "RR.SIF,",
    "LE.ID_LOTE_ENTRADA,",
    "E.CIDADE,",
    "E.UF,",
    "DA.DESCRICAO,",
    "DA.CLASSIFICADO_ABATE,",
    "DA.Classificacao_Rastreabilidade,",
    "LE.DATA_ABATE",
    "FROM VORNA_PEC.DESTINO_ABATE DA",
    ",VORNA_PCP.RECEPCAO_ITEM_RASTREADO RR",
    ",VORNA_VEN.RECEPCAO_PRODUTO RP",
    ",VORNA_VEN.ITEM_RECEPCAO_PRODUTO IP",
    ",VORNA_PCP.LOTE_ENTRADA LE",
    ",VORNA_FIS.EMPRESA E",
    "WHERE DA.ID_DESTINO_ABATE           = RP.ID_DESTINO_ABATE",
    "AND RR.ID_RECEPCAO_PRODUTO        = RP.ID_RECEPCAO_PRODUTO",
    "AND RR.ID_RECEPCAO_ITEM_RASTREADO = IP.ID_RECEPCAO_ITEM_RASTREADO",
    "AND IP.ID_ITEM_RECEPCAO_PRODUTO   = LE.ID_ITEM_RECEPCAO_PRODUTO",
    "AND E.SIF(+)                      = RR.SIF",
    ") TR",
    "WHERE PD.id_registro_abate            = R.id_registro_abate(+)",
    "AND PD.id_lote_entrada              = Q.id_lote_entrada(+)",
    "and le.id_lote_entrada              = pd.id_lote_entrada",
    "AND PD.sequencial_produto           = P.sequencial_produto",
    "AND P.codigo_material               = M.codigo_material",
    "AND op.id_procedencia               = pr.id_procedencia",
    "AND R.ID_LOTE_ABATE                 = LA.ID_LOTE_ABATE(+)",
    "AND R.PROCEDENCIA_FINAL             = DA.id_destino_abate(+)",
    "AND PD.id_ordem_producao            = OP.id_ordem_producao",
    "AND OP.id_tabela_pcp                = TP.id_tabela_pcp",
    "AND TP.id_linha_producao            = LP.id_linha_producao",
    "AND LP.codigo_empresa               = EMP.codigo_empresa",
    "and tp.id_tabela_pcp                = filtrarOp.id_tabela_pcp",
    "and tp.id_familia                   = f.id_familia(+)",
    "AND LP.id_linha_producao            = DECODE(:id_linha_Producao, 0, LP.id_linha_producao, :id_linha_producao)",
    "AND Q.ID_LOTE_ENTRADA               = TR.ID_LOTE_ENTRADA(+)",
    "and (op.id_tabela_pcp) IN (",
    "select l.id_tabela_pcp",
    "FROM vorna_fis.empresa EMP,",
    "vorna_pcp.linha_producao LP,",
    "vorna_pcp.lote_entrada L,",
    "vorna_ven.produto P,",
    "vorna_ven.tipo_conservacao T,",
    "vorna_pcp.item_tabela_pcp I,",
    "vorna_ven.ordem_venda O,",
    "vorna_pec.destino_abate D,",
    "vorna_pcp.grupo gr,",
    "(select numero id_tabela_pcp from vorna.clausula_in where chave = 1) filtrarOP",
    "WHERE EMP.codigo_empresa    = LP.codigo_empresa",
    "AND LP.id_linha_producao  = L.id_linha_producao",
    "AND L.sequencial_produto  = P.sequencial_produto",
    "AND P.id_tipo_conservacao = T.id_tipo_conservacao(+)",
    "AND L.id_item_tabela_pcp  = I.id_item_tabela_pcp",
    "AND I.id_ordem_venda      = O.id_ordem_venda(+)",
    "AND O.id_destino_abate    = D.id_destino_abate(+)",
    "and l.id_tabela_pcp       = filtrarOP.id_tabela_pcp",
    "and p.id_grupo            = gr.id_grupo(+)",
    "and l.id_tabela_pcp       = filtrarOP.id_tabela_pcp",
    "and LP.id_linha_producao  = DECODE(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)",
    "AND (((:filtrar_data_producao = 1) and",
    "(L.data_producao BETWEEN :data_inicial AND :data_final)) or",
    "(:filtrar_data_producao = 0))",
    "AND (((:filtrar_data_abate = 1) and",
    "(L.Data_Abate BETWEEN :data_abate_inicial AND :data_abate_final)) or",
    "(:filtrar_data_abate = 0))",
    "and (((:filtrar_tipo_peca = 1) and",
    "(exists (select 1",
    "from vorna_pcp.grupo g",
    ",vorna_pcp.familia f",
    "where g.id_familia = f.id_familia",
    "and g.id_grupo = p.id_grupo",
    "and f.referencia_rastreabilidade in (select numero from vorna.clausula_in where chave = 2)))) or",
    "(:filtrar_tipo_peca = 0))",
    "and (((:filtrar_destino = 1) and",
    "(nvl(d.sigla,'MI') in (select caracter from vorna.clausula_in where chave = 3))) or",
    "(:filtrar_destino = 0))",
    "AND L.especie_movimento <> 'DEV'",
    "AND L.Id_Item_Lote_Devolucao is null",
    "and l.id_item_recepcao_produto is null",
    "group by l.id_tabela_pcp",
    ")",
    ")",
    "GROUP BY descricao,",
    "ordem,",
    "tipo,",
    "sif,",
    "data_abate,",
    "procedencia,",
    "Classificado_Abate,",
    "Classificacao_Rastreabilidade,",
    "OP",
    "ORDER BY descricao,",
    "Classificacao_Rastreabilidade,",
    "tipo,",
    "OP,",
    "data_abate desc,",
    "ordem,",
    "sif,",
    "procedencia",
};

// Q_LinhaProducao: "<Todas>" (key 0) and the active lines of the companies
// the session may see.
constexpr std::string_view kLinhaProducao[] = {
    "select /*PRG #7867*/ *",
    "from(",
    "select l.id_linha_producao,",
    "(l.id_linha_producao||' - '||l.descricao) descricao",
    "from vorna_pcp.linha_producao l",
    "where l.ativa = 1",
    "and l.codigo_empresa IN (SELECT codigo_empresa FROM vorna.empresas_permitidas)",
    "union all",
    "select 0 id_linha_producao,",
    "'<Todas>' descricao",
    "from dual",
    ")order by id_linha_producao",
};


// The automatic production-order list: its fixed lines and its optional ones.
constexpr std::string_view kLotesSelect = " select distinct l.id_tabela_pcp  ";
constexpr std::string_view kLotesFrom = "   from vorna_pcp.lote_entrada l  ";
constexpr std::string_view kLotesWhere = " where 1 =1 ";
constexpr std::string_view kLotesLinha = "  and l.id_linha_producao = ";
constexpr std::string_view kLotesDataProducao =
    "    and l.data_producao between :data_producao_inicial and :data_producao_final ";
constexpr std::string_view kLotesDataAbate = "    and l.data_abate between :data_abate_inicial and :data_abate_final  ";
constexpr std::string_view kLotesComOrdem = "    and l.id_tabela_pcp is not null  ";

// The pickers' statements, in the pieces they are joined from. The column
// aliases are quoted identifiers: they become the lookup grid's captions.
constexpr std::string_view kOrdemPickerSelect =
    "select /*PRG #7867*/ 0 SEL , t.Id_Tabela_Pcp \"Ordem de Produção\", t.descricao \"Descrição\""
    " FROM vorna_pcp.tabela_pcp t, vorna_pcp.familia f  WHERE t.id_familia = f.id_familia and t.origem = 'P' and "
    "t.Data_Programacao between ";
constexpr std::string_view kOrdemPickerAnd = " and ";
constexpr std::string_view kOrdemPickerLinha = "   and t.id_linha_producao = ";
constexpr std::string_view kOrdemPickerNotInKey1 =
    "   and t.Id_Tabela_Pcp not in (select numero from vorna.clausula_in where chave = 1)";

constexpr std::string_view kDestinoPicker =
    "select 0 SEL       ,d.sigla \"Destino\"       ,d.descricao \"Descrição\"       ,ativo   from "
    "vorna_pec.destino_abate d  where d.tipo_destino = 'D'    and not exists (select 1 from vorna.clausula_in c "
    "where c.chave = 3 and c.caracter = d.sigla)  order by sigla ";

}  // namespace

const StatementText Q_RelatorioSql{kRelatorio};
const StatementText Q_RelEntradasSql{kRelEntradas};
const StatementText Q_LinhaProducaoSql{kLinhaProducao};

std::vector<std::string> toLines(StatementText text) { return {text.begin(), text.end()}; }

void bindReportParameters(db::Query& q, const ReportParameters& p) {
  q.setDate("DATA_INICIAL", p.dataInicial.dateOnly());
  q.setDate("DATA_FINAL", p.dataFinal.dateOnly());
  q.setFloat("ID_LINHA_PRODUCAO", p.idLinhaProducao);
  q.setInteger("filtrar_data_producao", p.filtrarDataProducao);
  q.setDate("data_abate_inicial", p.dataAbateInicial.dateOnly());
  q.setDate("data_abate_final", p.dataAbateFinal.dateOnly());
  q.setInteger("filtrar_tipo_peca", p.filtrarTipoPeca);
  q.setInteger("filtrar_destino", p.filtrarDestino);
  q.setInteger("filtrar_data_abate", p.filtrarDataAbate);
}

std::vector<std::string> ordensProducaoLotesSql(double idLinhaProducao, bool filtrarDataProducao,
                                                bool filtrarDataAbate) {
  std::vector<std::string> lines{std::string(kLotesSelect), std::string(kLotesFrom), std::string(kLotesWhere)};
  if (idLinhaProducao != 0) lines.push_back(std::string(kLotesLinha) + quotedStr(shortestNumber(idLinhaProducao)));
  if (filtrarDataProducao) lines.emplace_back(kLotesDataProducao);
  if (filtrarDataAbate) lines.emplace_back(kLotesDataAbate);
  lines.emplace_back(kLotesComOrdem);
  return lines;
}

std::string ordemProducaoPickerSql(std::string_view dataInicioText, std::string_view dataFimText,
                                   double idLinhaProducao) {
  std::string sql(kOrdemPickerSelect);
  sql += quotedStr(dataInicioText);
  sql += kOrdemPickerAnd;
  sql += quotedStr(dataFimText);
  if (idLinhaProducao != 0) {
    sql += kOrdemPickerLinha;
    sql += quotedStr(shortestNumber(idLinhaProducao));
    sql += ' ';
  }
  sql += kOrdemPickerNotInKey1;
  return sql;
}

std::string destinoPickerSql() { return std::string(kDestinoPicker); }

std::string quotedStr(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

std::string shortestNumber(double value) {
  char buf[64];
  // Whole ids are written without a decimal part; other values in the
  // shortest form that reads back as the same number.
  if (std::trunc(value) == value && std::fabs(value) < 1e15) {
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    return std::string(buf, r.ptr);
  }
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

}  // namespace rs::reports
