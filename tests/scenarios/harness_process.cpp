// Child processes: the program started with its output in files or on a terminal,
// watched, stopped and reaped, and the helper tools the sandbox runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "tests/scenarios/harness_parts.h"
#include "tests/scenarios/scenario_harness.h"

// Starts a program with fork and exec, follows it through a Child and hands its wait status to the
// sandbox for judging. Spawn yields the process id and, when a terminal is wanted, the descriptor
// that the Child's constructor gives to a reader thread. WaitFor, StopWhen, Reap and the
// destructor may each collect the process, and they share reaped_ and status_, so that it is
// waited for once and never signalled afterwards. Finish comes last, because it reaps, drains the
// terminal and only then lets the sandbox check what was written. RunTool stands apart and simply
// blocks until its helper ends.
extern char** environ;

namespace scenario {
namespace {

// Long enough for a slow machine or a sanitizer build; a run that takes longer has hung.
constexpr std::chrono::seconds kTimeLimit(120);
constexpr std::chrono::milliseconds kPollInterval(2);

}  // namespace

// A name with a slash is returned unchecked, and an empty folder between two colons means the
// current one.
std::string FindOnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  throw std::runtime_error("launcher not found on PATH: " + name);
}

std::vector<std::string> Environment(const std::set<std::string>& replaced,
                                     const std::vector<std::string>& added) {
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string text = *variable;
    if (replaced.count(text.substr(0, text.find('='))) == 0) environment.push_back(text);
  }
  environment.insert(environment.end(), added.begin(), added.end());
  return environment;
}

int RunTool(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            const fs::path& folder) {
  std::vector<char*> argv;
  // The arrays only borrow the strings' bytes, so `command` and `environment` must stay unchanged
  // until the spawn call returns.
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait; without the retry, the untouched status 0 would read as a
  // successful exit.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Every text is prepared before the fork, so the child only changes folder, files and image.
pid_t Spawn(const std::string& file, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment, const fs::path& folder,
            const fs::path& output, const fs::path& errors, int terminalColumns, int* terminal) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& variable : environment) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  envp.push_back(nullptr);
  const std::string folderText = folder.string();
  const std::string outputText = output.string();
  const std::string errorsText = errors.string();

  *terminal = -1;
  int terminalSide = -1;
  if (terminalColumns > 0) {
    termios raw{};
    // Raw mode keeps the terminal from turning each line feed into CR LF, so the reader gets the
    // bytes as the program wrote them.
    cfmakeraw(&raw);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(terminalColumns);
    if (openpty(terminal, &terminalSide, nullptr, &raw, &size) != 0) {
      throw std::system_error(errno, std::generic_category(), "openpty");
    }
  }
  // Taken before the fork so the child can notice a parent that died before prctl took effect, for
  // which no death signal would come. Linux ties that signal to the thread that forked, so this
  // thread must outlive the run.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid == 0) {
    // A test process that dies takes its run with it, instead of leaving it to go on.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(125);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outputText.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = terminalSide >= 0
                        ? terminalSide
                        : open(errorsText.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (*terminal >= 0) close(*terminal);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(folderText.c_str()) != 0) {
      _exit(126);
    }
    // On success this does not return. The codes 125, 126 and 127 tell apart a failed death-signal
    // setup, failed files or folder, and a failed exec; _exit keeps the child from flushing
    // buffers copied from the test process.
    execve(file.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // While the parent held this side open, the reader would never see the terminal hang up when the
  // program ends.
  if (terminalSide >= 0) close(terminalSide);
  return pid;
}

