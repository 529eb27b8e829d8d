/*
 * Queries the system's version record anew on each call; its size field must be set beforehand.
 */
#include "support/platform_id.h"

#include "platform/system.h"

int GetPlatformId() {
  static_assert(sizeof(platform::OSVERSIONINFOA) == 148, "the version record is 148 bytes");
  platform::OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!platform::GetVersionExA(&info)) {
    return 0;
  }
  return static_cast<int>(info.dwPlatformId);
}
