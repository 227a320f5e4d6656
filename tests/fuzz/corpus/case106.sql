select 1 from dual
connect by level < 3