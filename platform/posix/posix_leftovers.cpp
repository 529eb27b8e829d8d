// POSIX backend: the removal of replacement files that a killed run left in a folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/posix/posix_system.h"

namespace platform {

namespace {

// The names in the folder `fd` that the generator made; listed whole before any is
// removed, since a listing need not go on past an entry removed while it runs.
std::vector<std::string> ReplacementNamesIn(int fd) {
  std::vector<std::string> names;
  // The folder is held for paths only; it is listed through a descriptor of its own.
  const int listed = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* const listing = listed >= 0 ? fdopendir(listed) : nullptr;
  if (listing == nullptr) {
    if (listed >= 0) close(listed);
    return names;
  }
  while (const dirent* entry = readdir(listing)) {
    if (IsReplacementName(entry->d_name)) names.emplace_back(entry->d_name);
  }
  closedir(listing);
  return names;
}

}  // namespace

// Only a regular file of one link is taken: a second name, a link or a folder makes the
// entry someone's, whatever it is called. Each is checked and removed in the folder opened
// once, never through a link of its own.
std::vector<std::string> posixRemoveLeftReplacements(const char* folder) {
  std::vector<std::string> removed;
  NativePath native;
  if (posixTranslatePath(folder, native) != ERROR_SUCCESS || !native.exists) return removed;
  const int fd = posixOpenFolderToCreateIn(native.path);
  if (fd < 0) return removed;
  for (const std::string& name : ReplacementNamesIn(fd)) {
    struct stat status {};
    if (fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
        status.st_nlink == 1 && unlinkat(fd, name.c_str(), 0) == 0) {
      removed.push_back(name);
    }
  }
  close(fd);
  return removed;
}

}  // namespace platform
