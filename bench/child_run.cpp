// Only the running of child processes and the cache controls they are timed under.
#include "bench/child_run.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

extern char** environ;

namespace bench {
namespace {

volatile std::sig_atomic_t interrupted = 0;
volatile pid_t runningChild = 0;

// Notes the interruption and ends the child under way.
void OnInterruption(int) {
  interrupted = 1;
  if (runningChild > 0) kill(runningChild, SIGKILL);
}

// The texts as execve takes them, ending with a null pointer.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The harness's environment with `settings` laid over it.
std::vector<std::string> Environment(const std::vector<std::string>& settings) {
  std::vector<std::string> environment;
  const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    bool overridden = false;
    for (const std::string& setting : settings) overridden |= nameOf(setting) == nameOf(*entry);
    if (!overridden) environment.emplace_back(*entry);
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  return environment;
}

// `file` opened, made empty, for a child to write to.
int OpenOutput(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + file.string() + ": " + strerror(errno));
  return fd;
}

// The rchar line of /proc/`process`/io, which an ended process not yet reaped still has;
// -1 when there is none.
long long BytesRead(pid_t process) {
  std::ifstream io("/proc/" + std::to_string(process) + "/io");
  for (std::string line; std::getline(io, line);) {
    if (line.rfind("rchar: ", 0) == 0) return std::stoll(line.substr(7));
  }
  return -1;
}

}  // namespace

RunResult RunChild(const Command& command, const std::filesystem::path& scratch,
                   double limitSeconds) {
  std::vector<std::string> arguments = command.argv;
  std::vector<std::string> environment = Environment(command.environment);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  const std::filesystem::path outputFile = scratch / "stdout", errorFile = scratch / "stderr";
  const int output = OpenOutput(outputFile), errors = OpenOutput(errorFile);
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);

  // A child's peak resident size counts the memory it had from the harness by fork, before
  // its exec: what the harness freed goes back to the system first.
  malloc_trim(0);
  RunResult result;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    dprintf(STDERR_FILENO, "cannot run %s: %s\n", argv[0], strerror(errno));
    _exit(127);
  }
  close(input);
  close(output);
  close(errors);
  if (child < 0) throw std::runtime_error(std::string("fork: ") + strerror(errno));
  runningChild = child;

  // The child's pidfd becomes readable when it ends, so the wait can have a time limit.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (pidfd >= 0) {
    pollfd ended{pidfd, POLLIN, 0};
    int ready;
    do {
      ready = poll(&ended, 1, static_cast<int>(limitSeconds * 1000));
    } while (ready < 0 && errno == EINTR && !interrupted);
    if (ready == 0) {
      kill(child, SIGKILL);
      result.timedOut = true;
    }
    close(pidfd);
  }
  // Waited for without reaping, so that its /proc entry still holds what it read.
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.bytesRead = BytesRead(child);
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  runningChild = 0;

  result.peakRssKiB = usage.ru_maxrss;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.output = ReadWhole(outputFile);
  result.errors = ReadWhole(errorFile);
  return result;
}

std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool DropCaches() {
  sync();
  const int control = open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
  if (control < 0) return false;
  const bool dropped = write(control, "3\n", 2) == 2;
  close(control);
  return dropped;
}

void FlushWrites() { sync(); }

bool Interrupted() { return interrupted != 0; }

void CatchInterruptions() {
  struct sigaction action {};
  action.sa_handler = OnInterruption;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace bench
