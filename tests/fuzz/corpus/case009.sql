select i.id, tr.sigla from vorna_pcp.dt_item i, vorna_pcp.dt_ordem o,
                         (select d.id, d.sigla from vorna_pec.dt_destino d where d.ativo = 1) tr
                         where o.id(+) = i.id_ordem and o.id_destino = tr.id(+) order by i.id