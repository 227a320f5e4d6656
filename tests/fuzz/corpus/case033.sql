select i.id, case when i.codigo = '' then 'vazio' else 'cheio' end
                                       from vorna_pcp.dt_item i order by i.id