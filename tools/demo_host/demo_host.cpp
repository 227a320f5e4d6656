// rs_demo_host.exe: a stand-in for the ERP's desktop client, for the demo
// and the end-to-end tests under wine. The 32-bit build is the client as
// plants run it: it calls the exports in the register convention and runs
// with the client's x87 control word (exceptions invalid, zero-divide and
// overflow unmasked), so a floating-point fault in the module would reach
// it as an exception; the 64-bit build runs with the same x87 control word.
// Like the client it has a main
// window with its own message loop, loads the report module, hands it the
// connection (DBSyncXE) and the company (SetEmpresa), opens the report
// window on request, modally or without waiting, and on closing calls
// LibExit and unloads the module, with any report window still alive.
//
//   rs_demo_host.exe <library> [--log FILE] [--layout FILE] [--dpi-aware]
//
// The connection comes from the environment: RS_DEMO_SERVER (an Oracle
// connect identifier, reached through the Oracle client on the PATH) or
// else RS_DEMO_DB (the embedded database file), RS_DEMO_USER (default "demo"), RASTREABILIDADE_PASSWORD
// (never logged or shown), RS_DEMO_COMPANY (default 1; the DEFAULT COMPANY
// of the connection and the company handed to SetEmpresa). --log names the
// file that receives every step (also listed in the window); --layout the
// file that describes the thread's windows for a script (window_inspector.h).
// --dpi-aware makes the host system-DPI-aware, as a client built with a
// DPI-aware manifest is: its windows, and the module's, are drawn at the
// screen's resolution instead of being stretched by the system.
//
// Two checks for the end-to-end tests, from the environment:
// RS_DEMO_PROBE=1 starts a timer of the main window that, while a report
// window is shown modally, looks at each new active window (the report
// window, the print dialog, the save dialog, a message box) once: it logs
// the x87 control word its own code runs with there, which must be the
// client's, and calls LibExit, which the module must refuse. RS_DEMO_CYCLES=N
// opens and closes N report windows without waiting after connecting and
// logs the process's USER and GDI objects before and after.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/floating_point_guard.h"
#include "host_log.h"
#include "module_library.h"
#include "window_inspector.h"

