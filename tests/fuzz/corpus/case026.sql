select i.id, decode(i.id_ordem, 10, 'dez', 11, 'onze', null, 'sem', 'outro')
                                           from vorna_pcp.dt_item i order by i.id