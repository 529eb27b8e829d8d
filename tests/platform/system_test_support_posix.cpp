// What the system-service tests ask of Linux.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/platform/system_test_support.h"

namespace system_tests {

// Implements the shared test helpers with POSIX calls and /proc.
void SetEnvironmentValue(const char* name, const char* value) {
  if (value != nullptr) {
    // The 1 makes setenv replace a value already set; with 0 the old one would stay.
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

bool RunningAsRoot() { return geteuid() == 0; }

bool HoldsUnnamedFiles(const std::filesystem::path& folder) {
  // An O_TMPFILE file has no name, so closing it is all the clean-up needed.
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

int OpenHandles() {
  int count = 0;
  // The iterator's own descriptor is counted too, so compare two counts rather than reading one as
  // exact.
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

std::pair<std::uint64_t, std::uint64_t> NativeIdentity(const std::filesystem::path& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return {0, 0};
  return {status.st_dev, status.st_ino};
}

}  // namespace system_tests
