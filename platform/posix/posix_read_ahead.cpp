// POSIX backend: reading ahead of the walk. Once the search finds the disk slow to answer
// (most listings of late took longer than the system's caches take), background threads
// read the folders below the one it has listed, in the order the walk will ask for them,
// with the stat of every entry, so that a cold disk is read in parallel and the walk, which
// stays on the one thread of the program, finds what it asks for in the system's caches.
// They only read: what the search answers is read by the search itself, as without them.
// Where the caches hold the tree already, no thread is started: they would only compete.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

// How many folders the threads may read before the walk has listed them, so that what they
// bring into the caches is still there when the walk comes, and their list stays small.
constexpr std::size_t kFoldersAhead = 2048;
constexpr unsigned kMostThreads = 16;
// A listing slower than this was read from the disk; when half of the last 32 were, the
// threads start.
constexpr auto kSlowListing = std::chrono::microseconds(200);
constexpr int kSlowOfLast32 = 16;

struct ReadAhead {
  std::mutex lock;
  // A condition of POSIX threads on the mutex's own pthread mutex, which is what
  // std::condition_variable is; but libstdc++ 12 exports its wait at GLIBCXX_3.4.30, which
  // the C++ run time of GCC 11 (RHEL 9) lacks.
  pthread_cond_t wake = PTHREAD_COND_INITIALIZER;
  // The folder whose tree is read, and the folders still to read, the next one last.
  std::string root;
  std::vector<std::string> pending;
  // Bumped when the walk moves to another tree: what a thread read for the old one is let go.
  unsigned long generation = 0;
  std::size_t readAhead = 0;
  unsigned threads = 0;
  // One bit for each of the last listings: set when it was slow.
  std::uint32_t slowListings = 0;
};

// Never destroyed, so that a thread still reading at the program's end finds it intact.
ReadAhead* state = new ReadAhead;

bool IsDots(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Reads the folder at `path` and the stat of each entry; the real folders in it on the same
// file system, last in the walk's order first.
std::vector<std::string> ReadFolder(const std::string& path) {
  std::vector<std::string> folders;
  const int opened = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (opened < 0) return folders;
  struct stat folder {};
  FolderListing listing;
  if (fstat(opened, &folder) == 0 && posixReadListing(opened, listing)) {
    for (auto at = listing.entries.rbegin(); at != listing.entries.rend(); ++at) {
      struct stat entry {};
      if (fstatat(opened, at->name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISDIR(entry.st_mode) && entry.st_dev == folder.st_dev && !IsDots(at->name.c_str())) {
        folders.push_back(path + "/" + at->name);
      }
    }
  }
  close(opened);
  return folders;
}

void Work() {
  ReadAhead& ahead = *state;
  std::unique_lock<std::mutex> held(ahead.lock);
  for (;;) {
    while (ahead.pending.empty() || ahead.readAhead >= kFoldersAhead) {
      pthread_cond_wait(&ahead.wake, held.mutex()->native_handle());
    }
    const std::string path = std::move(ahead.pending.back());
    ahead.pending.pop_back();
    const unsigned long generation = ahead.generation;
    ++ahead.readAhead;
    held.unlock();
    std::vector<std::string> below = ReadFolder(path);
    held.lock();
    if (generation != ahead.generation) continue;
    for (std::string& folder : below) ahead.pending.push_back(std::move(folder));
    for (std::size_t i = 0; i < below.size() && i < ahead.threads; ++i) {
      pthread_cond_signal(&ahead.wake);
    }
  }
}

// A child made by fork has none of the threads, and the lock as the fork found it.
void LockForFork() { state->lock.lock(); }
void UnlockAfterFork() { state->lock.unlock(); }
void StartAfresh() { state = new ReadAhead; }

void StartThreads(ReadAhead& ahead) {
  if (ahead.threads == 0) {
    static const bool forkHandled = pthread_atfork(LockForFork, UnlockAfterFork, StartAfresh) == 0;
    if (!forkHandled) return;
  }
  const unsigned wanted = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
  for (; ahead.threads < wanted; ++ahead.threads) std::thread(Work).detach();
}

bool Below(const std::string& folder, const std::string& root) {
  return folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
         folder[root.size()] == '/';
}

}  // namespace

void posixReadAheadBelow(const std::string& folder, const std::vector<std::string>& children,
                         std::chrono::steady_clock::duration took) {
  ReadAhead& ahead = *state;
  const std::lock_guard<std::mutex> held(ahead.lock);
  if (!ahead.root.empty() && (folder == ahead.root || Below(folder, ahead.root))) {
    // The walk has come this far: the threads may go as much further.
    if (ahead.readAhead > 0) --ahead.readAhead;
    pthread_cond_signal(&ahead.wake);
    return;
  }
  ahead.slowListings = (ahead.slowListings << 1) | (took > kSlowListing ? 1u : 0u);
  if (children.empty() || std::bitset<32>(ahead.slowListings).count() < kSlowOfLast32) return;
  ++ahead.generation;
  ahead.root = folder;
  ahead.pending.clear();
  for (auto at = children.rbegin(); at != children.rend(); ++at) {
    ahead.pending.push_back(folder + "/" + *at);
  }
  ahead.readAhead = 0;
  StartThreads(ahead);
  pthread_cond_broadcast(&ahead.wake);
}

}  // namespace platform
