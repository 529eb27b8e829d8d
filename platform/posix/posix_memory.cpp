// POSIX backend: GlobalAlloc's fixed blocks, on the C heap with their size in front.
#include <cstdint>
#include <cstdlib>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

// Keeps the block after it aligned for any type, as GlobalAlloc's blocks are.
struct alignas(std::max_align_t) BlockHeader {
  std::size_t bytes;
};

BlockHeader* HeaderOf(HGLOBAL block) { return static_cast<BlockHeader*>(block) - 1; }

}  // namespace

HGLOBAL posixGlobalAlloc(UINT flags, std::size_t bytes) {
  (void)flags;  // every block is fixed memory
  if (bytes > SIZE_MAX - sizeof(BlockHeader)) {
    posixSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + bytes));
  if (header == nullptr) {
    posixSetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  header->bytes = bytes;
  return header + 1;
}

std::size_t posixGlobalSize(HGLOBAL block) {
  if (block == nullptr) {
    posixSetLastError(kErrorInvalidHandle);
    return 0;
  }
  return HeaderOf(block)->bytes;
}

HGLOBAL posixGlobalFree(HGLOBAL block) {
  if (block != nullptr) std::free(HeaderOf(block));
  return nullptr;
}

}  // namespace platform
