#include "db/oracle/oci_api.h"

#include "db/database_error.h"
#include "db/oracle/client_library.h"

namespace rs::db::oracle::oci {

namespace {

template <typename Fn>
void load(const ClientLibrary& library, Fn& fn, const char* name) {
  void* p = library.symbol(name);
  if (!p)
    throw DatabaseError("", "The library '" + library.path() + "' is not a usable Oracle client: it has no " + name +
                                " (Oracle Instant Client 11.2 or later is needed)");
  fn = reinterpret_cast<Fn>(p);
}

}  // namespace

Functions resolve(const ClientLibrary& library) {
  Functions f{};
  load(library, f.EnvNlsCreate, "OCIEnvNlsCreate");
  load(library, f.HandleAlloc, "OCIHandleAlloc");
  load(library, f.HandleFree, "OCIHandleFree");
  load(library, f.DescriptorAlloc, "OCIDescriptorAlloc");
  load(library, f.DescriptorFree, "OCIDescriptorFree");
  load(library, f.ErrorGet, "OCIErrorGet");
  load(library, f.ServerAttach, "OCIServerAttach");
  load(library, f.ServerDetach, "OCIServerDetach");
  load(library, f.SessionBegin, "OCISessionBegin");
  load(library, f.SessionEnd, "OCISessionEnd");
  load(library, f.AttrSet, "OCIAttrSet");
  load(library, f.AttrGet, "OCIAttrGet");
  load(library, f.StmtPrepare2, "OCIStmtPrepare2");
  load(library, f.StmtRelease, "OCIStmtRelease");
  load(library, f.BindByName, "OCIBindByName");
  load(library, f.DefineByPos, "OCIDefineByPos");
  load(library, f.StmtExecute, "OCIStmtExecute");
  load(library, f.StmtFetch2, "OCIStmtFetch2");
  load(library, f.ParamGet, "OCIParamGet");
  load(library, f.TransRollback, "OCITransRollback");
  load(library, f.LobGetLength2, "OCILobGetLength2");
  load(library, f.LobRead2, "OCILobRead2");
  return f;
}

}  // namespace rs::db::oracle::oci
