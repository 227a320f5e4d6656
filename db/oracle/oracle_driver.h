#pragma once
// The production driver: Oracle through its client library, loaded at run
// time (oci.dll on Windows, libclntsh.so elsewhere; the environment variable
// RASTREABILIDADE_OCI_LIBRARY may name another file).
#include <memory>

#include "db/driver.h"

namespace rs::db::oracle {

std::unique_ptr<DriverSession> openSession(const ConnectParams& params);

}  // namespace rs::db::oracle
