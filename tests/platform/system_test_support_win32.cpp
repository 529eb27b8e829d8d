// What the system-service tests ask of Windows.
#include <cstdlib>

#include "platform/win32_common/windows_bridge.h"
#include "tests/platform/system_test_support.h"

namespace system_tests {

// Both the run-time library's copy of the environment, which getenv reads, and the
// process's, which the system reads.
void SetEnvironmentValue(const char* name, const char* value) {
  _putenv_s(name, value != nullptr ? value : "");
  ::SetEnvironmentVariableA(name, value);
}

bool RunningAsRoot() { return false; }

bool HoldsUnnamedFiles(const std::filesystem::path&) { return false; }

int OpenHandles() {
  DWORD count = 0;
  ::GetProcessHandleCount(::GetCurrentProcess(), &count);
  return static_cast<int>(count);
}

std::pair<std::uint64_t, std::uint64_t> NativeIdentity(const std::filesystem::path& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == platform::sdk::INVALID_HANDLE_VALUE_value) return {0, 0};
  BY_HANDLE_FILE_INFORMATION information{};
  const BOOL read = ::GetFileInformationByHandle(file, &information);
  ::CloseHandle(file);
  if (!read) return {0, 0};
  return {information.dwVolumeSerialNumber,
          (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

}  // namespace system_tests
