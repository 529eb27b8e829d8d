// POSIX backend: the folder trees a run copies from and installs into. Each is held open
// from the moment the run takes it, and every folder below it that is listed, read from or
// created in is reached from there one component at a time, never through a link: a folder
// of either tree swapped for a link while the copy runs leads nowhere outside it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

// A held folder, opened with its links followed, and the native path it was named by; when
// it could not be opened, why, so that what lies below it fails as its folder did.
struct HeldTree {
  int folder = -1;
  int error = 0;
  std::string path;
};
HeldTree sourceTree;
HeldTree destinationTree;

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
constexpr int kListingFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

void Hold(HeldTree& tree, const std::string& folder) {
  if (tree.folder >= 0) close(tree.folder);
  tree.folder = open(folder.c_str(), kFolderFlags);
  tree.error = errno;
  tree.path = folder;
}

// What `folder` names below the held `tree`, or nothing when it does not lie below it. A
// path that steps back with ".." is not taken to lie below it.
std::optional<std::string_view> RestBelow(const HeldTree& tree, std::string_view folder) {
  if (tree.path.empty()) return std::nullopt;
  // Without its trailing separators, so that a tree at "/" holds "/rp" too.
  const std::string_view base =
      std::string_view(tree.path).substr(0, tree.path.find_last_not_of('/') + 1);
  if (folder.substr(0, base.size()) != base) return std::nullopt;
  std::string_view rest = folder.substr(base.size());
  if (!rest.empty() && rest.front() != '/') return std::nullopt;
  for (std::size_t at = 0; at < rest.size();) {
    const std::size_t end = std::min(rest.find('/', at), rest.size());
    const std::string_view component = rest.substr(at, end - at);
    if (component == "." || component == "..") return std::nullopt;
    at = end + 1;
  }
  return rest;
}

// Opens `rest`, component by component, from the held folder of `tree` (O_PATH); a
// component that is a link fails with ELOOP, as an open that refuses to follow one does.
int WalkFrom(const HeldTree& tree, std::string_view rest) {
  if (tree.folder < 0) {
    errno = tree.error;
    return -1;
  }
  int folder = fcntl(tree.folder, F_DUPFD_CLOEXEC, 0);
  for (std::size_t at = 0; folder >= 0 && at < rest.size();) {
    const std::size_t end = std::min(rest.find('/', at), rest.size());
    const std::string component(rest.substr(at, end - at));
    at = end + 1;
    if (component.empty()) continue;
    // With O_PATH and O_NOFOLLOW a link would be opened as such: O_DIRECTORY refuses it.
    const int next = openat(folder, component.c_str(), kFolderFlags | O_NOFOLLOW);
    int error = errno;
    struct stat status {};
    if (next < 0 && error == ENOTDIR &&
        fstatat(folder, component.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(status.st_mode)) {
      error = ELOOP;
    }
    close(folder);
    folder = next;
    errno = error;
  }
  return folder;
}

}  // namespace

void posixHoldSourceTree(const char* path) {
  NativePath native;
  if (posixTranslatePath(path, native) == ERROR_SUCCESS) Hold(sourceTree, native.path);
}

void posixHoldDestinationTree(const std::string& folder) { Hold(destinationTree, folder); }

bool posixInDestinationTree(const std::string& folder) {
  return RestBelow(destinationTree, folder).has_value();
}

int posixOpenFolderToCreateIn(const std::string& folder) {
  if (const std::optional<std::string_view> rest = RestBelow(destinationTree, folder)) {
    return WalkFrom(destinationTree, *rest);
  }
  return open(folder.c_str(), kFolderFlags | O_NOFOLLOW);
}

int posixOpenFolderToList(const std::string& folder) {
  const std::optional<std::string_view> rest = RestBelow(sourceTree, folder);
  if (!rest) return open(folder.c_str(), kListingFlags);
  const int reached = WalkFrom(sourceTree, *rest);
  if (reached < 0) return -1;
  const int listable = openat(reached, ".", kListingFlags);
  const int error = errno;
  close(reached);
  errno = error;
  return listable;
}

SourcePath::SourcePath(const std::string& path) : name_(path) {
  const std::string parent = posixParentOf(path);
  if (const std::optional<std::string_view> rest = RestBelow(sourceTree, parent)) {
    folder_ = WalkFrom(sourceTree, *rest);
    name_ = path.substr(path.rfind('/') + 1);
  }
}

SourcePath::~SourcePath() {
  if (folder_ >= 0) close(folder_);
}

}  // namespace platform
