select v.id, v.cliente from (select i.id, o.cliente
                         from vorna_pcp.dt_item i, vorna_pcp.dt_ordem o where o.id(+) = i.id_ordem) v
                         order by v.id