namespace {

using namespace rs::demo_host;

constexpr int kOpenModal = 101;
constexpr int kOpenWithoutWaiting = 102;
constexpr int kQuit = 103;
constexpr UINT_PTR kInspectTimer = 1;
constexpr UINT_PTR kProbeTimer = 2;
constexpr const wchar_t* kReportCaption = L"Rastreabilidade Sintese da Desossa";

struct Settings {
  std::wstring library;
  std::wstring logFile;
  std::wstring layoutFile;
  bool dpiAware = false;
};

struct Host {
  std::unique_ptr<HostLog> log;
  std::unique_ptr<WindowInspector> inspector;
  std::unique_ptr<ModuleLibrary> module;
  HWND main = nullptr;
  HWND buttons[3] = {};
  int failures = 0;
  int modalCalls = 0;  // report windows shown modally, still open
  bool released = false;
  HWND probed = nullptr;  // the last active window the probe looked at
};
Host host;

std::wstring environment(const wchar_t* name, const wchar_t* fallback = L"") {
  const wchar_t* v = _wgetenv(name);
  return v && *v ? v : fallback;
}

// Counts a report window into the {visible, all} pair at `lp`.
BOOL CALLBACK countReportWindow(HWND h, LPARAM lp) {
  wchar_t caption[128] = {};
  GetWindowTextW(h, caption, 128);
  if (wcscmp(caption, kReportCaption) == 0) {
    auto* c = reinterpret_cast<std::pair<int, int>*>(lp);
    ++c->second;
    if (IsWindowVisible(h)) ++c->first;
  }
  return TRUE;
}

// Report windows of this thread: {visible, all}.
std::pair<int, int> reportWindows() {
  std::pair<int, int> counts{0, 0};
  EnumThreadWindows(GetCurrentThreadId(), countReportWindow, reinterpret_cast<LPARAM>(&counts));
  return counts;
}

std::string windowCounts() {
  const auto [visible, all] = reportWindows();
  return "report windows visible=" + std::to_string(visible) + " total=" + std::to_string(all);
}

void refreshLayout() {
  if (host.inspector) host.inspector->refresh();
}

// Logs a failed call and shows its message as the client does; true when
// the call succeeded.
bool report(const char* what, const std::optional<std::string>& error) {
  if (!error) return true;
  ++host.failures;
  host.log->line(std::string("HOST ERROR ") + what + ": " + *error);
  MessageBoxW(host.main, wide(*error).c_str(), L"ERP", MB_OK | MB_ICONERROR);
  return false;
}

void enableButtons(bool open, bool quit) {
  EnableWindow(host.buttons[0], open);
  EnableWindow(host.buttons[1], open);
  EnableWindow(host.buttons[2], quit);
}

// DBSyncXE and SetEmpresa, as the client does after its own login.
void connect() {
  const std::wstring oracle = environment(L"RS_DEMO_SERVER");
  const std::wstring file = environment(L"RS_DEMO_DB");
  const std::wstring user = environment(L"RS_DEMO_USER", L"demo");
  const std::wstring company = environment(L"RS_DEMO_COMPANY", L"1");
  if (oracle.empty() && file.empty()) throw std::runtime_error("neither RS_DEMO_SERVER nor RS_DEMO_DB names a database");
  const std::wstring database = oracle.empty() ? L"embedded:" + file : oracle;
  host.log->line("HOST DBSyncXE SERVER NAME=" + utf8(database) + " USER NAME=" + utf8(user) +
                 " DEFAULT COMPANY=" + utf8(company));
  std::string text = "SERVER NAME=" + ansi(database) + "\r\nUSER NAME=" + ansi(user) +
                     "\r\nPASSWORD=" + ansi(environment(L"RASTREABILIDADE_PASSWORD")) +
                     "\r\nDEFAULT COMPANY=" + ansi(company) + "\r\n";
  std::optional<std::string> error = host.module->dbSyncXE(text);
  SecureZeroMemory(text.data(), text.size());  // the password does not outlive the call
  if (!report("DBSyncXE", error)) return;
  host.log->line("HOST DBSyncXE ok");
  wchar_t* end = nullptr;
  const double code = wcstod(company.c_str(), &end);
  if (!report("SetEmpresa", host.module->setEmpresa(code))) return;
  host.log->line("HOST SetEmpresa " + utf8(company) + " ok");
  enableButtons(true, true);
}

void openReport(bool modal) {
  host.log->line(modal ? "HOST call modal" : "HOST call without waiting");
  refreshLayout();
  const ULONGLONG start = GetTickCount64();
  if (modal) ++host.modalCalls;
  const std::optional<std::string> error = host.module->openReport(modal);
  if (modal) --host.modalCalls;
  const ULONGLONG ms = GetTickCount64() - start;
  if (!report("Ex_F_RRastreabilidadeSinteseDesossa", error)) return;
  host.log->line(std::string(modal ? "HOST modal returned" : "HOST returned without waiting") +
                 " ms=" + std::to_string(ms) + " " + windowCounts());
  refreshLayout();
}

// LibExit then FreeLibrary, with the report windows left as they are; then
// the main window goes.
void release() {
  if (host.released) return;
  if (host.modalCalls > 0) {
    // The module is inside a call: the client waits for the window to close.
    host.log->line("HOST close the report window first");
    return;
  }
  host.released = true;
  enableButtons(false, false);
  if (!host.module) {  // the library never loaded
    DestroyWindow(host.main);
    return;
  }
  host.log->line("HOST before LibExit " + windowCounts());
  if (report("LibExit", host.module->libExit())) host.log->line("HOST LibExit ok " + windowCounts());
  const bool freed = host.module->unload();
  if (!freed) ++host.failures;
  host.log->line(std::string("HOST FreeLibrary ") + (freed ? "ok " : "failed ") + windowCounts());
  DestroyWindow(host.main);
}

#if defined(__i386__) || defined(__x86_64__)
void probeModalState();
#endif

LRESULT CALLBACK hostProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case kOpenModal: openReport(true); return 0;
        case kOpenWithoutWaiting: openReport(false); return 0;
        case kQuit: release(); return 0;
      }
      break;
    case WM_TIMER:
      if (wp == kInspectTimer) refreshLayout();
#if defined(__i386__) || defined(__x86_64__)
      if (wp == kProbeTimer) probeModalState();
#endif
      return 0;
    case WM_CLOSE:
      if (host.module) {
        release();
        return 0;
      }
      break;
    case WM_DESTROY:
      host.log->showIn(nullptr);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

