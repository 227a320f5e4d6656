select i.id from vorna_pec.dt_destino d,
                         vorna_pcp.dt_ordem o, vorna_pcp.dt_item i where d.id(+) = o.id_destino
                         and o.id(+) = i.id_ordem and (((:f = 1) and (nvl(d.sigla,'MI') in ('MI'))) or (:f = 0))
                         order by i.id