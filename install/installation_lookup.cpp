#include "install/installation_lookup.h"

#include <cstdio>

#include "folders/drive_mask.h"
#include "folders/path_tests.h"
#include "folders/walk.h"
#include "install/status_line.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace {

constexpr char kSignatureFile[] = "%s\\tolvanConfiguration.dll";
constexpr char kResourceFolder[] = "%s\\resource";
constexpr char kSearchingFormat[] = "Searching for previous installation:\n%s";

// WIN.INI is read into a buffer of this size.
constexpr int kRegisteredLocationSize = 256;

// Room for the status text with any folder that fits in a Path; a longer one is cut at the
// end, which only shortens what is shown.
constexpr std::size_t kStatusTextSize = sizeof kSearchingFormat + sizeof(Path);

constexpr int kFixedDrives = 0;
constexpr int kLetters = 26;

// The scan's state: matches on the drive being walked, and the first of them.
int scanMatchCount = 0;
Path scanFirstMatch = "";

}  // namespace

int IsInstallationFolder(const char* folder) {
  Path path;
  if (!FormatPath(path, kSignatureFile, folder) || !FileExists(path)) return 0;
  if (!FormatPath(path, "%s\\lib", folder) || !FolderExists(path)) return 0;
  if (!FormatPath(path, kResourceFolder, folder) || !FolderExists(path)) return 0;
  return 1;
}

int FindRegisteredInstallation(Path* candidate) {
  char location[kRegisteredLocationSize];
  platform::GetProfileStringA("kelvo", "Location", "", location, sizeof location);
  if (location[0] != '\0' && IsInstallationFolder(location)) {
    if (candidate != nullptr) FormatPath(*candidate, kSignatureFile, location);
    return 1;
  }
  if (candidate != nullptr) (*candidate)[0] = '\0';
  return 0;
}

int ScanVisitFolder(const char* folder) {
  // Most folders are searched unattended, with nothing to show their text on.
  if (platform::IsWindowTextShown(GetStatusLineWindow())) {
    char status[kStatusTextSize];
    std::snprintf(status, sizeof status, kSearchingFormat, folder);
    platform::SetWindowTextA(GetStatusLineWindow(), status);
  }
  if (!IsInstallationFolder(folder)) return 0;
  if (scanMatchCount == 0) FormatPath(scanFirstMatch, kResourceFolder, folder);
  ++scanMatchCount;
  return 1;
}

int ScanDriveForInstallations(const char* root, Path& candidate) {
  scanMatchCount = 0;
  WalkFolderTree(root, ScanVisitFolder, 0);
  if (scanMatchCount != 0) FormatPath(candidate, "%s", scanFirstMatch);
  return scanMatchCount;
}

int LookUpInstallations(Path& candidate) {
  int found = FindRegisteredInstallation(&candidate);
  if (found == 1) return 1;

  const platform::HCURSOR kept =
      platform::SetCursor(platform::LoadCursorA(nullptr, platform::IDC_WAIT));
  const unsigned drives = GetDriveMask(kFixedDrives);
  for (int i = 0; i < kLetters; ++i) {
    if ((drives & (1u << i)) == 0) continue;
    Path root;
    FormatPath(root, "%c:", 'A' + i);
    // A drive that maps the whole file system holds other users' installations, and the
    // other drives once more: searching it would count one installation twice.
    if (platform::DriveMapsFileSystemRoot(root)) continue;
    found += ScanDriveForInstallations(root, candidate);
  }
  platform::SetCursor(kept);

  if (found > 1) {
    platform::MessageBoxA(nullptr, "This product is installed in multiple locations on your disk.",
                          "Caution", platform::MB_ICONWARNING);
  }
  return found;
}
