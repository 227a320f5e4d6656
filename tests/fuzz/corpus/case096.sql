select o.id from vorna_pcp.dt_ordem o
                 where exists (select 1 from vorna_pcp.dt_item i where i.id_ordem = o.id and i.peso > 3)
                 and o.id not in (select id_ordem from vorna_pcp.dt_item where id_ordem is not null and id > 1)