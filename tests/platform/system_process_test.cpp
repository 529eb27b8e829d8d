// What the process knows of itself on either build (the Windows version), its memory
// blocks and its last error.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/system.h"
#include "tests/fixtures/sandbox_prefix.h"

namespace {
using namespace platform;

TEST(Process, Version) {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
  info.dwOSVersionInfoSize = 20;
  EXPECT_FALSE(GetVersionExA(&info));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(GlobalMemory, BlocksKnowTheirSizeAndAreAligned) {
  struct Case {
    std::size_t bytes;
    std::size_t size;
  };
  // Windows gives a block of no bytes one byte (Wine's own tests hold Windows to it); the
  // installer never asks for none.
  const Case cases[] = {{0, fixtures::OnThisBuild<std::size_t>(0, 1)}, {1, 1}, {1000, 1000}};
  for (const auto& [bytes, size] : cases) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), size) << bytes;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
    std::memset(block, 0xAB, bytes);
    EXPECT_EQ(GlobalFree(block), nullptr);
  }
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  EXPECT_EQ(GlobalSize(nullptr), 0u);
}

TEST(GlobalMemory, ASizeThatCannotBeHeldFails) {
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED, SIZE_MAX), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

// Starting and joining a thread are system calls of their own, which may set the caller's
// last error (Windows' do): the threads take turns through flags alone, and the first
// thread reads its error back before it joins the other.
TEST(LastError, IsKeptPerThread) {
  std::atomic<int> turn{0};
  DWORD seenByOtherThread = 1;
  std::thread other([&] {
    while (turn.load() != 1) {
    }
    seenByOtherThread = GetLastError();
    SetLastError(ERROR_ACCESS_DENIED);
    turn.store(2);
  });
  SetLastError(ERROR_DISK_FULL);
  turn.store(1);
  while (turn.load() != 2) {
  }
  const DWORD keptByThisThread = GetLastError();
  other.join();
  EXPECT_EQ(seenByOtherThread, ERROR_SUCCESS);
  EXPECT_EQ(keptByThisThread, ERROR_DISK_FULL);
}

}  // namespace
