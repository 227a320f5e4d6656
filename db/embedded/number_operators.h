#pragma once
// The arithmetic operators of NUMBER values as the dialect emits them:
// RS_ADD, RS_SUB, RS_MUL, RS_DIV (x, y [, exact]). SQLite's own operators
// work in binary doubles (298.169 / 5 = 59.633799999999994); these work in
// decimal (decimal_arithmetic.h) and give the double nearest to Oracle's
// result (59.6338), or a whole number as an integer.
//
// With `exact` 1, a result no double holds (0.5 - 1E-17) comes back as its
// text in Oracle's form ('.49999999999999999'): the dialect asks for it
// where a value goes on to be rounded into a column, so that it is rounded
// once, from its decimal.
#include <sqlite3.h>

namespace rs::db::embedded {

void registerNumberOperators(sqlite3* db);

}  // namespace rs::db::embedded
