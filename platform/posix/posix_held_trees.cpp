// POSIX backend: the folder trees a run copies from and installs into. Each is held open
// from the moment the run takes it, and every folder below it that is listed, read from or
// created in is reached from there, never through a link: a folder of either tree swapped
// for a link while the copy runs leads nowhere outside it.
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The folder of the destination tree the last replacement was made in, kept open for the
// next: a tree's files are copied folder by folder, so most replacements share it. Reached
// from the tree as any folder of it is, and forgotten when another tree is held.
struct KeptFolder {
  int folder = -1;
  std::string path;
};
KeptFolder keptFolder;

void ForgetKeptFolder() {
  if (keptFolder.folder >= 0) close(keptFolder.folder);
  keptFolder = {};
}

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

// Whether openat2 may still be tried: a kernel older than 5.6, or a sandbox that filters
// the call, answers ENOSYS, and the walk goes component by component from then on.
bool openat2Answers = true;

// Opens `relative` below `folder` in one call, refusing every link on the way, the last
// component included (ELOOP), and any way out of `folder`; -1 with errno ENOSYS or EPERM
// where the call is not to be had.
int OpenBeneath(int folder, const std::string& relative, int flags) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH;
  return static_cast<int>(syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how));
}

// The same one component at a time, each opened without following a link: a component
// that is a link fails with ELOOP, as an open that refuses to follow one does. The folders
// on the way are opened O_PATH, the last component with `flags`.
int OpenEachComponent(int folder, const std::string& relative, int flags) {
  std::vector<std::string> components;
  for (std::size_t at = 0; at < relative.size();) {
    const std::size_t end = std::min(relative.find('/', at), relative.size());
    if (end > at) components.push_back(relative.substr(at, end - at));
    at = end + 1;
  }
  if (components.empty()) return openat(folder, ".", flags);
  int reached = folder;
  for (std::size_t index = 0; index < components.size(); ++index) {
    const char* const component = components[index].c_str();
    const bool last = index + 1 == components.size();
    // With O_PATH and O_NOFOLLOW a link would be opened as such: O_DIRECTORY refuses it.
    const int next = openat(reached, component, (last ? flags : kFolderFlags) | O_NOFOLLOW);
    int error = errno;
    struct stat status {};
    if (next < 0 && error == ENOTDIR &&
        fstatat(reached, component, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
      error = ELOOP;
    }
    if (reached != folder) close(reached);
    errno = error;
    if (next < 0) return -1;
    reached = next;
  }
  return reached;
}

// Opens what `rest` names below the held folder of `tree` with `flags`, never through a
// link, the last component included; -1 with errno set.
int OpenFrom(const HeldTree& tree, std::string_view rest, int flags) {
  if (tree.folder < 0) {
    errno = tree.error;
    return -1;
  }
  const std::size_t start = rest.find_first_not_of('/');
  const std::string relative(start == rest.npos ? "." : rest.substr(start));
  if (openat2Answers) {
    const int fd = OpenBeneath(tree.folder, relative, flags);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return fd;
    if (errno == ENOSYS) openat2Answers = false;
  }
  return OpenEachComponent(tree.folder, relative, flags);
}

}  // namespace

void posixHoldSourceTree(const char* path) {
  NativePath native;
  if (posixTranslatePath(path, native) == ERROR_SUCCESS) Hold(sourceTree, native.path);
}

void posixHoldDestinationTree(const std::string& folder) {
  ForgetKeptFolder();
  Hold(destinationTree, folder);
}

bool posixInDestinationTree(const std::string& folder) {
  return RestBelow(destinationTree, folder).has_value();
}

int posixOpenFolderToCreateIn(const std::string& folder) {
  if (const std::optional<std::string_view> rest = RestBelow(destinationTree, folder)) {
    return OpenFrom(destinationTree, *rest, kFolderFlags);
  }
  return open(folder.c_str(), kFolderFlags | O_NOFOLLOW);
}

int posixKeepFolderToCreateIn(const std::string& folder) {
  if (keptFolder.folder >= 0 && keptFolder.path == folder) return keptFolder.folder;
  const std::optional<std::string_view> rest = RestBelow(destinationTree, folder);
  if (!rest) return -2;
  const int opened = OpenFrom(destinationTree, *rest, kFolderFlags);
  if (opened < 0) return -1;
  ForgetKeptFolder();
  keptFolder = {opened, folder};
  return opened;
}

int posixKeptFolderOf(const std::string& folder) {
  return keptFolder.folder >= 0 && keptFolder.path == folder ? keptFolder.folder : -1;
}

int posixOpenFolderToList(const std::string& folder) {
  const std::optional<std::string_view> rest = RestBelow(sourceTree, folder);
  if (!rest) return open(folder.c_str(), kListingFlags);
  return OpenFrom(sourceTree, *rest, kListingFlags);
}

int posixOpenSourceEntry(const std::string& path, int flags) {
  if (const std::optional<std::string_view> rest = RestBelow(sourceTree, path)) {
    return OpenFrom(sourceTree, *rest, flags | O_CLOEXEC);
  }
  return open(path.c_str(), flags | O_CLOEXEC);
}

SourcePath::SourcePath(const std::string& path) : name_(path) {
  const std::string parent = posixParentOf(path);
  if (const std::optional<std::string_view> rest = RestBelow(sourceTree, parent)) {
    folder_ = OpenFrom(sourceTree, *rest, kFolderFlags);
    name_ = path.substr(path.rfind('/') + 1);
  }
}

SourcePath::~SourcePath() {
  if (folder_ >= 0) close(folder_);
}

}  // namespace platform
