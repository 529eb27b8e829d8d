// POSIX backend: the remembered temporary file removed from a signal handler.
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "platform/common/interrupt.h"

namespace platform {
namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// The path of the file to remove, read by the handler only while `remembered` is set.
char rememberedPath[PATH_MAX];
volatile std::sig_atomic_t remembered = 0;
bool handlersInstalled = false;

// Async-signal-safe calls only. SA_RESETHAND has restored the default action, and the
// interrupt raised again here takes it as soon as the handler returns.
void RemoveRememberedFile(int interrupt) {
  if (remembered != 0) unlink(rememberedPath);
  raise(interrupt);
}

// An interrupt that is ignored, or handled by someone else, is left as it is.
void InstallHandlers() {
  for (const int interrupt : kInterrupts) {
    struct sigaction current {};
    if (sigaction(interrupt, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = RemoveRememberedFile;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(interrupt, &action, nullptr);
  }
}

// Holds the interrupts back while the remembered path changes, so that the handler never
// reads one half-written.
class InterruptsHeld {
 public:
  InterruptsHeld() {
    sigset_t interrupts;
    sigemptyset(&interrupts);
    for (const int interrupt : kInterrupts) sigaddset(&interrupts, interrupt);
    sigprocmask(SIG_BLOCK, &interrupts, &previous_);
  }
  ~InterruptsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

void RememberTemporaryFile(const char* path) {
  if (!handlersInstalled) {
    InstallHandlers();
    handlersInstalled = true;
  }
  // A path longer than the system takes cannot be created either.
  const std::size_t length = std::strlen(path);
  InterruptsHeld held;
  remembered = 0;
  if (length < sizeof rememberedPath) {
    std::memcpy(rememberedPath, path, length + 1);
    remembered = 1;
  }
}

void ForgetTemporaryFile() { remembered = 0; }

}  // namespace platform
