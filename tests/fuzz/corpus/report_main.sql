SELECT    /*PRG#8896 */
v.sif,
v.codigo_rastreabilidade,
v.volume,
v.peso,
v.media_volume,
replace(to_char(round(v.media_pecas,2),'fm90.90'),'.',',') media_pecas,
v.data_producao,
v.codigo_produto,
v.descricao_produto,
v.conservacao,
v.destino,
v.tipo_processo,
v.processo,
v.Nome_Usuario ,
v.quantidade,
v.op
FROM (
SELECT 'Serviço de Inspeção Federal - SIF '|| CASE WHEN (NOT (LP.SIF IS NULL)) AND (NOT (LP.LOCAL_PRODUCAO IS NULL)) THEN
LP.SIF||' - '||LP.LOCAL_PRODUCAO
ELSE (EMP.SIF||' - '|| NVL(LP.LOCAL_PRODUCAO,(EMP.CIDADE || '-' || EMP.UF))) END sif,
case when i.rastreabilidade = '' then ''
else VORNA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE(I.Codigo_Empresa, I.rastreabilidade) end 
codigo_rastreabilidade,
round(SUM(L.quantidade), 2) quantidade,
SUM(1) volume,
SUM(L.peso) peso,
(SUM(L.peso) / COUNT(1)) media_volume,
(SUM(L.peso) / SUM(l.quantidade)) media_pecas,
L.data_producao data_producao,
to_number(P.codigo_produto) codigo_produto,
P.descricao descricao_produto,
NVL(T.descricao, '-') conservacao,
NVL(D.descricao, 'MI') destino,
LP.tipo_processo,
decode(LP.tipo_processo,'M', 'Rastreabilidade - Síntese de Miúdo (Produção)'
,'D', 'Rastreabilidade - Síntese de Desossa (Produção)') processo,
USER Nome_Usuario,
tp.id_tabela_pcp op
FROM vorna_pec.destino_abate D,
vorna_ven.ordem_venda O,
vorna_fis.empresa EMP,
vorna_pcp.linha_producao LP,
vorna_ven.tipo_conservacao T,
vorna_ven.produto P,
vorna_pcp.item_tabela_pcp I,
vorna_pcp.tabela_pcp tp,
vorna_pcp.lote_entrada L,
(select numero id_tabela_pcp from vorna.clausula_in where chave = 1) filtroOP
where d.id_destino_abate(+)   = o.id_destino_abate
and o.id_ordem_venda(+)    = i.id_ordem_venda
and emp.codigo_empresa   = lp.codigo_empresa
and lp.id_linha_producao = tp.id_linha_producao
and t.id_tipo_conservacao = p.id_tipo_conservacao
and p.sequencial_produto = i.sequencial_produto
and i.id_item_tabela_pcp = l.id_item_tabela_pcp
and i.id_tabela_pcp      = tp.id_tabela_pcp
and tp.id_tabela_pcp     = l.id_tabela_pcp
and tp.id_tabela_pcp     = filtroOP.id_Tabela_pcp
and LP.id_linha_producao  = DECODE(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)
AND (((:filtrar_data_producao = 1) and
(L.data_producao BETWEEN :data_inicial AND :data_final)) or
(:filtrar_data_producao = 0))
AND (((:filtrar_data_abate = 1) and
(L.Data_Abate BETWEEN :data_abate_inicial AND :data_abate_final)) or
(:filtrar_data_abate = 0))
and (((:filtrar_tipo_peca = 1) and
(exists (select 1
from vorna_pcp.grupo g
,vorna_pcp.familia f
where g.id_familia = f.id_familia
and g.id_grupo = p.id_grupo
and f.referencia_rastreabilidade in (select numero from vorna.clausula_in where chave = 2)))) or
(:filtrar_tipo_peca = 0))
and (((:filtrar_destino = 1) and
(nvl(d.sigla,'MI') in (select caracter from vorna.clausula_in where chave = 3))) or
(:filtrar_destino = 0))
AND L.Id_Item_Lote_Devolucao is null
and l.id_item_recepcao_produto is null
GROUP BY emp.sif,
emp.cidade,
emp.uf,
lp.sif,
lp.local_producao,
LP.tipo_processo,
L.data_producao,
P.codigo_produto,
P.descricao,
NVL(T.descricao, '-'),
NVL(D.descricao, 'MI'),
LP.sif,
I.data_abate,
i.rastreabilidade,
I.codigo_empresa,
P.descricao,
tp.id_tabela_pcp
) V
ORDER BY V.tipo_processo,
V.data_producao,
V.codigo_produto