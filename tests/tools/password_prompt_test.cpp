// rastreabilidade asking for the password on a terminal (a pseudo-terminal
// here, the tool's controlling terminal): a signal while the answer is
// typed without echo gives the terminal its echo back before the tool ends
// by that signal, whatever the shell does afterwards.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

// The tool started in a session of its own whose controlling terminal is
// a new pseudo-terminal; the test holds the terminal's master side.
class ToolOnATerminal {
 public:
  explicit ToolOnATerminal(const std::vector<std::string>& arguments) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const std::string slave = ptsname(master_);
    std::vector<std::string> args{RS_CLI_TOOL};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // No password in the environment: the tool asks.
    std::string path = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    char* envp[] = {path.data(), nullptr};
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int fd = open(slave.c_str(), O_RDWR);  // the session's controlling terminal
      if (fd < 0) _exit(126);
      dup2(fd, STDIN_FILENO);
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      for (int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      execve(argv[0], argv.data(), envp);
      _exit(127);
    }
  }
  ~ToolOnATerminal() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  ToolOnATerminal(const ToolOnATerminal&) = delete;
  ToolOnATerminal& operator=(const ToolOnATerminal&) = delete;

  bool started() const { return master_ >= 0 && pid_ > 0; }

  // Reads what the tool writes on the terminal until `text` shows or 30 s pass.
  bool waitFor(const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (screen_.find(text) == std::string::npos && std::chrono::steady_clock::now() < until) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      screen_.append(buf, static_cast<size_t>(n));
    }
    return screen_.find(text) != std::string::npos;
  }
  // Whether the terminal echoes what is typed.
  bool echoes() const {
    termios t{};
    return tcgetattr(master_, &t) == 0 && (t.c_lflag & ECHO) != 0;
  }
  void type(const std::string& keys) const { (void)!write(master_, keys.data(), keys.size()); }
  void signal(int s) const { kill(pid_, s); }
  // The signal that ended the tool, or 0 when it exited.
  int endingSignal() {
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  const std::string& screen() const { return screen_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string screen_;
};

TEST(PasswordPrompt, ASignalWhileTypingGivesTheTerminalItsEchoBack) {
  rs::test::TempDir dir;
  struct Case {
    const char* name;
    int signal;
    const char* keys;  // typed instead of sending the signal
  };
  for (const Case c : {Case{"Ctrl+C", SIGINT, "\x03"}, Case{"SIGTERM", SIGTERM, nullptr},
                       Case{"SIGHUP", SIGHUP, nullptr}}) {
    SCOPED_TRACE(c.name);
    ToolOnATerminal tool({"--db", "embedded:" + dir.file("planta.db"), "--user", "demo", "--pdf",
                          dir.file("relatorio.pdf")});
    ASSERT_TRUE(tool.started()) << std::strerror(errno);
    ASSERT_TRUE(tool.waitFor("Password for demo: ")) << tool.screen();
    // The prompt is written before echo goes off: wait for the tool to get
    // there, then type part of an answer, unseen.
    for (int i = 0; i < 300 && tool.echoes(); ++i) usleep(10'000);
    ASSERT_FALSE(tool.echoes());
    tool.type("sec");
    if (c.keys) tool.type(c.keys);
    else tool.signal(c.signal);
    EXPECT_EQ(tool.endingSignal(), c.signal) << tool.screen();
    EXPECT_TRUE(tool.echoes()) << "the terminal was left without echo";
    EXPECT_EQ(tool.screen().find("sec"), std::string::npos) << tool.screen();
  }
}

}  // namespace
