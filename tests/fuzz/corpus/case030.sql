select count(*) from vorna_pcp.dt_item i
                 where i.id_ordem = decode(:ordem, 0, i.id_ordem, :ordem)