#include "tools/secret_input.h"

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <ostream>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>
#endif

#include "base/text_encoding.h"
#include "tools/interrupt_cleanup.h"

namespace rs::tools {

namespace {

#ifdef _WIN32
// The console's input and output, opened by name: the tool's own standard
// streams may be redirected files.
class Console {
 public:
  Console()
      : in_(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr)),
        out_(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr)) {}
  ~Console() {
    if (in_ != INVALID_HANDLE_VALUE) CloseHandle(in_);
    if (out_ != INVALID_HANDLE_VALUE) CloseHandle(out_);
  }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  std::optional<std::string> ask(const std::string& prompt) {
    DWORD mode = 0;
    if (in_ == INVALID_HANDLE_VALUE || out_ == INVALID_HANDLE_VALUE || !GetConsoleMode(in_, &mode)) return std::nullopt;
    write(prompt);
    SetConsoleMode(in_, (mode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT);
    std::wstring answer;
    wchar_t c = 0;
    DWORD read = 0;
    while (ReadConsoleW(in_, &c, 1, &read, nullptr) && read == 1 && c != L'\r' && c != L'\n') answer += c;
    SetConsoleMode(in_, mode);
    write("\r\n");
    std::string text = wideToUtf8(answer);
    SecureZeroMemory(answer.data(), answer.size() * sizeof(wchar_t));
    return text;
  }

 private:
  void write(const std::string& text) {
    const std::wstring w = utf8ToWide(text);
    DWORD written = 0;
    WriteConsoleW(out_, w.data(), DWORD(w.size()), &written, nullptr);
  }
  HANDLE in_;
  HANDLE out_;
};
#else
// While an answer is typed with echo off, a signal that ends the tool
// (Ctrl+C, kill, a closed terminal) first gives the terminal its settings
// back: a shell such as dash does not restore them, and the user would
// type blind afterwards. The handler only calls tcsetattr, write,
// sigaction and raise on what is stored here beforehand.
int askingFd = -1;
termios settingsBeforeAsking{};
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void restoreTerminalAndDie(int signal) {
  const int saved = errno;
  tcsetattr(askingFd, TCSAFLUSH, &settingsBeforeAsking);
  [[maybe_unused]] const ssize_t written = ::write(askingFd, "\n", 1);  // the line the user did not end
  raiseWithDefaultAction(signal);
  errno = saved;
}

// Echo off on `fd` for its lifetime, with the handlers above; the
// previous settings and handlers come back when it ends. A signal the
// parent chose to ignore (nohup) stays ignored.
class EchoOff {
 public:
  EchoOff(int fd, const termios& saved) {
    askingFd = fd;
    settingsBeforeAsking = saved;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      struct sigaction action {};
      action.sa_handler = restoreTerminalAndDie;
      sigemptyset(&action.sa_mask);
      for (int other : kEndingSignals) sigaddset(&action.sa_mask, other);
      sigaction(kEndingSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &action, nullptr);
    }
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    quiet.c_lflag |= ICANON;
    tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  ~EchoOff() {
    tcsetattr(askingFd, TCSAFLUSH, &settingsBeforeAsking);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &previous_[i], nullptr);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  struct sigaction previous_[std::size(kEndingSignals)] {};
};

// The controlling terminal, with echo off while the answer is typed.
class Terminal {
 public:
  Terminal() : fd_(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  ~Terminal() {
    if (fd_ >= 0) close(fd_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  std::optional<std::string> ask(const std::string& prompt) {
    termios saved{};
    if (fd_ < 0 || tcgetattr(fd_, &saved) != 0) return std::nullopt;
    put(prompt);
    std::string answer;
    {
      const EchoOff echoOff(fd_, saved);
      char c = 0;
      while (::read(fd_, &c, 1) == 1 && c != '\n' && c != '\r') answer += c;
    }
    put("\n");
    return answer;
  }

 private:
  void put(const std::string& text) {
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += size_t(n);
    }
  }
  int fd_;
};
#endif

}  // namespace

std::optional<std::string> askSecret(const std::string& prompt) {
#ifdef _WIN32
  return Console().ask(prompt);
#else
  return Terminal().ask(prompt);
#endif
}

std::optional<std::string> environmentText(const char* name) {
#ifdef _WIN32
  const std::wstring wideName = utf8ToWide(name);
  const wchar_t* value = _wgetenv(wideName.c_str());
  if (!value || !*value) return std::nullopt;
  return wideToUtf8(value);
#else
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
#endif
}

std::string secretOption(const CommandLine& cl, const std::string& option, const char* environmentVariable,
                         const std::string& prompt, std::ostream& warnings) {
  if (auto given = cl.value(option)) {
    warnings << "warning: " << option << " on the command line can be read by other users of this machine; set "
             << environmentVariable << " or let the tool ask for it\n";
    return *given;
  }
  if (auto fromEnvironment = environmentText(environmentVariable)) return *fromEnvironment;
  if (auto typed = askSecret(prompt); typed && !typed->empty()) return *typed;
  throw UsageError("no password: set " + std::string(environmentVariable) +
                   " or run the tool on a terminal, which asks for it");
}

void wipeOptionValue(int argc, char** argv, const std::string& option) {
#ifdef _WIN32
  (void)argc, (void)argv, (void)option;
#else
  const std::string inlinePrefix = option + "=";
  for (int i = 1; i < argc; ++i) {
    if (option == argv[i] && i + 1 < argc) {
      std::memset(argv[i + 1], '*', std::strlen(argv[i + 1]));
      ++i;
    } else if (std::strncmp(argv[i], inlinePrefix.c_str(), inlinePrefix.size()) == 0) {
      char* value = argv[i] + inlinePrefix.size();
      std::memset(value, '*', std::strlen(value));
    }
  }
#endif
}

}  // namespace rs::tools
