// The load and release sequences in the process: the lookup dialogs exist
// from load to LibExit, bound to Global_Library's connection, without a
// native window until they are first shown.
#include <gtest/gtest.h>

#include "lookup/lookup_dialogs.h"
#include "module/module_lifecycle.h"
#include "session/global_library.h"

namespace rs::module {
namespace {

TEST(ModuleLifecycleTest, LookupDialogsLiveFromLoadToLibExit) {
  loadModule({});
  ASSERT_TRUE(session::Global_Library);
  ASSERT_TRUE(lookup::F_PesquisaGlobal7);
  ASSERT_TRUE(lookup::F_PesquisaGlobal7Report);
  EXPECT_EQ(lookup::F_PesquisaGlobal7->peer(), nullptr);  // made on first show, never at load
  EXPECT_EQ(lookup::F_PesquisaGlobal7Report->peer(), nullptr);
  EXPECT_TRUE(lookup::F_PesquisaGlobal7Report->parametrosPesquisa.Sql.empty());  // FormCreate reset it
  EXPECT_EQ(lookup::F_PesquisaGlobal7Report->parametrosPesquisa.DefaultField, 2);
  libExit();
  EXPECT_FALSE(lookup::F_PesquisaGlobal7);
  EXPECT_FALSE(lookup::F_PesquisaGlobal7Report);
  EXPECT_FALSE(session::Global_Library);
  unloadModule(UnloadReason::LibraryUnloaded);
  EXPECT_FALSE(moduleLoaded());
}

}  // namespace
}  // namespace rs::module
