select count(*), count(peso), count(distinct id_ordem), min(descricao), max(peso)
                              from vorna_pcp.dt_item