// The widget layer as a guest in the host's process: the order of a modal
// showing against the host's window (disable, create, show, events, close
// query, re-enable, activation), owners, quit requests, a window destroyed
// under the loop, the character of a consumed key, the floating-point
// control word inside events, and the thread that owns the windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/floating_point_guard.h"
#include "ui/application.h"
#include "ui/check_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/headless/screen.h"
#include "ui/headless/user.h"
#include "ui/popup_menu.h"

namespace rs::ui {
namespace {

using namespace headless;
using Events = std::vector<std::string>;

void mark(const std::string& what) { screen().windowEvents.push_back(what); }

// The events of `all` that are in `wanted`, in their order.
Events only(const Events& all, const Events& wanted) {
  Events out;
  for (const auto& e : all)
    if (std::find(wanted.begin(), wanted.end(), e) != wanted.end()) out.push_back(e);
  return out;
}

class GuestTest : public ::testing::Test {
 protected:
  void SetUp() override { resetScreen(); }
  void TearDown() override { resetScreen(); }
};

// A form whose every step leaves a mark, with whether the host could take
// input at that moment.
class MarkedForm : public Form {
 public:
  explicit MarkedForm(std::string name) : Form(std::move(name)) {
    edit = add<Edit>(nullptr, "edit");
    OnCreate = [this](Component&) { mark("OnCreate" + hostState()); };
    OnShow = [this](Component&) { mark("OnShow" + hostState()); };
    edit->OnEnter = [this](Component&) { mark("OnEnter" + hostState()); };
    OnCloseQuery = [this](Component&, bool&) { mark("OnCloseQuery" + hostState()); };
  }
  static std::string hostState() { return screen().hostEnabled ? " (host enabled)" : ""; }
  Edit* edit;
};

TEST_F(GuestTest, AModalShowingShutsTheHostOutFirstAndHandsItBackBeforeHiding) {
  MarkedForm form("F");
  std::string ownerWhileShown;
  whenModalShows([&](Form& f) {
    mark("user");
    ownerWhileShown = ownerOf(f);
    f.setModalResult(mrOk);
  });
  EXPECT_EQ(form.showModal(), mrOk);
  EXPECT_EQ(screen().windowEvents, (Events{"disable host", "OnCreate", "OnShow", "show F", "activate F", "OnEnter", "user",
                                           "OnCloseQuery", "enable host", "activate host", "hide F"}));
  EXPECT_EQ(ownerWhileShown, "host");
  EXPECT_TRUE(screen().hostEnabled);
  EXPECT_EQ(screen().activeWindow, "host");
}

TEST_F(GuestTest, AFormBuiltBeforeItsShowingIsCreatedWithTheHostShutOut) {
  auto form = createForm<MarkedForm>("F");
  EXPECT_EQ(screen().windowEvents, (Events{"disable host", "OnCreate", "enable host"}));
  screen().windowEvents.clear();
  whenModalShows([](Form& f) { closeBox(f); });
  form->showModal();
  EXPECT_EQ(only(screen().windowEvents, {"OnCreate", "OnCreate (host enabled)"}), Events{});  // once only
  EXPECT_TRUE(screen().hostEnabled);
}

TEST_F(GuestTest, ANestedModalFormIsOwnedByTheInnermostModalForm) {
  MarkedForm outer("Outer");
  MarkedForm inner("Inner");
  std::string innerOwner;
  bool outerEnabledUnderInner = true;
  whenModalShows([&](Form&) {
    whenModalShows([&](Form& f) {
      innerOwner = ownerOf(f);
      outerEnabledUnderInner = windowEnabled(outer);
      f.setModalResult(mrOk);
    });
    inner.showModal();
    mark(windowEnabled(outer) ? "outer enabled after inner" : "outer still disabled");
    outer.setModalResult(mrCancel);
  });
  outer.showModal();
  EXPECT_EQ(innerOwner, "Outer");
  EXPECT_FALSE(outerEnabledUnderInner);
  EXPECT_EQ(only(screen().windowEvents, {"disable host", "disable Outer", "show Inner", "enable Outer", "activate Outer",
                                         "hide Inner", "outer enabled after inner", "enable host", "activate host",
                                         "hide Outer"}),
            (Events{"disable host", "activate Outer", "disable Outer", "show Inner", "enable Outer", "activate Outer", "hide Inner",
                    "outer enabled after inner", "enable host", "activate host", "hide Outer"}));
  EXPECT_EQ(screen().activeWindow, "host");
}

struct OwnerCase {
  const char* activeAtCall;  // the active window when the module is called
  const char* owner;
};

class OwnerTest : public GuestTest, public ::testing::WithParamInterface<OwnerCase> {};

TEST_P(OwnerTest, AFormIsOwnedByTheHostsActiveWindowOrElseTheHiddenWindow) {
  screen().activeWindow = GetParam().activeAtCall;
  Form form("F");
  std::string owner;
  whenModalShows([&](Form& f) {
    owner = ownerOf(f);
    closeBox(f);
  });
  form.showModal();
  EXPECT_EQ(owner, GetParam().owner);
  EXPECT_TRUE(screen().hostEnabled);
}

INSTANTIATE_TEST_SUITE_P(Guest, OwnerTest,
                         ::testing::Values(OwnerCase{"host", "host"},
                                           OwnerCase{"", "hidden"},        // the host has no active window
                                           OwnerCase{"other", "hidden"}));  // another application is active

TEST_F(GuestTest, AModalFormOverAFormShownWithoutWaitingIsOwnedByIt) {
  Form report("Report");
  report.show();
  EXPECT_EQ(ownerOf(report), "host");
  Form dialog("Dialog");
  std::string owner;
  bool reportEnabled = true;
  whenModalShows([&](Form& f) {
    owner = ownerOf(f);
    reportEnabled = windowEnabled(report);
    closeBox(f);
  });
  dialog.showModal();
  EXPECT_EQ(owner, "Report");
  EXPECT_FALSE(reportEnabled);
  EXPECT_TRUE(windowEnabled(report));
  EXPECT_EQ(screen().activeWindow, "Report");
}

TEST_F(GuestTest, AnErrorWhileShowingGivesTheHostBackEnabledAndActive) {
  Form before("Before");
  before.OnShow = [](Component&) { throw rs::Error("sem dados"); };
  EXPECT_THROW(before.showModal(), rs::Error);
  EXPECT_EQ(screen().windowEvents, (Events{"disable host", "enable host"}));

  Form after("After");  // fails once on screen, under the user's action
  whenModalShows([](Form&) { throw rs::Error("falhou"); });
  EXPECT_THROW(after.showModal(), rs::Error);
  Events tail(screen().windowEvents.end() - 3, screen().windowEvents.end());
  EXPECT_EQ(tail, (Events{"enable host", "activate host", "hide After"}));
  EXPECT_TRUE(screen().hostEnabled);
  EXPECT_EQ(screen().activeWindow, "host");
  EXPECT_FALSE(after.showing());
  EXPECT_TRUE(application().modalForms().empty());
}

TEST_F(GuestTest, AQuitRequestEndsTheShowingWithoutAskingTheCloseQuery) {
  Form form("F");
  int asked = 0;
  form.OnCloseQuery = [&](Component&, bool& canClose) {
    ++asked;
    canClose = false;  // never lets the form close
  };
  whenModalShows([](Form& f) { f.close(); });  // refused
  whenModalShows([](Form&) { postQuit(7); });  // the host is quitting
  EXPECT_EQ(form.showModal(), mrCancel);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(pendingModalActions(), 0u);
  EXPECT_TRUE(screen().quitPosted);  // left for the host's own loop
  EXPECT_EQ(screen().quitCode, 7);
  EXPECT_TRUE(screen().hostEnabled);
  EXPECT_FALSE(form.showing());

  // Still queued: a later modal showing ends at once, asking nothing.
  EXPECT_EQ(form.showModal(), mrCancel);
  EXPECT_EQ(asked, 1);
}

TEST_F(GuestTest, AWindowDestroyedUnderTheLoopEndsTheShowingAndIsBuiltAgainNextTime) {
  MarkedForm form("F");
  int asked = 0;
  form.OnCloseQuery = [&](Component&, bool& canClose) {
    ++asked;
    canClose = false;
  };
  whenModalShows([](Form&) { destroyHostWindow(); });  // the form goes with its owner
  EXPECT_EQ(form.showModal(), mrCancel);
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(form.showing());
  EXPECT_TRUE(application().modalForms().empty());
  EXPECT_NE(std::find(screen().windowEvents.begin(), screen().windowEvents.end(), "gone F"), screen().windowEvents.end());

  form.OnCloseQuery = nullptr;
  bool usable = false;
  whenModalShows([&](Form& f) {
    usable = ownerOf(f) == "hidden" && f.activeControl() == form.edit;
    typeText(f, "ok");
    closeBox(f);
  });
  EXPECT_EQ(form.showModal(), mrCancel);
  EXPECT_TRUE(usable);
  EXPECT_EQ(form.edit->text(), "ok");
}

// ---- the character of a consumed key

class KeyCharTest : public GuestTest {
 protected:
  KeyCharTest() : form("F") {
    edit = form.add<Edit>(nullptr, "edit");
    edit->OnKeyPress = [this](Component&, char32_t& ch) { received.push_back(ch); };
    menu = form.addMenu<PopupMenu>("menu");
    form.setPopupMenu(menu);
    print = menu->add("Imprime1", "&Imprime", ctrl('P'));
    form.show();
    form.setActiveControl(edit);
  }
  Form form;
  Edit* edit;
  PopupMenu* menu;
  MenuItem* print;
  std::u32string received;
};

TEST_F(KeyCharTest, AShortcutsCharacterNeverReachesTheControlEvenWhenItsCommandLetsMessagesThrough) {
  int runs = 0;
  print->OnClick = [&](Component&) {
    ++runs;
    application().processMessages();  // a command that shows progress, or a box
  };
  pressKey(form, 'P', Shift::Ctrl);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(received, U"");
  EXPECT_EQ(screen().beeps, 0);
  EXPECT_EQ(edit->text(), "");
}

TEST_F(KeyCharTest, KeysTypedWhileAShortcutsCommandRunsKeepTheirCharacters) {
  print->OnClick = [&](Component&) {
    whileBusy([&] { typeText(form, "ab"); });
    application().processMessages();
  };
  pressKey(form, 'P', Shift::Ctrl);
  EXPECT_EQ(received, U"ab");
  EXPECT_EQ(edit->text(), "ab");
  typeText(form, "c");  // and the next key is not swallowed
  EXPECT_EQ(edit->text(), "abc");
}

TEST_F(KeyCharTest, AnUnconsumedKeysCharacterArrivesAfterItsHandlers) {
  std::string textDuringKeyDown = "?";
  edit->OnKeyDown = [&](Component&, KeyCode&, Shift) {
    application().processMessages();
    textDuringKeyDown = edit->text();
  };
  typeText(form, "x");
  EXPECT_EQ(textDuringKeyDown, "");
  EXPECT_EQ(edit->text(), "x");
  EXPECT_EQ(received, U"x");
}

// ---- floating point

#if defined(__GLIBC__)
constexpr int kTrapped = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

// The host runs with floating-point exceptions unmasked for its lifetime.
class UnmaskedHost {
 public:
  UnmaskedHost() { feenableexcept(kTrapped); }
  ~UnmaskedHost() { fedisableexcept(FE_ALL_EXCEPT); }
};

struct FpuSeen {
  int trapped = -1;
  bool x87Masked = false;
  bool sseMasked = false;
  double quotient = 0;
};

FpuSeen look() {
  FpuSeen seen;
  seen.trapped = fegetexcept();
  std::fenv_t env;
  fegetenv(&env);
#if defined(__x86_64__) || defined(__i386__)
  seen.x87Masked = (env.__control_word & 0x3F) == 0x3F;
#if defined(__x86_64__)
  seen.sseMasked = (env.__mxcsr & 0x1F80) == 0x1F80;
#else
  seen.sseMasked = true;
#endif
#else
  seen.x87Masked = seen.sseMasked = seen.trapped == 0;
#endif
  volatile double zero = 0;
  seen.quotient = 1.0 / zero;  // a hardware exception if unmasked
  return seen;
}

TEST_F(GuestTest, EveryEventRunsWithFloatingPointExceptionsMaskedAndTheHostGetsItsOwnBack) {
  Form form("F");
  auto* edit = form.add<Edit>(nullptr, "edit");
  auto* box = form.add<CheckBox>(nullptr, "box", "Traseiro");
  auto* menu = form.addMenu<PopupMenu>("menu");
  form.setPopupMenu(menu);
  auto* item = menu->add("Imprime1", "&Imprime", ctrl('P'));
  std::vector<FpuSeen> seen;
  edit->OnKeyPress = [&](Component&, char32_t&) { seen.push_back(look()); };
  edit->OnChange = [&](Component&) { seen.push_back(look()); };
  box->OnClick = [&](Component&) { seen.push_back(look()); };
  item->OnClick = [&](Component&) { seen.push_back(look()); };
  form.show();
  {
    UnmaskedHost host;
    ASSERT_EQ(fegetexcept(), kTrapped);
    form.setActiveControl(edit);
    typeText(form, "1");            // OnKeyPress, OnChange
    pressKey(form, 'P', Shift::Ctrl);  // a shortcut's command
    click(*box);                    // a click
    EXPECT_EQ(fegetexcept(), kTrapped);  // the host's own control word again
  }
  ASSERT_EQ(seen.size(), 4u);
  for (const FpuSeen& s : seen) {
    EXPECT_EQ(s.trapped, 0);
    EXPECT_TRUE(s.x87Masked);
    EXPECT_TRUE(s.sseMasked);
    EXPECT_TRUE(std::isinf(s.quotient));
  }
}
#endif

#if defined(__x86_64__) || defined(__i386__)
uint16_t x87Control() {
  uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

// The host's code that the module's loops reach (a timer of the client's
// main window firing while a modal form of the module shows, while its
// message box shows, while a command lets messages through) runs with the
// client's control word, not the module's; the module's events reached
// from there run masked again, and the command gets its own word back.
TEST_F(GuestTest, TheHostsCodeUnderTheModulesLoopsRunsWithTheHostsControlWord) {
  constexpr uint16_t kDelphiClient = 0x1332;
  std::fenv_t testEnvironment;
  fegetenv(&testEnvironment);
  Form form("F"), dialog("Dialog");
  auto* command = form.add<CheckBox>(nullptr, "command", "Imprime");
  auto* dialogBox = dialog.add<CheckBox>(nullptr, "box", "Traseiro");
  std::vector<uint16_t> host, module;
  const auto hostTimer = [&] { host.push_back(x87Control()); };
  dialogBox->OnClick = [&](Component&) { module.push_back(x87Control()); };
  command->OnClick = [&](Component&) {
    module.push_back(x87Control());
    whileBusy(hostTimer);
    application().processMessages();
    whileMessageBoxShows(hostTimer);
    showInformation("Relatório gerado");
    whenModalShows([&](Form& shown) {
      hostTimer();
      click(*dialogBox);
      hostTimer();
      shown.setModalResult(mrOk);
    });
    dialog.showModal();
    module.push_back(x87Control());
  };
  form.show();
  const uint16_t clientWord = kDelphiClient;
  __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(clientWord));
  click(*command);
  const uint16_t after = x87Control();
  __asm__ volatile("fnclex");
  fesetenv(&testEnvironment);
  ASSERT_EQ(host.size(), 4u);
  for (uint16_t word : host) EXPECT_TRUE(sameX87Control(word, kDelphiClient)) << std::hex << word;
  ASSERT_EQ(module.size(), 3u);
  for (uint16_t word : module) EXPECT_EQ(word & 0x3F, 0x3F) << std::hex << word;
  EXPECT_TRUE(sameX87Control(after, kDelphiClient)) << std::hex << after;
}
#endif

// ---- the thread that owns the windows

TEST_F(GuestTest, WindowsAreRefusedToAThreadOtherThanTheOneThatConnected) {
  application().ensureOwnerWindow();
  Form form("F");
  std::string error;
  std::thread other([&] {
    try {
      form.show();
    } catch (const std::exception& e) {
      error = e.what();
    }
  });
  other.join();
  EXPECT_NE(error.find("thread"), std::string::npos);
  EXPECT_FALSE(form.showing());
  form.show();  // the connecting thread may
  EXPECT_TRUE(form.showing());
  application().shutdown();
}

}  // namespace
}  // namespace rs::ui
