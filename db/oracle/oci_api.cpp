#include "db/oracle/oci_api.h"

namespace rs::db::oracle::oci {

namespace {

template <typename Fn>
void load(const std::function<void*(const char*)>& lookup, Fn& fn, const char* name,
          std::vector<std::string>& missing) {
  void* p = lookup(name);
  if (!p) missing.emplace_back(name);
  fn = reinterpret_cast<Fn>(p);
}

}  // namespace

std::vector<std::string> resolve(const std::function<void*(const char*)>& lookup, Functions& f) {
  std::vector<std::string> missing;
  load(lookup, f.EnvNlsCreate, "OCIEnvNlsCreate", missing);
  load(lookup, f.HandleAlloc, "OCIHandleAlloc", missing);
  load(lookup, f.HandleFree, "OCIHandleFree", missing);
  load(lookup, f.DescriptorAlloc, "OCIDescriptorAlloc", missing);
  load(lookup, f.DescriptorFree, "OCIDescriptorFree", missing);
  load(lookup, f.ErrorGet, "OCIErrorGet", missing);
  load(lookup, f.ServerAttach, "OCIServerAttach", missing);
  load(lookup, f.ServerDetach, "OCIServerDetach", missing);
  load(lookup, f.SessionBegin, "OCISessionBegin", missing);
  load(lookup, f.SessionEnd, "OCISessionEnd", missing);
  load(lookup, f.AttrSet, "OCIAttrSet", missing);
  load(lookup, f.AttrGet, "OCIAttrGet", missing);
  load(lookup, f.StmtPrepare2, "OCIStmtPrepare2", missing);
  load(lookup, f.StmtRelease, "OCIStmtRelease", missing);
  load(lookup, f.BindByName, "OCIBindByName", missing);
  load(lookup, f.DefineByPos, "OCIDefineByPos", missing);
  load(lookup, f.StmtExecute, "OCIStmtExecute", missing);
  load(lookup, f.StmtFetch2, "OCIStmtFetch2", missing);
  load(lookup, f.ParamGet, "OCIParamGet", missing);
  load(lookup, f.TransRollback, "OCITransRollback", missing);
  load(lookup, f.Break, "OCIBreak", missing);
  load(lookup, f.Ping, "OCIPing", missing);
  load(lookup, f.LobGetLength2, "OCILobGetLength2", missing);
  load(lookup, f.LobRead2, "OCILobRead2", missing);
  load(lookup, f.LobIsTemporary, "OCILobIsTemporary", missing);
  load(lookup, f.LobFreeTemporary, "OCILobFreeTemporary", missing);
  load(lookup, f.ClientVersion, "OCIClientVersion", missing);
  return missing;
}

}  // namespace rs::db::oracle::oci
