#pragma once
// SUM and AVG over NUMBER values as Oracle computes them: in decimal.
// SQLite adds doubles, so 0.1 + 0.2 of two NUMBER(12,3) weights comes back
// as 0.30000000000000004 where Oracle returns 0.3. Each double is taken as
// the shortest decimal that reads back as it (the NUMBER it was stored
// from), the decimals are added exactly, and the sum becomes the double
// nearest to it, as a client reads Oracle's NUMBER. Whole numbers only give
// a whole number, as SQLite's SUM does; a sum beyond the exact range (about
// 38 digits across the values' scales) is added in long double instead.
#include <sqlite3.h>

namespace rs::db::embedded {

// Registers RS_SUM(x) and RS_AVG(x) on a connection.
void registerDecimalAggregates(sqlite3* db);

}  // namespace rs::db::embedded
