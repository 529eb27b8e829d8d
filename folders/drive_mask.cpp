/*
 * Starts from the mask of all logical drives and clears the bit of each whose type is not the
 * wanted one, so a letter without a drive is never added.
 */
#include "folders/drive_mask.h"

#include "platform/system.h"
#include "support/path.h"

namespace {

constexpr int kEveryDrive = -1;
constexpr int kLetters = 26;

platform::UINT DriveTypeOfKind(int kind) {
  switch (kind) {
    case 1:
      return platform::DRIVE_CDROM;
    case 2:
      return platform::DRIVE_REMOTE;
    case 3:
      return platform::DRIVE_REMOVABLE;
    default:
      return platform::DRIVE_FIXED;
  }
}

}  // namespace

unsigned GetDriveMask(int kind) {
  const platform::UINT wanted = DriveTypeOfKind(kind);
  unsigned mask = platform::GetLogicalDrives();
  for (int i = 0; i < kLetters; ++i) {
    const unsigned bit = 1u << i;
    if ((mask & bit) == 0) continue;
    Path root;
    FormatPath(root, "%c:\\", 'A' + i);
    // For kind -1 `wanted` is DRIVE_FIXED by default, so the second test keeps other types in.
    if (platform::GetDriveTypeA(root) != wanted && kind != kEveryDrive) mask &= ~bit;
  }
  return mask;
}