Child::Child(Sandbox& sandbox, pid_t pid, std::optional<fs::path> transcript, int terminal)
    : sandbox_(sandbox), pid_(pid), transcript_(std::move(transcript)) {
  if (terminal < 0) return;
  // Read as it comes, so that the program never waits on a full terminal, and kept whole
  // in the file the run's standard error goes to otherwise. Once the run has ended, what
  // is left is read until the terminal stays quiet.
  terminalReader_ = std::thread([this, terminal, file = sandbox_.runFolder_ / "errors.txt"] {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    char buffer[4096];
    for (;;) {
      pollfd ready{terminal, POLLIN, 0};
      // A timeout gives 0 and ends the loop only once ended_ is set; a hang-up or error with
      // nothing to read ends it at once.
      const int polled = poll(&ready, 1, 50);
      if (polled > 0 && (ready.revents & POLLIN) != 0) {
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0) break;
        out.write(buffer, got);
        out.flush();
      } else if (polled != 0 || ended_) {
        break;
      }
    }
    close(terminal);
  });
}

// Covers a test that leaves before Finish: SIGKILL also ends a stopped process, and a thread still
// joinable at destruction would terminate the whole test program.
Child::~Child() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  StopTerminalReader();
}

void Child::StopTerminalReader() {
  ended_ = true;
  if (terminalReader_.joinable()) terminalReader_.join();
}

// The condition is tested once more after the end is noticed, so something the program did just
// before exiting still counts.
bool Child::WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const bool ended = reaped_ || waitpid(pid_, &status_, WNOHANG) == pid_;
    if (ended) reaped_ = true;
    if (condition()) return true;
    if (ended || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Rereads the log from its start on each call, so an event left there by an earlier run matches
// too.
bool Child::TranscriptHas(const std::function<bool(const Event&)>& wanted) const {
  for (const std::string& line :
       CompleteLines(transcript_ ? *transcript_ : sandbox_.Native(kTranscriptFile))) {
    const auto event = ParseEvent(line);
    if (event && wanted(*event)) return true;
  }
  return false;
}

// On true the program is left stopped, so what the condition saw still holds, and the caller must
// Resume or Kill it before Finish. Unlike WaitFor, a program that has ended gives false without
// testing the condition.
bool Child::StopWhen(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!reaped_) {
    kill(pid_, SIGSTOP);
    int status = 0;
    // WUNTRACED makes this block until the stop has really taken effect; any other status means
    // the program ended first.
    if (waitpid(pid_, &status, WUNTRACED) == pid_ && !WIFSTOPPED(status)) {
      reaped_ = true;
      status_ = status;
      return false;
    }
    if (condition()) return true;
    kill(pid_, SIGCONT);
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

void Child::Resume() {
  if (!reaped_) kill(pid_, SIGCONT);
}

// Counts all bytes the process got from read calls, cached ones included, so callers compare two
// readings: the interrupted copy test waits for 64 MiB more than its first. Gives 0 when the
// counter cannot be read.
std::uint64_t Child::BytesRead() const {
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  std::string field;
  std::uint64_t value = 0;
  while (io >> field >> value) {
    if (field == "rchar:") return value;
  }
  return 0;
}

// Only sends the signal; Finish still has to collect the status.
void Child::Kill() {
  if (!reaped_) kill(pid_, SIGKILL);
}

// The limit runs from this call, not from the program's start. A stopped program is not reported
// here, so it would use up the whole limit and count as hung.
void Child::Reap() {
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  while (!reaped_) {
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
      reaped_ = true;
    } else if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      reaped_ = true;
      hung_ = true;
    } else {
      std::this_thread::sleep_for(kPollInterval);
    }
  }
}

Outcome Child::Finish(const std::vector<fs::path>& writable) {
  Reap();
  StopTerminalReader();
  sandbox_.SettleWine();
  if (hung_) {
    ADD_FAILURE() << "the program did not end within " << kTimeLimit.count() << " s and was killed";
  }
  sandbox_.ExpectOnlyWritten(writable);
  // A hung run's transcript is withheld, so its missing end is not reported as a second failure.
  return sandbox_.Collect(status_, hung_ ? std::nullopt : transcript_);
}

}  // namespace scenario
