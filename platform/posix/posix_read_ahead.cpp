// POSIX backend: reading ahead of the walk. Once the search finds the disk slow to answer
// (most of the walk's listings of late waited on the disk), background threads read the
// folders the walk has still to list, in the order it will ask for them, and hold each
// listing with the folder's stamp, so that a cold disk is read in parallel. The walk, which
// stays on the one thread of the program and alone decides what is listed, takes a held
// listing in place of reading the folder again only while the folder's stamp is the one
// taken before the thread read it (see posix_listings.cpp); otherwise it reads it itself.
// Where the caches hold the tree already, no thread is started: they would only compete.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// How many listings the threads may hold that the walk has not reached, and how many names
// they may hold in all, so that their memory stays small whatever the tree.
constexpr std::size_t kFoldersAhead = 512;
constexpr std::size_t kHeldNames = 4096;
// How many folders may wait to be read: a very wide folder is read ahead only in part.
constexpr std::size_t kPendingFolders = 4096;
constexpr std::size_t kWakeBatch = 64;
constexpr unsigned kMostThreads = 16;
// A listing whose first read took longer than this, beyond what its entries take from the
// caches, waited on the disk; when half of the walk's last 32 did, the threads start.
constexpr auto kSlowListing = std::chrono::microseconds(20);
constexpr auto kSlowPerKilobyte = std::chrono::microseconds(16);
constexpr int kSlowOfLast32 = 16;

// Where a folder stands in the walk's order of a tree: the place of each folder on the way
// to it among the real folders of its parent. A folder comes before what lies below it.
using Place = std::vector<std::uint32_t>;

// A folder the walk has listed, with the real folders it named there in the walk's order and
// the place of the one it went into last.
struct Level {
  std::string folder;
  std::vector<std::string> children;
  std::size_t next = 0;
};

// A folder to read, and the device of the folder it was found in, unless the walk named it.
struct Pending {
  std::string folder;
  std::optional<dev_t> device;
};

struct HeldListing {
  std::string folder;
  ReadAheadListing read;
};

// A mutex that spins a little before it sleeps: the walk takes it twice a folder, and the
// threads hold it only for a few steps, so that sleeping on it would cost the walk more than
// the wait.
struct Lock {
  pthread_mutex_t mutex = PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP;
  void lock() { pthread_mutex_lock(&mutex); }
  void unlock() { pthread_mutex_unlock(&mutex); }
};

struct ReadAhead {
  Lock lock;
  // A condition of POSIX threads rather than std::condition_variable: libstdc++ 12 exports
  // its wait at GLIBCXX_3.4.30, which the C++ run time of GCC 11 (RHEL 9) lacks.
  pthread_cond_t wake = PTHREAD_COND_INITIALIZER;
  // The walk as its listings show it, its first folder first, in the first `depth` levels,
  // and the place of its last folder.
  std::vector<Level> walk;
  std::size_t depth = 0;
  Place walkedTo;
  // Whether the threads read the rest of this walk.
  bool reading = false;
  // The folders still to read, and the listings read and not yet taken, in the walk's order.
  std::map<Place, Pending> pending;
  std::map<Place, HeldListing> held;
  std::unordered_map<std::string, Place> heldFolders;
  std::size_t heldNames = 0;
  // Bumped when the walk moves to another tree: what a thread read for the old one is let go.
  unsigned long generation = 0;
  unsigned threads = 0;
  unsigned sleeping = 0;
  // The walk's own: one bit for each of its last listings, set when it was slow.
  std::uint32_t slowListings = 0;
  bool everyListingSlow = false;
};

// Never destroyed, so that a thread still reading at the program's end finds it intact.
ReadAhead* state = new ReadAhead;
thread_local bool onReadAheadThread = false;

// The native path of `name` in `folder`.
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? folder + name : folder + "/" + name;
}

// Lets go of the folders pending that the walk comes to last, beyond the bound.
void TrimPending(ReadAhead& ahead) {
  while (ahead.pending.size() > kPendingFolders)
    ahead.pending.erase(std::prev(ahead.pending.end()));
}

Place Below(const Place& place, std::size_t at) {
  Place below = place;
  below.push_back(static_cast<std::uint32_t>(at));
  return below;
}

void Unhold(ReadAhead& ahead, std::map<Place, HeldListing>::iterator at) {
  ahead.heldNames -= at->second.read.listing.entries.size();
  ahead.heldFolders.erase(at->second.folder);
  ahead.held.erase(at);
}

// Keeps what a thread read of `folder` unless the walk is past it, letting go of what the
// walk will come to last to make room.
void Hold(ReadAhead& ahead, const Place& place, const std::string& folder, ReadAheadListing read) {
  const std::size_t names = read.listing.entries.size();
  if (names > kHeldNames || place <= ahead.walkedTo || ahead.heldFolders.count(folder) > 0) {
    return;
  }
  while (!ahead.held.empty() &&
         (ahead.heldNames + names > kHeldNames || ahead.held.size() >= kFoldersAhead)) {
    const auto last = std::prev(ahead.held.end());
    if (last->first < place) return;
    Unhold(ahead, last);
  }
  ahead.heldNames += names;
  ahead.heldFolders.emplace(folder, place);
  ahead.held.emplace(place, HeldListing{folder, std::move(read)});
}

