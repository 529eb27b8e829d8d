// Trees of files: read from disk, built by hand, and the sandbox's snapshots that tell
// what a run wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <system_error>

#include "tests/scenarios/harness_parts.h"
#include "tests/scenarios/scenario_harness.h"

namespace scenario {
namespace {

// Larger files are compared by their stamps only, so that snapshots stay quick.
constexpr std::uintmax_t kHashedFileLimit = 16u << 20;

Entry EntryOf(const fs::path& path, const struct stat& info, bool hashed) {
  Entry entry;
  if (S_ISLNK(info.st_mode)) {
    entry.kind = Entry::kLink;
    entry.linkTarget = fs::read_symlink(path).string();
  } else if (S_ISDIR(info.st_mode)) {
    entry.kind = Entry::kFolder;
  } else if (S_ISREG(info.st_mode)) {
    entry.kind = Entry::kFile;
    entry.size = static_cast<std::uintmax_t>(info.st_size);
    if (hashed) entry.hash = HashFile(path);
  }
  return entry;
}

std::int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

bool Within(const fs::path& path, const fs::path& folder) {
  const std::string inner = path.lexically_normal().string();
  std::string outer = folder.lexically_normal().string();
  while (outer.size() > 1 && outer.back() == '/') outer.pop_back();
  return inner == outer || StartsWith(inner, outer + "/");
}

}  // namespace

bool operator==(const Entry& a, const Entry& b) {
  return a.kind == b.kind && a.size == b.size && a.hash == b.hash && a.linkTarget == b.linkTarget;
}

void PrintTo(const Entry& entry, std::ostream* out) {
  switch (entry.kind) {
    case Entry::kFolder:
      *out << "folder";
      break;
    case Entry::kFile:
      *out << "file of " << entry.size << " bytes #" << std::hex << entry.hash << std::dec;
      break;
    case Entry::kLink:
      *out << "link to " << entry.linkTarget;
      break;
    case Entry::kOther:
      *out << "special file";
      break;
  }
}

Tree ReadTree(const fs::path& root) {
  Tree tree;
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(root, error))) return tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    struct stat info {};
    if (lstat(it->path().c_str(), &info) != 0) continue;
    tree[it->path().lexically_relative(root).generic_string()] = EntryOf(it->path(), info, true);
  }
  return tree;
}

Entry FileEntry(const std::string& content) {
  Entry entry;
  entry.kind = Entry::kFile;
  entry.size = content.size();
  entry.hash = Hash(kHashStart, content.data(), content.size());
  return entry;
}

Entry FolderEntry() {
  Entry entry;
  entry.kind = Entry::kFolder;
  return entry;
}

Tree Under(const std::string& folder, const Tree& tree) {
  Tree placed;
  placed[folder] = FolderEntry();
  for (const auto& [path, entry] : tree) placed[folder + "/" + path] = entry;
  return placed;
}

Tree Merged(Tree base, const Tree& extra) {
  for (const auto& [path, entry] : extra) base[path] = entry;
  return base;
}

std::string Pattern(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1);
  for (char& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    byte = static_cast<char>(state >> 56);
  }
  return bytes;
}

bool Sandbox::Excluded(const fs::path& path) const {
  // The program's file shares its change time with every other name of it that runs
  // elsewhere at the same time.
  const fs::path folder = path.parent_path();
  return path == Native(kTranscriptFile) || path == Native(kAnswersFile) ||
         path == Media() / program_.filename() ||
         // Wine keeps its registry beside the drives and rewrites it as it likes, and its
         // mount manager remakes the serial ports' links beside the drives' links.
         (!launcher_.empty() &&
          ((folder == prefix_.Prefix() && fs::is_regular_file(path)) ||
           (folder == prefix_.Prefix() / "dosdevices" && !fixtures::IsDriveLink(path))));
}

Sandbox::Snapshot Sandbox::TakeSnapshot() const {
  Snapshot snapshot;
  const fs::path root = fs::canonical(prefix_.Root());
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->path() == runFolder_) {
      it.disable_recursion_pending();
      continue;
    }
    if (Excluded(it->path())) continue;
    struct stat info {};
    if (lstat(it->path().c_str(), &info) != 0) continue;
    // Under Wine the prefix's files are half a gigabyte of Wine's own, each shared with the
    // template and its other copies, whose links and removals change its change time:
    // they are compared by size, modification time and inode only.
    const bool shared = !launcher_.empty() && Within(it->path(), prefix_.Prefix());
    Stamp stamp;
    stamp.entry = EntryOf(it->path(), info,
                          !shared && static_cast<std::uintmax_t>(info.st_size) <= kHashedFileLimit);
    stamp.mode = info.st_mode;
    if (!S_ISDIR(info.st_mode)) {
      stamp.modified = Nanoseconds(info.st_mtim);
      stamp.changed = shared ? 0 : Nanoseconds(info.st_ctim);
      stamp.inode = info.st_ino;
    }
    snapshot[it->path()] = stamp;
  }
  return snapshot;
}

void Sandbox::ExpectOnlyWritten(const std::vector<fs::path>& writable) const {
  const Snapshot after = TakeSnapshot();
  std::vector<std::string> stray;
  const auto allowed = [&](const fs::path& path) {
    for (const fs::path& folder : writable) {
      if (Within(path, folder)) return true;
    }
    return false;
  };
  for (const auto& [path, stamp] : after) {
    const auto old = before_.find(path);
    if (old == before_.end()) {
      if (!allowed(path)) stray.push_back("added " + path.string());
    } else if (!(old->second == stamp) && !allowed(path)) {
      stray.push_back("changed " + path.string());
    }
  }
  for (const auto& [path, stamp] : before_) {
    if (after.count(path) == 0 && !allowed(path)) stray.push_back("removed " + path.string());
  }
  if (!stray.empty()) {
    std::ostringstream list;
    for (const std::string& line : stray) list << "\n  " << line;
    ADD_FAILURE() << "the run wrote outside the places it may write:" << list.str();
  }
}

bool Sandbox::Stamp::operator==(const Stamp& other) const {
  return entry == other.entry && mode == other.mode && modified == other.modified &&
         changed == other.changed && inode == other.inode;
}

}  // namespace scenario
