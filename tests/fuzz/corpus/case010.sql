select t.id, t.razao_social from (select o.id, e.razao_social
                         from vorna_pcp.dt_ordem o, vorna_fis.empresa e where e.codigo_empresa(+) = o.id - 9) t
                         order by t.id