// The floor of a crash-safe copy: the least a tree copy can ask of the kernel and still
// never leave a half-written file at a target's name, as the installer guarantees (no
// fsync, which it does not promise either). Each file is written as an unnamed file in its
// target folder, then linked at a new target's name or, over an older file, linked at a
// temporary name and renamed over it. Folders are reached by descriptor, listed once.
// Usage: tci_floor_copy SOURCE... DESTINATION (each SOURCE folder copied into DESTINATION)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

char block[256 * 1024];
int failures = 0;

void Fail(const std::string& what) {
  std::perror(what.c_str());
  ++failures;
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Copies the open `in` into an unnamed file of `folder`, then gives it `name`.
void CopyFile(int in, mode_t mode, int folder, const char* name) {
  const int out = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode & 07777);
  if (out < 0) return Fail(name);
  for (;;) {
    const ssize_t got = read(in, block, sizeof block);
    if (got < 0 || (got > 0 && write(out, block, static_cast<size_t>(got)) != got)) {
      close(out);
      return Fail(name);
    }
    if (got < static_cast<ssize_t>(sizeof block)) break;
  }
  const std::string unnamed = "/proc/self/fd/" + std::to_string(out);
  if (linkat(AT_FDCWD, unnamed.c_str(), folder, name, AT_SYMLINK_FOLLOW) != 0) {
    const std::string temporary = std::string(".floor-copy-") + name;
    if (errno != EEXIST ||
        linkat(AT_FDCWD, unnamed.c_str(), folder, temporary.c_str(), AT_SYMLINK_FOLLOW) != 0 ||
        renameat(folder, temporary.c_str(), folder, name) != 0) {
      Fail(name);
    }
  }
  close(out);
}

// Copies the folder `from` (open for listing) into the folder `to`.
void CopyFolder(int from, int to) {
  DIR* const listing = fdopendir(from);
  if (listing == nullptr) return Fail("fdopendir");
  while (const dirent* entry = readdir(listing)) {
    if (IsDotOrDotDot(entry->d_name)) continue;
    const int in = openat(from, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    if (in < 0 || fstat(in, &status) != 0) {
      if (in >= 0) close(in);
      Fail(entry->d_name);
      continue;
    }
    if (S_ISDIR(status.st_mode)) {
      if (mkdirat(to, entry->d_name, 0777) != 0 && errno != EEXIST) Fail(entry->d_name);
      const int below = openat(to, entry->d_name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (below < 0) {
        close(in);
        Fail(entry->d_name);
        continue;
      }
      CopyFolder(in, below);
      close(below);
    } else {
      CopyFile(in, status.st_mode, to, entry->d_name);
      close(in);
    }
  }
  closedir(listing);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tci_floor_copy SOURCE... DESTINATION\n");
    return 1;
  }
  const int destination = open(argv[argc - 1], O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (destination < 0) {
    std::perror(argv[argc - 1]);
    return 1;
  }
  for (int i = 1; i < argc - 1; ++i) {
    const int source = open(argv[i], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const char* const slash = std::strrchr(argv[i], '/');
    const char* const name = slash == nullptr ? argv[i] : slash + 1;
    if (source < 0) {
      Fail(argv[i]);
      continue;
    }
    if (mkdirat(destination, name, 0777) != 0 && errno != EEXIST) Fail(name);
    const int target = openat(destination, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (target < 0) {
      close(source);
      Fail(name);
      continue;
    }
    CopyFolder(source, target);
    close(target);
  }
  close(destination);
  return failures == 0 ? 0 : 1;
}
