select i.id, i.descricao "Descrição", i.qtd * 2, nvl(i.descricao, 'x') d, count(*)
                         from vorna_pcp.dt_item i where i.id = 1 group by i.id, i.descricao, i.qtd