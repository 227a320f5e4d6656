select i.id, case i.id_ordem when 10 then 'dez' when null then 'nulo' else 'outro' end
                               from vorna_pcp.dt_item i where i.id in (1, 3) order by i.id