// The walk has listed `folder`, at `place`: what it has passed is not read, nor held, any
// longer. Its children are read from here when no thread has read the folder.
void WalkedTo(ReadAhead& ahead, const Place& place, const std::string& folder,
              const std::vector<std::string>& children) {
  ahead.walkedTo = place;
  const auto found = ahead.pending.find(place);
  const bool unread = found != ahead.pending.end() && found->second.folder == folder;
  ahead.pending.erase(ahead.pending.begin(), ahead.pending.upper_bound(place));
  while (!ahead.held.empty() && ahead.held.begin()->first <= place) {
    Unhold(ahead, ahead.held.begin());
  }
  if (!unread) return;
  for (std::size_t at = 0; at < children.size(); ++at) {
    ahead.pending.emplace(Below(place, at), Pending{Join(folder, children[at]), {}});
  }
  TrimPending(ahead);
}

// Whether a thread is to read the next folder pending: while the listings held are few, or
// it comes before one of them, which it then takes the place of.
bool ReadNext(const ReadAhead& ahead) {
  if (ahead.pending.empty()) return false;
  return (ahead.held.size() < kFoldersAhead && ahead.heldNames < kHeldNames) ||
         ahead.pending.begin()->first < std::prev(ahead.held.end())->first;
}

void LetGo(ReadAhead& ahead) {
  ++ahead.generation;
  ahead.reading = false;
  ahead.pending.clear();
  ahead.held.clear();
  ahead.heldFolders.clear();
  ahead.heldNames = 0;
}

// Reads the folder `pending` names into `read`, stamped before it is read as the listing
// cache asks; the folders in it, in the walk's order. A folder on another file system than
// the one it was found on is not read. A name the listing tells is a folder or no folder is
// taken at its word: a folder's own open tells its device, and only names of unknown type
// are stat'ed.
std::vector<Pending> ReadFolder(const Pending& pending, ReadAheadListing& read, bool& done) {
  std::vector<Pending> folders;
  done = false;
  const int opened = open(pending.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (opened < 0) return folders;
  read.readAt = Clock::now();
  done = fstat(opened, &read.status) == 0 &&
         (!pending.device || *pending.device == read.status.st_dev) &&
         posixReadListing(opened, read.listing);
  for (auto at = read.listing.entries.begin(); done && at != read.listing.entries.end(); ++at) {
    struct stat status {};
    // What a link leads to is only brought into the caches, for the walk's attributes.
    if (at->type == DT_LNK) fstatat(opened, at->name.c_str(), &status, 0);
    const bool folder = at->type == DT_DIR ||
                        (at->type == DT_UNKNOWN &&
                         fstatat(opened, at->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISDIR(status.st_mode));
    if (folder) folders.push_back({Join(pending.folder, at->name), read.status.st_dev});
  }
  close(opened);
  return folders;
}

void Work() {
  onReadAheadThread = true;
  ReadAhead& ahead = *state;
  std::unique_lock<Lock> held(ahead.lock);
  for (;;) {
    while (!ReadNext(ahead)) {
      ++ahead.sleeping;
      pthread_cond_wait(&ahead.wake, &ahead.lock.mutex);
      --ahead.sleeping;
    }
    auto next = ahead.pending.extract(ahead.pending.begin());
    const unsigned long generation = ahead.generation;
    held.unlock();
    ReadAheadListing read;
    bool done = false;
    std::vector<Pending> below = ReadFolder(next.mapped(), read, done);
    held.lock();
    if (generation != ahead.generation) continue;
    // The walk may have listed this folder meanwhile, itself: what lies below is still ahead.
    for (std::size_t at = 0; at < below.size(); ++at) {
      ahead.pending.emplace(Below(next.key(), at), std::move(below[at]));
    }
    TrimPending(ahead);
    // This thread goes on with the next folder; the others are woken for the rest.
    for (std::size_t i = 1; i < below.size() && i < ahead.threads; ++i) {
      pthread_cond_signal(&ahead.wake);
    }
    if (done) Hold(ahead, next.key(), next.mapped().folder, std::move(read));
  }
}

// A child made by fork has none of the threads, and the lock as the fork found it.
void LockForFork() { state->lock.lock(); }
void UnlockAfterFork() { state->lock.unlock(); }
void StartAfresh() { state = new ReadAhead; }

// The cores this process may run on, as a pinned or cgroup-limited run sees them.
unsigned UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) == 0) return CPU_COUNT(&cores);
  return std::thread::hardware_concurrency();
}

void StartThreads(ReadAhead& ahead) {
  if (ahead.threads == 0) {
    static const bool forkHandled = pthread_atfork(LockForFork, UnlockAfterFork, StartAfresh) == 0;
    if (!forkHandled) return;
  }
  const unsigned wanted = std::clamp(UsableCores(), 1u, kMostThreads);
  for (; ahead.threads < wanted; ++ahead.threads) {
    std::thread thread(Work);
    // Named so that they can be told apart from the program's others (in ps, top, a debugger).
    pthread_setname_np(thread.native_handle(), "tci-read-ahead");
    thread.detach();
  }
}

