select o.id, d.sigla from vorna_pcp.dt_ordem o,
                         vorna_pec.dt_destino d where d.id(+) = o.id_destino and d.tipo_destino(+) = 'D'
                         and d.ativo(+) = 1 order by o.id