// Win32 backend: the functions of Windows newer than XP, looked up when first asked for, so
// that the program imports nothing XP's system files lack and takes the older way where
// the system has none; and the native call that older way takes. TCI_AS_ON_WINDOWS_XP=1
// makes every newer one missing, so that the older ways are tested on any Windows.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/win32/win32_system.h"

namespace platform {
namespace {

bool AsOnWindowsXp() {
  const char* value = std::getenv("TCI_AS_ON_WINDOWS_XP");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// The export `name` of the loaded `dll`, or null when it has none; XP's own answer when
// the test asks for it.
FARPROC SystemFunction(const char* dll, const char* name, bool xpHasIt) {
  if (!xpHasIt && AsOnWindowsXp()) return nullptr;
  const HMODULE module = ::GetModuleHandleA(dll);
  return module == nullptr ? nullptr : ::GetProcAddress(module, name);
}

// A lookup made once, whatever thread asks first; null is an answer too, kept apart from
// "not yet asked". No function-local static: the thread library's own waits reach here.
template <typename Function>
class Lookup {
 public:
  // A function of kernel32 newer than XP, or one of `dll` that XP has too.
  explicit constexpr Lookup(const char* name, const char* dll = nullptr) : name_(name), dll_(dll) {}
  Function get() {
    if (!asked_.load(std::memory_order_acquire)) {
      found_.store(SystemFunction(dll_ != nullptr ? dll_ : "kernel32.dll", name_, dll_ != nullptr),
                   std::memory_order_relaxed);
      asked_.store(true, std::memory_order_release);
    }
    // Through the type that stands for any function, as GetProcAddress's answer is meant.
    using AnyFunction = void (*)();
    return reinterpret_cast<Function>(
        reinterpret_cast<AnyFunction>(found_.load(std::memory_order_relaxed)));
  }

 private:
  const char* name_;
  const char* dll_;
  std::atomic<FARPROC> found_{nullptr};
  std::atomic<bool> asked_{false};
};

Lookup<Win32SetFileInformationByHandle> setFileInformationByHandle("SetFileInformationByHandle");
Lookup<Win32GetFinalPathNameByHandleA> getFinalPathNameByHandleA("GetFinalPathNameByHandleA");
Lookup<Win32NtQueryInformationFile> ntQueryInformationFile("NtQueryInformationFile", "ntdll.dll");

using TickCount64Function = ULONGLONG(WINAPI*)();
Lookup<TickCount64Function> tickCount64("GetTickCount64");

// GetTickCount's 32 bits carried on to 64: the high part grows each time the low part is
// seen to have wrapped since the call before (every 49.7 days).
std::atomic<std::uint64_t> lastTicks{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "no lock in the thread library");

ULONGLONG WINAPI TickCount64() {
  if (const TickCount64Function system = tickCount64.get()) return system();
  std::uint64_t seen = lastTicks.load();
  for (;;) {
    const ::DWORD now = ::GetTickCount();
    std::uint64_t high = seen & ~std::uint64_t{0xFFFFFFFF};
    if (now < static_cast<::DWORD>(seen)) high += std::uint64_t{1} << 32;
    const std::uint64_t ticks = high | now;
    if (lastTicks.compare_exchange_weak(seen, ticks)) return ticks;
  }
}

// Whether the system has refused FindFirstFileExA's newer values once; asked anew by no
// search after that.
std::atomic<bool> leanSearchRefused{false};

}  // namespace

HANDLE win32FindFirstFileLean(const wchar_t* pattern, FINDEX_SEARCH_OPS searchOp,
                              ::WIN32_FIND_DATAW* found) {
  const auto op = static_cast<::FINDEX_SEARCH_OPS>(searchOp);
  if (!leanSearchRefused.load(std::memory_order_relaxed) && !AsOnWindowsXp()) {
    const HANDLE search = ::FindFirstFileExW(pattern, ::FindExInfoBasic, found, op, nullptr,
                                             FIND_FIRST_EX_LARGE_FETCH);
    if (search != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_INVALID_PARAMETER) {
      return search;
    }
  }
  const HANDLE search = ::FindFirstFileExW(pattern, ::FindExInfoStandard, found, op, nullptr, 0);
  // Refused for the values, not for the pattern, when the standard level takes the pattern.
  if (search != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_INVALID_PARAMETER) {
    leanSearchRefused.store(true, std::memory_order_relaxed);
  }
  return search;
}

Win32SetFileInformationByHandle win32NewerSetFileInformationByHandle() {
  return setFileInformationByHandle.get();
}

Win32GetFinalPathNameByHandleA win32NewerGetFinalPathNameByHandleA() {
  return getFinalPathNameByHandleA.get();
}

Win32NtQueryInformationFile win32NtQueryInformationFile() { return ntQueryInformationFile.get(); }

}  // namespace platform

// The C++ run time's thread library (winpthreads, which the posix-threaded compilers link
// in) calls GetTickCount64, which XP lacks, through its import slot: this slot of our own
// takes the place of kernel32's, so the program imports it from nowhere.
extern "C" ULONGLONG(WINAPI* const tciTickCount64Slot)() __asm__("__imp__GetTickCount64@0");
extern "C" __attribute__((used))
ULONGLONG(WINAPI* const tciTickCount64Slot)() = platform::TickCount64;
