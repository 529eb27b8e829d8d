// One timed run of a program as a child process (fork, exec, wait4): its wall time, how it
// ended, its peak resident size, the bytes it read and what it wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct Command {
  std::vector<std::string> argv;  // argv[0] is the file executed
  // NAME=VALUE settings laid over the harness's own environment.
  std::vector<std::string> environment;
};

struct RunResult {
  double seconds = 0;
  bool timedOut = false;
  int exitCode = -1;  // -1 when a signal ended it
  int signal = 0;
  long peakRssKiB = 0;  // wait4's ru_maxrss
  // The bytes it read through read, pread, readv, sendfile and copy_file_range, its
  // threads' included (rchar of /proc/PID/io; a file it maps is not counted); -1 unknown.
  long long bytesRead = -1;
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs `command` with its standard output and error in files of `scratch`, its input
// from /dev/null. A run still going after `limitSeconds` is killed and marked timed out.
RunResult RunChild(const Command& command, const std::filesystem::path& scratch,
                   double limitSeconds);

// The whole content of `file`; empty when it cannot be read.
std::string ReadWhole(const std::filesystem::path& file);

// Writes every dirty page out and drops the page, inode and dentry caches, so that the
// next run reads from the disk; false when the system does not let this process (not root).
bool DropCaches();

// Writes every dirty page out, so that one run's write-back does not slow the next.
void FlushWrites();

// Set by SIGINT and SIGTERM, which the child receives too; the harness then stops after
// the run under way and cleans up.
bool Interrupted();
void CatchInterruptions();

}  // namespace bench
