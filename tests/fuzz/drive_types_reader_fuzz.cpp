// libFuzzer target: the system.reg drive-types reader over any bytes. Every letter gets a
// type a drive can have, and a text without any key leaves every drive fixed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/posix/posix_system.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Removable, fixed, remote, CD-ROM or RAM disk.
constexpr platform::UINT kFirstDriveType = platform::DRIVE_REMOVABLE;
constexpr platform::UINT kLastDriveType = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view registry(reinterpret_cast<const char*>(data), size);
  const platform::DriveTypes types = platform::posixParseDriveTypes(registry);
  const bool holdsKey = registry.find('[') != std::string_view::npos;
  for (const platform::UINT type : types) {
    FuzzCheck(type >= kFirstDriveType && type <= kLastDriveType, "a type is a drive type");
    FuzzCheck(holdsKey || type == platform::DRIVE_FIXED, "without the key every drive is fixed");
  }
  return 0;
}
