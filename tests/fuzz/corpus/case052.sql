select count(case when descricao like 'pic%' then 1 end),
                               count(case when descricao like 'Pic%' then 1 end),
                               count(case when upper(descricao) like '%ALCA%' then 1 end),
                               count(case when descricao like '%' then 1 end)
                        from vorna_pcp.dt_item