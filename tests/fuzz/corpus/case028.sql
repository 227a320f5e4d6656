select i.id, decode(i.id_ordem + 0, null, 'sem', 10, 'dez', 'outro')
                                          from vorna_pcp.dt_item i order by i.id