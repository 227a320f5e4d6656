select to_char(data, 'DD/MM/YYYY HH24:MI:SS'), to_char(data, 'fmDD Month YYYY')
                                       from vorna_pcp.dt_item where data > to_date('02/12/2026 10:29', 'DD/MM/YYYY HH24:MI')
                                       order by id