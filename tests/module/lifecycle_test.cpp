// The load and release sequences in the process: the lookup dialogs exist
// from load to LibExit, bound to Global_Library's connection, without a
// native window until they are first shown.
#include <gtest/gtest.h>

#include "base/errors.h"
#include "framework/preview7.h"
#include "framework/print_form7.h"
#include "lookup/lookup_dialogs.h"
#include "reporting/document.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"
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

// A parameter window's Preview shows the module's preview window from load
// to unload (nothing but tests set it up otherwise).
TEST(ModuleLifecycleTest, PreviewShowsThePreviewWindowWhileTheModuleIsLoaded) {
  using namespace ui::headless;
  resetScreen();
  loadModule({});
  reporting::Report report;
  report.name = "vazio";
  auto form = ui::createForm<framework::TCF_Print_Form7>();
  std::string shown;
  whenModalShows([&](ui::Form& f) {
    if (dynamic_cast<framework::TCF_Preview7*>(&f)) shown = f.name();
    pressKey(f, ui::vk::Escape);
  });
  form->Preview(*form, report);
  EXPECT_EQ(pendingModalActions(), 0u) << "no window showed";
  EXPECT_FALSE(shown.empty()) << "a window other than the preview showed";
  form.reset();
  libExit();
  unloadModule(UnloadReason::LibraryUnloaded);
  auto after = ui::createForm<framework::TCF_Print_Form7>();
  EXPECT_THROW(after->Preview(*after, report), Error);
  resetScreen();
}

}  // namespace
}  // namespace rs::module
