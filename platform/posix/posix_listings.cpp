// POSIX backend: the listings of folders, each read once and shared by every lookup in its
// folder (a name in any letter case, the directory search, the copy's lookups of its
// targets), and kept in step with what the program itself creates and removes there.
//
// How a listing stays true to changes made by others: it is used only while the folder's
// stamp (device, inode, modification and change times, from a stat the caller makes of the
// folder as it stands, or for a folder the walk has just reached the one the lookup right
// before made, or for the destination folder the replacements are made in, of the
// descriptor that holds it) is the one the folder had when the listing was read, or when the
// program last changed the folder itself, and never longer than kListingLifetime after it
// was read. Where the file system stamps every change apart (fine-grained timestamps, as
// ext4, xfs, btrfs and tmpfs give after a stat), a change by another process shows at once;
// where two changes can share a timestamp, within the lifetime. The cache holds at most
// kCachedNames names in kCachedListings listings, the least recently used going first, so
// that its memory does not grow with the tree.
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <unordered_map>
#include <vector>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kListingLifetime = std::chrono::seconds(2);
constexpr std::size_t kCachedNames = 65536;
constexpr std::size_t kCachedListings = 512;
// A folder of no more entries is sorted as it is read.
constexpr std::size_t kFewEntries = 64;

struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  timespec changed{};
};

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameStamp(const Stamp& a, const Stamp& b) {
  return a.device == b.device && a.inode == b.inode && SameTime(a.modified, b.modified) &&
         SameTime(a.changed, b.changed);
}

Stamp StampOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, status.st_mtim, status.st_ctim};
}

struct CachedListing {
  std::string folder;
  Stamp stamp;
  Clock::time_point readAt;
  FolderListing listing;
};

// Most recently used first.
std::list<CachedListing> cached;
std::unordered_map<std::string, std::list<CachedListing>::iterator> byFolder;
std::size_t cachedNames = 0;

void Drop(std::list<CachedListing>::iterator at) {
  cachedNames -= at->listing.entries.size();
  byFolder.erase(at->folder);
  cached.erase(at);
}

// The listing of `folder` if it is still current for the folder's `status` now.
CachedListing* Current(const std::string& folder, const struct stat& status) {
  const auto found = byFolder.find(folder);
  if (found == byFolder.end()) return nullptr;
  const auto at = found->second;
  if (!SameStamp(at->stamp, StampOf(status)) || Clock::now() - at->readAt > kListingLifetime) {
    Drop(at);
    return nullptr;
  }
  cached.splice(cached.begin(), cached, at);
  return &*at;
}

// Keeps `listing`, read from `folder` after `status` was taken of it at `readAt`.
const FolderListing* Keep(const std::string& folder, const struct stat& status,
                          Clock::time_point readAt, FolderListing listing) {
  if (const auto found = byFolder.find(folder); found != byFolder.end()) Drop(found->second);
  cachedNames += listing.entries.size();
  cached.push_front({folder, StampOf(status), readAt, std::move(listing)});
  byFolder[folder] = cached.begin();
  // The newest listing stays, however large: a copy into a wide folder looks in it for every
  // file.
  while ((cachedNames > kCachedNames || cached.size() > kCachedListings) && cached.size() > 1) {
    Drop(std::prev(cached.end()));
  }
  return &cached.front().listing;
}

}  // namespace

bool ListedBeforeInAnyCase::operator()(const ListedEntry& a, const ListedEntry& b) const {
  return ListedBefore(a.name, b.name);
}

bool ListedBeforeInAnyCase::operator()(const ListedEntry& a, std::string_view b) const {
  return CompareInAnyCase(a.name, b) < 0;
}

bool ListedBeforeInAnyCase::operator()(std::string_view a, const ListedEntry& b) const {
  return CompareInAnyCase(a, b.name) < 0;
}

FolderListing::FolderListing(FolderListing&& other) noexcept
    : entries(std::move(other.entries)), nextPlace(other.nextPlace) {
  other.hinted_ = false;
}

