// The tools' process settings, checked in a child process so that the test
// runner keeps its own.
#include "tools/process_hardening.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ProcessHardening, AProcessThatHoldsSecretsIsNotDumpable) {
  ASSERT_EQ(prctl(PR_GET_DUMPABLE), 1) << "the runner itself should be dumpable, or this proves nothing";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rs::tools::keepSecretsOutOfCoreDumps();
    _exit(prctl(PR_GET_DUMPABLE) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
