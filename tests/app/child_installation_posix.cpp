// The installation run in a child process of the Linux build, made by fork, so that it
// ends as the program ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "app/installer_app.h"
#include "platform/common/faults.h"
#include "platform/process.h"
#include "tests/app/child_installation.h"

namespace child_installation {
namespace fs = std::filesystem;

namespace {

// The file a child writes its count of injected faults to, whichever way it ends.
std::string injectedFile;
void WriteInjectedCount() { std::ofstream(injectedFile) << platform::faults::Injected(); }

[[noreturn]] void RunInChild(const fs::path& work, const std::function<void()>& prepare) {
  // What the scripted interface says on the terminal is in the transcript too.
  std::freopen("/dev/null", "w", stderr);
  std::atexit(WriteInjectedCount);
  StartAfresh(work);
  if (prepare) prepare();
  InstallerApp application;
  application.InitInstance();
  platform::exit(static_cast<int>(application.RunOutcome()));
}

}  // namespace

bool ChildProcessesCanBeRun() { return true; }

namespace {

pid_t StartChild(const fs::path& work, const std::function<void()>& prepare) {
  injectedFile = (work / "injected").string();
  std::error_code ignored;
  fs::remove(injectedFile, ignored);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) RunInChild(work, prepare);
  return child;
}

Run WaitForChild(pid_t child) {
  Run run;
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  std::ifstream(injectedFile) >> run.injected;
  return run;
}

}  // namespace

Run RunInChildProcess(const fs::path& work, const std::function<void()>& prepare) {
  return WaitForChild(StartChild(work, prepare));
}

// A child that has ended already is a zombie until it is waited for, which the signal
// leaves as it was.
Run KillInChildProcess(const fs::path& work, std::chrono::microseconds delay) {
  const pid_t child = StartChild(work, {});
  std::this_thread::sleep_for(delay);
  kill(child, SIGKILL);
  return WaitForChild(child);
}

}  // namespace child_installation
