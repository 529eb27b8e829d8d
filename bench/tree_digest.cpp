// Only the checksum of folder trees.
#include "bench/tree_digest.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace bench {
namespace {

namespace fs = std::filesystem;

// A running 64-bit hash, fed eight bytes at a time: fast enough to read a GiB in a fraction
// of a second, and every byte and its place changes it.
class Hash {
 public:
  void Add(std::uint64_t word) {
    state_ = (state_ ^ word) * 0x9E3779B97F4A7C15ull;
    state_ ^= state_ >> 29;
  }
  void Add(const char* bytes, std::size_t size) {
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + at, 8);
      Add(word);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes + at, size - at);
    Add(tail ^ (size - at) << 56);
  }
  void Add(const std::string& text) {
    Add(text.data(), text.size());
    Add(text.size());
  }
  std::uint64_t Value() const { return state_; }

 private:
  std::uint64_t state_ = 0x243F6A8885A308D3ull;
};

// Adds every byte of `file`, or a mark that it could not be read.
void AddFileContent(const fs::path& file, Hash& hash) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    hash.Add("unreadable");
    return;
  }
  // Small: what the harness has touched counts in the peak of every child it forks after.
  static char block[64 * 1024];
  for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) {
    hash.Add(block, static_cast<std::size_t>(got));
  }
  close(fd);
}

// Adds `entry`, known by `relative` (its path below the root), and all below it.
void AddEntry(const fs::path& entry, const std::string& relative, Hash& hash) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(entry, error);
  hash.Add(relative);
  if (error || !fs::exists(status)) {
    hash.Add("missing");
  } else if (fs::is_directory(status)) {
    hash.Add("folder");
    std::vector<std::string> names;
    for (const fs::directory_entry& child : fs::directory_iterator(entry)) {
      names.push_back(child.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) AddEntry(entry / name, relative + '/' + name, hash);
    hash.Add("end");
  } else if (fs::is_regular_file(status)) {
    hash.Add("file");
    hash.Add(fs::file_size(entry));
    AddFileContent(entry, hash);
  } else {
    hash.Add("other");
  }
}

}  // namespace

std::uint64_t TreeDigest(const fs::path& root, const std::vector<std::string>& folders) {
  Hash hash;
  for (const std::string& folder : folders) AddEntry(root / folder, folder, hash);
  return hash.Value();
}

}  // namespace bench
