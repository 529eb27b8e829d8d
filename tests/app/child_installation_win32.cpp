// The Windows build has no fork: an installation that would end the test's process is
// not run there.
#include <gtest/gtest.h>

#include "tests/app/child_installation.h"

namespace child_installation {

bool ChildProcessesCanBeRun() { return false; }

Run RunInChildProcess(const std::filesystem::path&, const std::function<void()>&) {
  ADD_FAILURE() << "this build runs no installation in a child process";
  return Run{};
}

Run KillInChildProcess(const std::filesystem::path&, std::chrono::microseconds) {
  ADD_FAILURE() << "this build runs no installation in a child process";
  return Run{};
}

}  // namespace child_installation