Settings parseArguments() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) throw std::runtime_error("cannot read the command line");
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    if ((a == L"--log" || a == L"--layout") && i + 1 < argc) {
      (a == L"--log" ? s.logFile : s.layoutFile) = argv[++i];
    } else if (a == L"--dpi-aware") {
      s.dpiAware = true;
    } else if (s.library.empty() && a.rfind(L"--", 0) != 0) {
      s.library = a;
    } else {
      LocalFree(argv);
      throw std::runtime_error("usage: rs_demo_host.exe <library> [--log FILE] [--layout FILE] [--dpi-aware]");
    }
  }
  LocalFree(argv);
  if (s.library.empty()) throw std::runtime_error("usage: rs_demo_host.exe <library> [--log FILE] [--layout FILE] [--dpi-aware]");
  return s;
}

HWND createMainWindow(HINSTANCE instance) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = hostProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = L"RsDemoHost";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  RegisterClassW(&wc);
  HWND main = CreateWindowW(L"RsDemoHost", L"ERP - host de demonstração", WS_OVERLAPPEDWINDOW, 0, 0, 1000, 700,
                            nullptr, nullptr, instance, nullptr);
  if (!main) throw std::runtime_error("cannot create the main window");
  HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  const wchar_t* captions[3] = {L"Relatório modal", L"Relatório sem esperar", L"Encerrar"};
  const int ids[3] = {kOpenModal, kOpenWithoutWaiting, kQuit};
  for (int i = 0; i < 3; ++i) {
    host.buttons[i] = CreateWindowW(L"BUTTON", captions[i], WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                    10 + i * 170, 10, 160, 28, main, reinterpret_cast<HMENU>(INT_PTR(ids[i])), instance,
                                    nullptr);
    SendMessageW(host.buttons[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT,
                              10, 48, 960, 600, main, nullptr, instance, nullptr);
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  host.log->showIn(list);
  return main;
}

#if defined(__i386__) || defined(__x86_64__)
// The control word of the ERP's client: extended precision, exceptions
// invalid operation, zero divide and overflow unmasked (denormal, underflow
// and precision masked). The 64-bit host runs with it too: the module's
// 64-bit build keeps the x87 under the same guard, and a 64-bit process
// always runs on the processor itself, which reads the word's reserved
// bit 6 back as 1, where the 32-bit one may run under an emulator that
// reads back what was written.
#if defined(__i386__)
constexpr const char* kHostWidth = "32-bit";
#else
constexpr const char* kHostWidth = "64-bit";
#endif
constexpr unsigned short kClientX87ControlWord = 0x1332;

void useClientFloatingPointControl() {
  unsigned short word = kClientX87ControlWord;
  asm volatile("fnclex\n\tfldcw %0" : : "m"(word));
}

unsigned short floatingPointControl() {
  unsigned short word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}
#endif

BOOL CALLBACK findVisibleReportWindow(HWND h, LPARAM lp) {
  wchar_t caption[128] = {};
  GetWindowTextW(h, caption, 128);
  if (wcscmp(caption, kReportCaption) != 0 || !IsWindowVisible(h)) return TRUE;
  *reinterpret_cast<HWND*>(lp) = h;
  return FALSE;
}

HWND visibleReportWindow() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), findVisibleReportWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Counts a window into the int at `lp`; a top-level one with all its
// descendants (EnumChildWindows goes down every level).
BOOL CALLBACK countWindow(HWND, LPARAM lp) {
  ++*reinterpret_cast<int*>(lp);
  return TRUE;
}
BOOL CALLBACK countTopLevelWindow(HWND h, LPARAM lp) {
  countWindow(h, lp);
  EnumChildWindows(h, countWindow, lp);
  return TRUE;
}

std::string guiObjects() {
  int windows = 0;
  EnumThreadWindows(GetCurrentThreadId(), countTopLevelWindow, reinterpret_cast<LPARAM>(&windows));
  return "user=" + std::to_string(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)) +
         " gdi=" + std::to_string(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) +
         " windows=" + std::to_string(windows);
}

