#include "db/oracle/array_plan.h"

#include <algorithm>

#include "base/errors.h"

namespace rs::db::oracle {

std::optional<size_t> checkedProduct(uint64_t a, uint64_t b, uint64_t limit) {
  limit = std::min<uint64_t>(limit, std::numeric_limits<size_t>::max());
  if (a != 0 && b > limit / a) return std::nullopt;
  return static_cast<size_t>(a * b);
}

std::optional<size_t> checkedSum(uint64_t a, uint64_t b, uint64_t limit) {
  limit = std::min<uint64_t>(limit, std::numeric_limits<size_t>::max());
  if (a > limit || b > limit - a) return std::nullopt;
  return static_cast<size_t>(a + b);
}

std::vector<ArrayExecute> planArrayExecutes(size_t rows, size_t rowBytes, size_t budgetBytes, size_t maxRows) {
  std::vector<ArrayExecute> plan;
  if (rows == 0) return plan;
  if (maxRows == 0) throw Error("Array bind: no rows may be sent per execute");
  const size_t perExecute = std::clamp<size_t>(budgetBytes / std::max<size_t>(rowBytes, 1), 1, maxRows);
  if (!checkedProduct(perExecute, std::max<size_t>(rowBytes, 1)))
    throw Error("Array bind: the rows of one execute do not fit in memory");
  plan.reserve(rows / perExecute + 1);
  for (size_t first = 0; first < rows;) {
    const size_t n = std::min(perExecute, rows - first);
    plan.push_back({first, n, false});
    first += n;
  }
  plan.back().commit = true;
  return plan;
}

}  // namespace rs::db::oracle
