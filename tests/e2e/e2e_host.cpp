// A small stand-in for the ERP's desktop client: it opens a main window,
// makes it the active window, loads the test DLL, calls its entry on the
// user-interface thread (which shows a modal window), unloads the DLL and
// exits with the entry's result.
//   rs_e2e_host.exe <dll> <log file> [entry]
// The entry is RsE2E_ShowTestForm unless named. With a named entry the host
// also keeps its window up, handling messages, for a few seconds after the
// call, so that the test can see who is active then.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

LRESULT CALLBACK hostProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(h, msg, wp, lp); }

// Handles the messages waiting, for `ms` milliseconds.
void pump(DWORD ms) {
  DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(20);
  } while (GetTickCount() - start < ms);
}

void note(const wchar_t* log, const std::string& text) {
  if (FILE* f = _wfopen(log, L"ab")) {
    std::fputs((text + "\n").c_str(), f);
    std::fclose(f);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 3) return 2;
  const wchar_t* log = argv[2];

  WNDCLASSW wc{};
  wc.lpfnWndProc = hostProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"RsE2EHost";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  RegisterClassW(&wc);
  HWND main = CreateWindowW(L"RsE2EHost", L"ERP (host de teste)", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024, 740,
                            nullptr, nullptr, instance, nullptr);

  const bool named = argc >= 4;
  // The ERP's main window is the active one when it calls the module.
  ShowWindow(main, SW_SHOW);
  UpdateWindow(main);
  SetForegroundWindow(main);
  SetActiveWindow(main);
  pump(named ? 1500 : 0);
  if (named) note(log, std::string("HOST_READY active=") + (GetActiveWindow() == main ? "1" : "0"));

  HMODULE dll = LoadLibraryW(argv[1]);
  if (!dll) {
    note(log, "HOST cannot load the DLL: " + std::to_string(GetLastError()));
    return 3;
  }
  using Entry = int (*)(const wchar_t*, HWND);
  std::string entryName;
  for (const wchar_t* c = named ? argv[3] : L"RsE2E_ShowTestForm"; *c; ++c) entryName += char(*c);  // ASCII names
  auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(dll, entryName.c_str())));
  int rc = entry ? entry(log, main) : 4;
  if (named) {
    note(log, std::string("HOST_AFTER active=") + (GetActiveWindow() == main ? "1" : "0") +
                  " enabled=" + (IsWindowEnabled(main) ? "1" : "0"));
    pump(4000);
  }
  BOOL freed = FreeLibrary(dll);
  note(log, "HOST rc=" + std::to_string(rc) + " freed=" + std::to_string(freed) +
                " enabled=" + std::to_string(IsWindowEnabled(main) ? 1 : 0));
  DestroyWindow(main);
  LocalFree(argv);
  return rc;
}
