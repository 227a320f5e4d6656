#pragma once
// What describing a statement tells a client: its type (OCI_ATTR_STMT_TYPE)
// and each select-list item's type, size, precision and scale, derived from
// the type the embedded server declared for a column, or from the kind of
// value an expression yields.
#include <string>
#include <string_view>

#include "db/row_set.h"
#include "tests/oci_standin/handles.h"

namespace rs::oci_standin {

// From the statement's first keyword. Throws for a text that does not
// tokenize (an unterminated quote), as the server's parse would.
ub2 statementTypeOf(std::string_view sql);

// `declaredType` is empty for an expression; `kind` is what the engine
// made of the column's values.
ColumnDescription describeColumn(const std::string& name, const std::string& declaredType, db::FieldType kind);

}  // namespace rs::oci_standin
