#pragma once
// A realistic meat-packing plant in an embedded ERP database, for the demo,
// development and benchmarks: two companies (the second not permitted to
// the database's user), active and inactive production lines of every
// process type, product families with and without traceability references,
// products, slaughter destinations, sales orders, production orders with
// their items and floor orders, entry lots (with returns, product receptions
// and lots without an order), deboning weighings, quartering records,
// slaughter batches and records, and traced receptions.
//
// The data follow from the seed and the day given: the same seed on the same
// day gives the same rows. Dates lie in the six weeks up to that day, with
// a share on the day itself and the day before. Rows go in through prepared
// statements on the administration connection, in one transaction, without
// the server's dialect.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/date_time.h"

namespace rs::tools {

struct DemoOptions {
  int64_t lots = 10000;  // entry lots, 100 to 1,000,000
  uint64_t seed = 1;
  TDateTime today;       // the plant's "today" (whole day)
};

// Rows written per table, in the order the tables were filled.
using DemoCounts = std::vector<std::pair<std::string, int64_t>>;

inline constexpr int64_t kMinDemoLots = 100;
inline constexpr int64_t kMaxDemoLots = 1000000;

// Fills the ERP tables of a database made by EmbeddedAdmin::create. Adds
// company 2 when it is missing (company 1 comes with `create`; it is added
// too when missing). Fails with rs::Error when the lot count is out of range
// or the database already holds entry lots; nothing is written then.
DemoCounts generateDemoData(sqlite3* db, const DemoOptions& options);

}  // namespace rs::tools
