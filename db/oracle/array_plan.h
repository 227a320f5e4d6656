#pragma once
// How an array execute is cut into round trips, as plain arithmetic with no
// client involved. Every size that reaches an allocation is checked here
// against the platform's size_t: on the 32-bit module, element * rows of a
// large array bind would otherwise wrap to a small number and the writes
// that follow would run past the buffer.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace rs::db::oracle {

// Rows one execute sends at most. The client counts iterations in a ub4,
// but servers and clients handle arrays of up to 32,767 rows best (the
// PL/SQL index limit and the size the client's own array interfaces use);
// beyond that one execute only holds the server longer and the client's
// buffers grow without benefit.
inline constexpr size_t kMaxRowsPerExecute = 32767;

// Bytes of bound values one execute may carry (all columns together).
inline constexpr size_t kArrayExecuteBytes = 32u << 20;

// a * b and a + b when the result stays within `limit` (by default what
// size_t holds on this platform; tests pass a 32-bit platform's limit);
// nothing on overflow.
std::optional<size_t> checkedProduct(uint64_t a, uint64_t b, uint64_t limit = std::numeric_limits<size_t>::max());
std::optional<size_t> checkedSum(uint64_t a, uint64_t b, uint64_t limit = std::numeric_limits<size_t>::max());

// One execute of an array statement: rows [firstRow, firstRow + rows) of
// the arrays, and whether it commits (only the last one does, so that the
// whole array is one transaction).
struct ArrayExecute {
  size_t firstRow = 0;
  size_t rows = 0;
  bool commit = false;
  bool operator==(const ArrayExecute&) const = default;
};

// The executes that send `rows` rows of `rowBytes` bytes each (the widest
// value of every bound column, summed): as many rows per execute as fit in
// `budgetBytes`, never more than `maxRows`, at least one. No rows: no
// executes. Throws rs::Error when the sizes cannot be represented (rowBytes
// 0 is taken as 1).
std::vector<ArrayExecute> planArrayExecutes(size_t rows, size_t rowBytes, size_t budgetBytes = kArrayExecuteBytes,
                                            size_t maxRows = kMaxRowsPerExecute);

}  // namespace rs::db::oracle
