select 1 from vorna_pcp.dt_item i join vorna_pcp.dt_ordem o on o.id = i.id_ordem,
                         vorna_pec.dt_destino d where d.id(+) = o.id_destino