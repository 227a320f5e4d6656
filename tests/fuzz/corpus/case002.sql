select i.id, d.sigla
                         from vorna_pec.dt_destino d, vorna_pcp.dt_ordem o, vorna_pcp.dt_item i
                         where d.id(+) = o.id_destino and o.id(+) = i.id_ordem and i.peso > 3 order by i.id