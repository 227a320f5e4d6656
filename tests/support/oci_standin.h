#pragma once
// Reaching the Oracle driver in tests without a server: the client stand-in
// (tests/oci_standin) loaded as the Oracle client, serving embedded
// databases under connect identifiers.
#include <string>

namespace rs::test {

// The stand-in's file (libclntsh.so of this build).
std::string ociStandInLibrary();

// Points the Oracle driver at the stand-in (RASTREABILIDADE_OCI_LIBRARY)
// and has the stand-in serve `databaseFile` under `connectIdentifier`
// (RS_OCI_STANDIN_DATABASES), replacing what that identifier served.
void useOciStandIn(const std::string& connectIdentifier, const std::string& databaseFile);

}  // namespace rs::test
