#pragma once
// Oracle's limits on text values (VARCHAR2 with MAX_STRING_SIZE = STANDARD,
// as the ERP's servers run): 4,000 bytes in SQL, 32,767 in PL/SQL. The
// embedded server holds every text a statement makes to them, so that no
// statement can build a value of gigabytes:
//   - a text literal longer than the limit: ORA-01704 (PLS-00172 in a block);
//   - || and CONCAT with a longer result: ORA-01489;
//   - REPLACE with a longer result: ORA-01489 (it builds the text as || does);
//   - LPAD and RPAD return at most the limit, cut silently as Oracle cuts
//     them in SQL.
#include <cstddef>

namespace rs::db::embedded {

inline constexpr size_t kMaxSqlTextBytes = 4000;
inline constexpr size_t kMaxPlsqlTextBytes = 32767;

}  // namespace rs::db::embedded
