select count(case when not 1 = 2 and 1 = 1 then 1 end),
                                     count(case when 1 = 1 or 1 = 2 and 1 = 2 then 1 end),
                                     count(case when (1 = 1 or 1 = 2) and 1 = 2 then 1 end),
                                     count(case when 1 between 0 and 2 and not 3 between 0 and 2 then 1 end)
                              from dual