// Follows the walk to `folder`: true when it is the next of the real folders a level named,
// as the walk goes on; false when the walk starts anew there. The levels keep their storage
// from folder to folder, so that following the walk costs no allocation.
bool FollowWalk(ReadAhead& ahead, const std::string& folder,
                const std::vector<std::string>& children) {
  const std::size_t slash = folder.rfind('/');
  const std::string_view parent =
      slash == 0 ? std::string_view("/") : std::string_view(folder).substr(0, slash);
  const std::string_view name = std::string_view(folder).substr(slash + 1);
  auto& walk = ahead.walk;
  while (ahead.depth > 0 && walk[ahead.depth - 1].folder != parent) --ahead.depth;
  bool goesOn = false;
  if (ahead.depth > 0) {
    Level& level = walk[ahead.depth - 1];
    const auto at = std::find(level.children.begin() + static_cast<long>(level.next),
                              level.children.end(), name);
    goesOn = at != level.children.end();
    if (goesOn) level.next = static_cast<std::size_t>(at - level.children.begin()) + 1;
  }
  if (!goesOn) ahead.depth = 0;
  if (ahead.depth == walk.size()) walk.emplace_back();
  Level& level = walk[ahead.depth++];
  level.folder.assign(folder);
  level.children.assign(children.begin(), children.end());
  level.next = 0;
  return goesOn;
}

}  // namespace

void posixNoteListingRead(std::chrono::steady_clock::duration waited, std::size_t bytes) {
  if (onReadAheadThread) return;
  ReadAhead& ahead = *state;
  const bool slow = ahead.everyListingSlow ||
                    waited > kSlowListing + kSlowPerKilobyte * static_cast<long>(bytes) / 1024;
  ahead.slowListings = (ahead.slowListings << 1) | (slow ? 1u : 0u);
}

void posixReadAheadBelow(const std::string& folder, const std::vector<std::string>& children) {
  ReadAhead& ahead = *state;
  // Only the walk starts threads: without them, nothing else touches the state.
  std::unique_lock<Lock> held(ahead.lock, std::defer_lock);
  if (ahead.threads > 0) held.lock();
  const bool goesOn = FollowWalk(ahead, folder, children);
  const bool slow = std::bitset<32>(ahead.slowListings).count() >= kSlowOfLast32;
  if (!ahead.reading && !slow) return;
  Place place;
  for (std::size_t level = 0; level + 1 < ahead.depth; ++level) {
    place.push_back(static_cast<std::uint32_t>(ahead.walk[level].next - 1));
  }
  if (goesOn && ahead.reading) {
    // The walk has come one folder further: the threads may go as much further.
    WalkedTo(ahead, place, folder, children);
    // Sleeping threads are woken once the walk has taken a batch, not for every listing.
    if (ahead.sleeping > 0 && ahead.held.size() + kWakeBatch <= kFoldersAhead && ReadNext(ahead)) {
      pthread_cond_broadcast(&ahead.wake);
    }
    return;
  }
  if (ahead.reading) LetGo(ahead);
  if (!slow) return;
  // The rest of the walk: this folder's children, and what each level above has still to
  // go into.
  LetGo(ahead);
  ahead.walkedTo = place;
  for (std::size_t level = 0; level < ahead.depth; ++level) {
    const Level& at = ahead.walk[level];
    const Place above(place.begin(), place.begin() + static_cast<long>(level));
    for (std::size_t child = at.next; child < at.children.size(); ++child) {
      ahead.pending.emplace(Below(above, child), Pending{Join(at.folder, at.children[child]), {}});
    }
  }
  TrimPending(ahead);
  if (ahead.pending.empty()) return;
  ahead.reading = true;
  // The threads it starts find the state whole.
  if (!held.owns_lock()) held.lock();
  StartThreads(ahead);
  pthread_cond_broadcast(&ahead.wake);
}

bool posixTakeReadAhead(const std::string& folder, ReadAheadListing& taken) {
  ReadAhead& ahead = *state;
  if (ahead.threads == 0) return false;
  const std::lock_guard<Lock> held(ahead.lock);
  const auto found = ahead.heldFolders.find(folder);
  if (found == ahead.heldFolders.end()) return false;
  const auto at = ahead.held.find(found->second);
  taken = std::move(at->second.read);
  ahead.heldNames -= taken.listing.entries.size();
  ahead.held.erase(at);
  ahead.heldFolders.erase(found);
  return true;
}

void posixCountEveryListingSlow(bool every) { state->everyListingSlow = every; }

void posixForgetReadAhead() {
  ReadAhead& ahead = *state;
  const std::lock_guard<Lock> held(ahead.lock);
  LetGo(ahead);
  ahead.depth = 0;
  ahead.slowListings = 0;
}

}  // namespace platform
