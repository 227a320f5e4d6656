#pragma once
// A fetched row set as CSV: a header line of the column names, then one
// line per row, CR LF line ends, fields separated by commas and quoted (with
// doubled quotes) when they hold a comma, a quote or a line break. Numbers
// with a fraction are written as the shortest text that reads back as the
// same value, with '.' as the decimal point, so the decimal sums the server
// makes print as Oracle returns them (622.327); dates
// as the row set gives them as text; NULL as an empty field; a NUL inside a
// text as U+FFFD.
#include <filesystem>
#include <ostream>

#include "db/row_set.h"
#include "reporting/output_file.h"

namespace rs::reporting {

void writeCsv(const db::RowSet& rows, std::ostream& out);

// Writes into `out`'s temporary file; committing is the caller's. Throws
// rs::IoError when the file cannot be written.
void writeCsv(const db::RowSet& rows, OutputFile& out);

}  // namespace rs::reporting
