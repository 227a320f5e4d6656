select i.id, o.cliente, x.sigla from vorna_pcp.dt_item i,
                         vorna_pec.dt_destino x, vorna_pcp.dt_ordem o
                         where i.id_ordem = o.id(+) and x.id(+) = i.id + 99 order by i.id