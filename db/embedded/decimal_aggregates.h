#pragma once
// SUM and AVG over NUMBER values as Oracle computes them: in decimal.
// SQLite adds doubles, so 0.1 + 0.2 of two NUMBER(12,3) weights comes back
// as 0.30000000000000004 where Oracle returns 0.3. The values are added as
// rs::DecimalSum adds them (each double the shortest decimal that reads
// back as it, text as the decimal it spells). Whole numbers only give a
// whole number, as SQLite's SUM does.
#include <sqlite3.h>

namespace rs::db::embedded {

// Registers RS_SUM(x) and RS_AVG(x) on a connection.
void registerDecimalAggregates(sqlite3* db);

}  // namespace rs::db::embedded
