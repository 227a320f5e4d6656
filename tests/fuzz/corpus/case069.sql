select nvl(o.id_destino, 0), count(*) from vorna_pcp.dt_ordem o
                              group by nvl(o.id_destino, 0) having count(*) >= 1 order by 1