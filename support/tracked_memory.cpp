#include "support/tracked_memory.h"

#include <cstddef>
#include <cstdio>

#include "platform/system.h"
#include "platform/ui.h"
#include "support/messages.h"
#include "support/process_end.h"

namespace {

int allocationTotal = 0;
// Set while the failure report is shown.
bool reportingFailure = false;

// Changes the total modulo 2^32 instead of overflowing: it is only ever reported.
void ChangeTotal(long long change) {
  allocationTotal =
      static_cast<int>(static_cast<unsigned>(allocationTotal) + static_cast<unsigned>(change));
}

// The three-box report of a request of `bytes` that the heap could not meet, and the end.
[[noreturn]] void ReportAllocationFailure(int bytes) {
  if (reportingFailure) {
    EndProcess(ExitStatus::FatalError);
  }
  reportingFailure = true;
  platform::MessageBoxA(nullptr, "FATAL memory allocation error", "bexalloc failure",
                        platform::MB_OK);
  const platform::DWORD error = platform::GetLastError();
  char detail[80];
  std::snprintf(detail, sizeof detail,
                "attempted allocation = %d bytes, heapUsage = %d, win32 error = %d", bytes,
                allocationTotal, static_cast<int>(error));
  platform::MessageBoxA(nullptr, detail, "bexalloc failure", platform::MB_OK);
  ShowTaskModalWideMessage(L"Fatal Error", L"Failure while allocating memory: %u bytes",
                           static_cast<unsigned>(bytes));
  EndProcess(ExitStatus::FatalError);
}

}  // namespace

void* TrackedAlloc(int bytes) {
  ChangeTotal(bytes);
  platform::HGLOBAL block = nullptr;
  if (bytes >= 0) {
    block = platform::GlobalAlloc(platform::GMEM_FIXED, static_cast<std::size_t>(bytes));
  } else {
    // No heap meets a negative request; Windows says so for a size beyond its reach.
    platform::SetLastError(platform::ERROR_NOT_ENOUGH_MEMORY);
  }
  if (block == nullptr) {
    ReportAllocationFailure(bytes);
  }
  return block;
}

void TrackedFree(void* block) {
  ChangeTotal(-static_cast<long long>(platform::GlobalSize(block)));
  platform::GlobalFree(block);
}

int TrackedAllocationTotal() { return allocationTotal; }
