// The hash by which a tree snapshot tells files apart without keeping their bytes.

#include <fstream>

#include "tests/scenarios/harness_parts.h"
#include "tests/scenarios/scenario_harness.h"

namespace scenario {

std::uint64_t Hash(std::uint64_t hash, const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  }
  return hash;
}

std::uint64_t HashFile(const fs::path& file) {
  std::uint64_t hash = kHashStart;
  std::ifstream in(file, std::ios::binary);
  std::vector<char> block(1 << 20);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    hash = Hash(hash, block.data(), static_cast<std::size_t>(in.gcount()));
  }
  return hash;
}

}  // namespace scenario
