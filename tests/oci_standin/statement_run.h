#pragma once
// Executing a prepared statement and fetching its rows into the client's
// defines, as OCIStmtExecute and OCIStmtFetch2 document it.
#include "tests/oci_standin/handles.h"

namespace rs::oci_standin {

// OCIStmtExecute. Throws DatabaseError with the server's error. Returns
// OCI_SUCCESS or OCI_SUCCESS_WITH_INFO (with its record in `err`).
sword executeStatement(SvcCtxHandle* svc, StmtHandle& stmt, Handle* err, ub4 iters, ub4 rowOffset, ub4 mode);

// OCIStmtFetch2 with OCI_FETCH_NEXT. Returns OCI_SUCCESS,
// OCI_SUCCESS_WITH_INFO or OCI_NO_DATA; throws for an error.
sword fetchRows(StmtHandle& stmt, Handle* err, ub4 rows);

}  // namespace rs::oci_standin