FolderListing& FolderListing::operator=(FolderListing&& other) noexcept {
  entries = std::move(other.entries);
  nextPlace = other.nextPlace;
  hinted_ = false;
  other.hinted_ = false;
  return *this;
}

bool FolderListing::BeginsAt(Entries::const_iterator at, std::string_view name) const {
  return (at == entries.begin() || CompareInAnyCase(std::prev(at)->name, name) < 0) &&
         (at == entries.end() || CompareInAnyCase(at->name, name) >= 0);
}

const ListedEntry* FolderListing::Find(std::string_view name) const {
  // Where the last lookup's names began or ended is where this one's begin when the name
  // before it is less and it is not: the set's own search, which that spares, would land
  // there.
  auto at = hinted_ && BeginsAt(from_, name)    ? from_
            : hinted_ && BeginsAt(after_, name) ? after_
                                                : entries.lower_bound(name);
  from_ = at;
  const ListedEntry* first = nullptr;
  const ListedEntry* exact = nullptr;
  for (; at != entries.end() && CompareInAnyCase(at->name, name) == 0; ++at) {
    if (exact == nullptr && at->name == name) exact = &*at;
    if (first == nullptr || at->place < first->place) first = &*at;
  }
  after_ = at;
  hinted_ = true;
  return exact != nullptr ? exact : first;
}

// getdents64 itself, so that no stat of the folder comes with it as it does with opendir.
// The entries come in the file system's order; beyond kFewEntries they are put in Wine's all
// at once, by keys that spare most comparisons of whole names: a wide folder is listed in a
// fraction of the time its entries would take one by one. The first read, which waits for the
// folder's first block when it is not in the caches, is timed for the read-ahead.
bool posixReadListing(int folder, FolderListing& listing) {
  std::vector<ListedEntry> read;
  read.reserve(kFewEntries);
  alignas(dirent64) char buffer[32768];
  for (bool first = true;; first = false) {
    const Clock::time_point asked = first ? Clock::now() : Clock::time_point();
    const long got = syscall(SYS_getdents64, folder, buffer, sizeof buffer);
    if (got < 0) return false;
    if (first) posixNoteListingRead(Clock::now() - asked, static_cast<std::size_t>(got));
    if (got == 0) break;
    for (long at = 0; at < got;) {
      // The kernel's records are laid out as glibc's dirent64, each as long as its name.
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      read.push_back({entry->d_name, entry->d_type, listing.nextPlace++});
    }
  }
  if (read.size() <= kFewEntries) {
    for (ListedEntry& entry : read) listing.entries.insert(std::move(entry));
    return true;
  }
  // Sorted in place of the entries, which stay where they are. The order only spares the set
  // its comparisons: each entry still takes the place the set's own order gives it.
  struct Order {
    ListedOrderKey key;
    std::uint32_t index;
  };
  std::vector<Order> order;
  order.reserve(read.size());
  for (const ListedEntry& entry : read) {
    order.push_back({ListedOrderKeyOf(entry.name), static_cast<std::uint32_t>(order.size())});
  }
  std::sort(order.begin(), order.end(), [&read](const Order& a, const Order& b) {
    if (a.key.decisive && b.key.decisive && (a.key.high != b.key.high || a.key.low != b.key.low)) {
      return a.key.high != b.key.high ? a.key.high < b.key.high : a.key.low < b.key.low;
    }
    return ListedBefore(read[a.index].name, read[b.index].name);
  });
  for (const Order& each : order) {
    listing.entries.emplace_hint(listing.entries.end(), std::move(read[each.index]));
  }
  return true;
}

const FolderListing* posixCachedListing(const std::string& folder, const struct stat& status) {
  CachedListing* const current = Current(folder, status);
  if (current != nullptr) return &current->listing;
  // What a thread read ahead, under the same rule as a listing kept here.
  ReadAheadListing ahead;
  if (!posixTakeReadAhead(folder, ahead) || !SameStamp(StampOf(ahead.status), StampOf(status)) ||
      Clock::now() - ahead.readAt > kListingLifetime) {
    return nullptr;
  }
  return Keep(folder, ahead.status, ahead.readAt, std::move(ahead.listing));
}

