// The floor of a scan: the least a walk of every folder below a root can ask of the
// kernel, openat + getdents64 + close on each folder and nothing else, so that the
// installer's scan can be measured against it. It still gives the scan's answer, read from
// the listings alone: every installation folder (one that lists tolvanConfiguration.dll
// and the folders lib and resource), then the number of folders walked.
// Usage: tci_floor_walk ROOT
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The record getdents64 fills in; glibc declares no type for it.
struct LinuxDirent64 {
  ino64_t inode;
  off64_t next;
  unsigned short length;
  unsigned char type;
  char name[1];
};

// One buffer serves every level: a listing is read to its end before the walk descends.
alignas(LinuxDirent64) char listing[32 * 1024];

struct Walk {
  std::string path;  // of the folder being listed, for the answer only
  std::vector<std::string> installations;
  long folders = 0;
};

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Lists the open folder `folder` and walks each sub-folder below it, then closes it. An
// entry of unknown type is tried as a folder: the open fails for anything else.
void WalkFolder(int folder, Walk& walk) {
  ++walk.folders;
  std::vector<std::string> children;
  bool hasSignatureFile = false, hasLib = false, hasResource = false;
  for (;;) {
    const long got = syscall(SYS_getdents64, folder, listing, sizeof listing);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const LinuxDirent64*>(listing + at);
      at += entry->length;
      if (IsDotOrDotDot(entry->name)) continue;
      const bool maybeFolder = entry->type == DT_DIR || entry->type == DT_UNKNOWN;
      if (std::strcmp(entry->name, "tolvanConfiguration.dll") == 0) hasSignatureFile = true;
      if (maybeFolder && std::strcmp(entry->name, "lib") == 0) hasLib = true;
      if (maybeFolder && std::strcmp(entry->name, "resource") == 0) hasResource = true;
      if (maybeFolder) children.emplace_back(entry->name);
    }
  }
  if (hasSignatureFile && hasLib && hasResource) walk.installations.push_back(walk.path);
  for (const std::string& name : children) {
    const int child = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) continue;
    const std::size_t length = walk.path.size();
    walk.path += '/' + name;
    WalkFolder(child, walk);
    walk.path.resize(length);
  }
  close(folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tci_floor_walk ROOT\n");
    return 1;
  }
  const int root = openat(AT_FDCWD, argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) {
    std::perror(argv[1]);
    return 1;
  }
  Walk walk;
  walk.path = argv[1];
  WalkFolder(root, walk);
  for (const std::string& installation : walk.installations) {
    std::printf("installation %s\n", installation.c_str());
  }
  std::printf("folders %ld\n", walk.folders);
  return 0;
}
