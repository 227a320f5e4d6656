select i.id, nullif(i.qtd, 0), coalesce(i.descricao, i.codigo, 'nada')
                                      from vorna_pcp.dt_item i where i.id in (2, 4) order by i.id