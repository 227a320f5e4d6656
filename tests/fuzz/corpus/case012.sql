select 1 from vorna_pcp.dt_ordem o, vorna_pec.dt_destino d
