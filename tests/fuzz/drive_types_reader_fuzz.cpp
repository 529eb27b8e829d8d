// libFuzzer target: the system.reg drive-types reader over any bytes. Every letter gets a
// type a drive can have, and a text without any key leaves every drive fixed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/posix_system.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

// Removable, fixed, remote, CD-ROM or RAM disk.
constexpr platform::UINT kFirstDriveType = platform::DRIVE_REMOVABLE;
constexpr platform::UINT kLastDriveType = 6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view registry(reinterpret_cast<const char*>(data), size);
  const platform::DriveTypes types = platform::posixParseDriveTypes(registry);
  const bool holdsKey = registry.find('[') != std::string_view::npos;
  for (const platform::UINT type : types) {
    Require(type >= kFirstDriveType && type <= kLastDriveType);
    Require(holdsKey || type == platform::DRIVE_FIXED);
  }
  return 0;
}
