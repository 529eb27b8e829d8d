// POSIX backend: the chain of folders a walk stands in, each held open from the search that
// listed it, so that a folder it named a real folder is reached from its parent, never by
// its whole path and never through a link swapped in since.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

// A folder the search listed, open, with the real folders that listing named in it, in the
// order it handed them out (ListedBefore), which finds a name without hashing it.
struct Level {
  std::string folder;
  int opened;
  std::vector<std::string> children;
};

bool Names(const Level& level, std::string_view name) {
  return std::binary_search(
      level.children.begin(), level.children.end(), name,
      [](std::string_view a, std::string_view b) { return ListedBefore(a, b); });
}
// The root of the walk first; each level below the one before it.
std::vector<Level> chain;

// The child most recently reached from the chain, until it is listed in its turn.
struct Reached {
  std::string folder;
  int opened = -1;
  bool read = false;
  // The stat its first lookup took, kept for the search that lists it next, and how many
  // path lookups have begun since.
  std::optional<struct stat> status;
  int lookupsSince = 0;
};
Reached reached;

void Close(int& opened) {
  if (opened >= 0) close(opened);
  opened = -1;
}

// The level whose folder is `folder`, or nullptr.
Level* LevelOf(std::string_view folder) {
  for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
    if (at->folder == folder) return &*at;
  }
  return nullptr;
}

}  // namespace

int posixDescend(const std::string& folder) {
  // The folder just reached, which no level holds yet, is the one most asked for.
  if (reached.opened >= 0 && reached.folder == folder) return reached.opened;
  if (Level* level = LevelOf(folder)) return level->opened;
  const std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return kNotDescended;
  const std::string_view path(folder);
  const std::string_view parentPath = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
  // Below the folder just reached, which is not listed yet, the chain names nothing.
  if (reached.opened >= 0 && reached.folder == parentPath) return kNotDescended;
  Level* const parent = LevelOf(parentPath);
  const char* const name = folder.c_str() + slash + 1;
  if (parent == nullptr || !Names(*parent, name)) return kNotDescended;
  const int opened = openat(parent->opened, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (opened < 0) return -1;
  Close(reached.opened);
  reached = {folder, opened, false, std::nullopt, 0};
  return opened;
}

bool posixRewindHeld(int opened) {
  if (reached.opened == opened && !reached.read) {
    reached.read = true;
    return true;
  }
  return lseek(opened, 0, SEEK_SET) == 0;
}

void posixKeepReachedStatus(int opened, const struct stat& status) {
  if (reached.opened != opened) return;
  reached.status = status;
  reached.lookupsSince = 0;
}

void posixBeginLookup() { ++reached.lookupsSince; }

bool posixTakeReachedStatus(int opened, struct stat& status) {
  if (reached.opened != opened || !reached.status || reached.lookupsSince != 1) return false;
  status = *reached.status;
  reached.status.reset();
  return true;
}

void posixHandOut(const std::string& folder, int opened, std::vector<std::string> children) {
  if (reached.opened == opened) reached = {};
  const std::string parent = posixParentOf(folder);
  // The walk has left every level that does not hold this folder.
  while (!chain.empty() && chain.back().folder != folder && chain.back().folder != parent) {
    Close(chain.back().opened);
    chain.pop_back();
  }
  if (chain.empty() || chain.back().folder != folder) chain.push_back({folder, -1, {}});
  Level& level = chain.back();
  if (level.opened != opened) Close(level.opened);
  level.opened = opened;
  level.children = std::move(children);
  if (!std::is_sorted(level.children.begin(), level.children.end(), ListedBefore)) {
    std::sort(level.children.begin(), level.children.end(), ListedBefore);
  }
}

void posixForgetDescent() {
  for (Level& level : chain) Close(level.opened);
  chain.clear();
  Close(reached.opened);
}

}  // namespace platform
