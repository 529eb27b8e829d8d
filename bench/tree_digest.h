// A checksum of folder trees, so that a copy is proved identical to its source: a copy
// that is fast because it left something out, or wrote something wrong, cannot pass.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// The digest of the trees `folders` below `root`: every entry's path relative to `root`,
// its kind (folder, file, anything else), and a file's size and every byte, in name order.
// A folder of `folders` that is missing counts as such.
std::uint64_t TreeDigest(const std::filesystem::path& root,
                         const std::vector<std::string>& folders);

}  // namespace bench
