// POSIX backend: the folder tree a run installs into. Its folder is held open from the
// moment the run takes it, and every folder below it that an entry is created in is
// reached from there one component at a time, never through a link: a folder of the tree
// swapped for a link while the copy runs leads nothing out of the tree.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix_system.h"

namespace platform {
namespace {

// The held folder, opened with its links followed, and the native path it was named by.
int treeFolder = -1;
std::string treePath;

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// What `folder` names below the held tree, or nothing when it does not lie below it. A
// path that steps back with ".." is not taken to lie below it.
std::optional<std::string_view> RestBelowTree(std::string_view folder) {
  if (treeFolder < 0 || folder.substr(0, treePath.size()) != treePath) return std::nullopt;
  std::string_view rest = folder.substr(treePath.size());
  if (!rest.empty() && rest.front() != '/') return std::nullopt;
  for (std::size_t at = 0; at < rest.size();) {
    const std::size_t end = std::min(rest.find('/', at), rest.size());
    const std::string_view component = rest.substr(at, end - at);
    if (component == "." || component == "..") return std::nullopt;
    at = end + 1;
  }
  return rest;
}

// Opens `rest`, component by component, from the held folder; a component that is a link
// fails with ELOOP, as an open that refuses to follow one does.
int WalkFromTree(std::string_view rest) {
  int folder = fcntl(treeFolder, F_DUPFD_CLOEXEC, 0);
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

void posixHoldDestinationTree(const std::string& folder) {
  if (treeFolder >= 0) close(treeFolder);
  treeFolder = open(folder.c_str(), kFolderFlags);
  treePath = folder;
}

bool posixInDestinationTree(const std::string& folder) { return RestBelowTree(folder).has_value(); }

int posixOpenFolderToCreateIn(const std::string& folder) {
  if (const std::optional<std::string_view> rest = RestBelowTree(folder)) {
    return WalkFromTree(*rest);
  }
  return open(folder.c_str(), kFolderFlags | O_NOFOLLOW);
}

}  // namespace platform