// Opens a report window without waiting and closes it as the user does
// (the close box), `count` times.
void openAndClose(int count) {
  for (int i = 0; i < count; ++i) {
    if (!report("Ex_F_RRastreabilidadeSinteseDesossa", host.module->openReport(false))) return;
    if (HWND shown = visibleReportWindow()) SendMessageW(shown, WM_CLOSE, 0, 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

// The counts before, every 100 cycles and after the last, with the time a
// cycle took.
void cycleReportWindows(int cycles) {
  openAndClose(1);  // the first window's one-time set-up (classes, fonts)
  host.log->line("HOST GUI before " + std::to_string(cycles) + " cycles " + guiObjects());
  for (int done = 0; done < cycles && !host.failures;) {
    const int step = std::min(100, cycles - done);
    const ULONGLONG start = GetTickCount64();
    openAndClose(step);
    done += step;
    const ULONGLONG ms = (GetTickCount64() - start) / step;
    host.log->line("HOST GUI " + std::string(done == cycles ? "after " : "at ") + std::to_string(done) + " cycles " +
                   guiObjects() + " " + windowCounts() + " ms_per_cycle=" + std::to_string(ms));
  }
}

#if defined(__i386__) || defined(__x86_64__)
// The client's timer under the module's modal loops (see the top).
void probeModalState() {
  HWND active = GetActiveWindow();
  if (host.modalCalls == 0 || !active || active == host.probed || active == host.main) return;
  host.probed = active;
  wchar_t caption[128] = {};
  GetWindowTextW(active, caption, 128);
  const unsigned short word = floatingPointControl();
  std::optional<std::string> refusal = host.module->libExit();
  host.log->line("HOST PROBE " + utf8(caption) + " x87=" + hex4(word) +
                 (refusal ? " LibExit refused: " + *refusal : std::string(" LibExit ran")));
  if (!rs::sameX87Control(word, kClientX87ControlWord)) {
    ++host.failures;
    host.log->line("HOST ERROR the client's timer ran with the x87 control word " + hex4(word) + " under " +
                   utf8(caption));
  }
  if (!refusal) {
    ++host.failures;
    host.log->line("HOST ERROR LibExit ran under " + utf8(caption));
  }
}
#endif

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  Settings settings;
  try {
    settings = parseArguments();
  } catch (const std::exception& e) {
    MessageBoxA(nullptr, e.what(), "rs_demo_host", MB_OK | MB_ICONERROR);
    return 2;
  }
  host.log = std::make_unique<HostLog>(settings.logFile);
  if (settings.dpiAware) host.log->line(std::string("HOST dpi-aware ") + (SetProcessDPIAware() ? "ok" : "failed"));
  if (!settings.layoutFile.empty()) host.inspector = std::make_unique<WindowInspector>(settings.layoutFile);
  try {
    host.main = createMainWindow(instance);
  } catch (const std::exception& e) {
    host.log->line(std::string("HOST ERROR ") + e.what());
    return 2;
  }
  enableButtons(false, true);
  // The client's main window is the active one when it calls the module.
  ShowWindow(host.main, SW_SHOW);
  UpdateWindow(host.main);
  SetForegroundWindow(host.main);
  host.log->line("HOST started");
  if (host.inspector) SetTimer(host.main, kInspectTimer, 200, nullptr);

#if defined(__i386__) || defined(__x86_64__)
  // The word as the processor keeps it (its reserved bits as it reads
  // them): what the module must leave behind, and what the log shows.
  useClientFloatingPointControl();
  const unsigned short clientWord = floatingPointControl();
  host.log->line(std::string("HOST ") + kHostWidth + ", x87 control word " + hex4(clientWord));
  if (!rs::sameX87Control(clientWord, kClientX87ControlWord)) {
    ++host.failures;
    host.log->line("HOST ERROR the x87 control word reads " + hex4(clientWord) + " after setting " +
                   hex4(kClientX87ControlWord));
  }
#endif
  try {
    host.module = std::make_unique<ModuleLibrary>(settings.library);
    host.log->line("HOST loaded the module, version " + host.module->version());
    connect();
    if (const int cycles = _wtoi(environment(L"RS_DEMO_CYCLES").c_str()); cycles > 0 && !host.failures)
      cycleReportWindows(cycles);
    if (environment(L"RS_DEMO_PROBE") == L"1") SetTimer(host.main, kProbeTimer, 150, nullptr);
  } catch (const std::exception& e) {
    ++host.failures;
    host.log->line(std::string("HOST ERROR ") + e.what());
    MessageBoxA(host.main, e.what(), "ERP", MB_OK | MB_ICONERROR);
  }
  refreshLayout();

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
#if defined(__i386__) || defined(__x86_64__)
  // The module must leave the client's control word as it found it.
  const unsigned short finalWord = floatingPointControl();
  if (!rs::sameX87Control(finalWord, clientWord)) {
    ++host.failures;
    host.log->line("HOST ERROR the x87 control word is " + hex4(finalWord) + " after the module's calls, " +
                   hex4(clientWord) + " before");
  }
#endif
  host.module.reset();
  const int rc = host.failures ? 1 : 0;
  host.log->line("HOST rc=" + std::to_string(rc));
  return rc;
}
