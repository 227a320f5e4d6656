select i.id, o.cliente, d.sigla
                         from vorna_pcp.dt_item i, vorna_pcp.dt_ordem o, vorna_pec.dt_destino d
                         where i.id_ordem = o.id(+) and o.id_destino = d.id(+) order by i.id