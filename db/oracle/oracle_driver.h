#pragma once
// The production driver: Oracle through its client library, loaded at run
// time (oci.dll on Windows; libclntsh.so or an Instant Client's versioned
// libclntsh.so.NN.1 elsewhere; the environment variable
// RASTREABILIDADE_OCI_LIBRARY may name another file). The client must be
// 11.2 or later.
//
// Which numbers are exact. Whole NUMBER(p) columns with p up to 18 are
// fetched as 8-byte integers and are exact. Every other number (NUMBER with
// a scale, unconstrained NUMBER, FLOAT, and expressions such as COUNT(*) or
// SUM(...), which the server describes as unconstrained NUMBER) is fetched
// as a binary double through the client's own conversion, which keeps 15
// significant digits: a value with more comes back cut to 15 digits (not
// rounded to the nearest double). For this report that loses nothing:
// - counts (boxes, pieces, weighings) are whole numbers far below 2^53, and
//   every whole number below 2^53 is exact in a double;
// - weights and volumes are NUMBER(12,3): at most 12 significant digits,
//   which a double carries so that the value printed to three decimals is
//   the stored one;
// - identifiers and codes (orders, lots, products, lines, companies) are
//   NUMBER(9) or smaller whole numbers, exact either way.
// A column needing more than 15 significant digits (19-digit identifiers,
// amounts to the cent beyond a trillion) would have to be fetched as text;
// this driver does not.
#include <memory>

#include "db/driver.h"

namespace rs::db::oracle {

std::unique_ptr<DriverSession> openSession(const ConnectParams& params);

// The Oracle client stays loaded from the first connect on: unloading it
// inside a running program can crash it later. The module's unload calls
// this to let it go (it is unloaded once no session uses it); never call it
// under the Windows loader lock (DllMain) nor rely on it at process exit.
// See releaseClientLibrary() in client_library.h for the full contract.
void releaseClient() noexcept;

}  // namespace rs::db::oracle
