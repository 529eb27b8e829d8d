// POSIX backend: the remembered temporary file removed from a signal handler.
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "platform/base/interrupt.h"

namespace platform {
namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// Two places for the path of the file to remove, taken in turn, so that a new path is
// never written where a handler (on another thread, while this one goes on) may still be
// reading the one before. The handler reads the path of the place `remembered` names, -1
// for none; the store that names a place comes after its path is whole.
char rememberedPaths[2][PATH_MAX];
std::atomic<int> remembered{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads it");
int nextPlace = 0;
bool handlersInstalled = false;

// Async-signal-safe calls only. SA_RESETHAND has restored the default action, and the
// interrupt raised again here takes it as soon as the handler returns.
void RemoveRememberedFile(int interrupt) {
  const int place = remembered.load(std::memory_order_acquire);
  if (place >= 0) unlink(rememberedPaths[place]);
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

}  // namespace

void RememberTemporaryFile(const char* path) {
  if (!handlersInstalled) {
    InstallHandlers();
    handlersInstalled = true;
  }
  remembered.store(-1, std::memory_order_release);
  // A path longer than the system takes cannot be created either.
  const std::size_t length = std::strlen(path);
  if (length >= PATH_MAX) return;
  const int place = nextPlace;
  nextPlace = 1 - place;
  std::memcpy(rememberedPaths[place], path, length + 1);
  remembered.store(place, std::memory_order_release);
}

void ForgetTemporaryFile() { remembered.store(-1, std::memory_order_release); }

}  // namespace platform