const FolderListing* posixKeepListing(const std::string& folder, const struct stat& status,
                                      FolderListing listing) {
  return Keep(folder, status, Clock::now(), std::move(listing));
}

const FolderListing* posixListingOf(const std::string& folder) {
  const int opened = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return nullptr;
  struct stat status {};
  // Stamped before it is read: a change made meanwhile makes the stamp differ next time.
  FolderListing listing;
  const bool read = fstat(opened, &status) == 0 && posixReadListing(opened, listing);
  const int error = errno;
  close(opened);
  errno = error;
  return read ? posixKeepListing(folder, status, std::move(listing)) : nullptr;
}

namespace {

// The listing of `folder`, held open (O_PATH) as `held` and stamped `status`, read now.
const FolderListing* ListingOfHeld(const std::string& folder, int held, const struct stat& status) {
  const int opened = openat(held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return nullptr;
  FolderListing listing;
  const bool read = posixReadListing(opened, listing);
  const int error = errno;
  close(opened);
  errno = error;
  return read ? posixKeepListing(folder, status, std::move(listing)) : nullptr;
}

}  // namespace

CurrentListing posixCurrentListingOf(const std::string& folder) {
  CurrentListing current;
  current.opened = posixDescend(folder);
  struct stat status {};
  if (current.opened == kNotDescended) {
    // The destination folder the replacements are made in is stamped, and its entries
    // looked up, as it is held: where the files go, at no walk of its path.
    const int kept = posixKeptFolderOf(folder);
    if (kept >= 0 && fstat(kept, &status) == 0 && status.st_nlink > 0) {
      current.opened = kept;
      current.listing = posixCachedListing(folder, status);
      if (current.listing == nullptr) current.listing = ListingOfHeld(folder, kept, status);
      return current;
    }
    if (stat(folder.c_str(), &status) != 0) return current;
    current.listing = posixCachedListing(folder, status);
    if (current.listing == nullptr) current.listing = posixListingOf(folder);
    return current;
  }
  if (current.opened < 0) {
    current.refused = errno == ELOOP || errno == ENOTDIR;
    return current;
  }
  if (fstat(current.opened, &status) != 0) return current;
  // A folder the walk held and someone removed meanwhile is let go: its path now names
  // another, or none.
  if (status.st_nlink == 0) {
    posixForgetDescent();
    return posixCurrentListingOf(folder);
  }
  posixKeepReachedStatus(current.opened, status);
  current.listing = posixCachedListing(folder, status);
  if (current.listing != nullptr) return current;
  // The chain's descriptor may have been read before.
  FolderListing listing;
  if (posixRewindHeld(current.opened) && posixReadListing(current.opened, listing)) {
    current.listing = posixKeepListing(folder, status, std::move(listing));
  }
  return current;
}

// The temporary name a replacement bore, never looked up while it stood, goes unnoticed:
// the stamp taken here covers its coming and going.
void posixNoteEntryMade(const std::string& folder, const std::string& name, unsigned char type,
                        int opened) {
  const auto found = byFolder.find(folder);
  if (found == byFolder.end()) return;
  struct stat status {};
  // The folder's new stamp is the program's own doing; without it, the listing is read again.
  const int stamped = opened == AT_FDCWD ? stat(folder.c_str(), &status) : fstat(opened, &status);
  if (stamped != 0) {
    Drop(found->second);
    return;
  }
  CachedListing& listing = *found->second;
  listing.stamp = StampOf(status);
  const auto [entry, inserted] =
      listing.listing.entries.insert({name, type, listing.listing.nextPlace});
  if (inserted) ++listing.listing.nextPlace;
  if (inserted) ++cachedNames;
  entry->type = type;
}

void posixForgetListings() {
  cached.clear();
  byFolder.clear();
  cachedNames = 0;
}

}  // namespace platform
