// POSIX backend: the Wine prefix, its drive table (dosdevices) and the drive types its
// system.reg declares.
#include <dirent.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "platform/posix/posix_system.h"

namespace platform {
namespace {

constexpr int kLetters = 26;

struct DriveTable {
  std::array<std::string, kLetters> folders;  // empty: no drive
  DriveTypes types{};
  // Device and inode of the prefix folder, when it exists.
  std::optional<std::pair<dev_t, ino_t>> prefixIdentity;
};

std::optional<std::string> prefix;
std::optional<DriveTable> drives;

int LetterIndex(char letter) {
  const auto c = static_cast<unsigned char>(letter);
  if (c >= 0x80 || !std::isalpha(c)) return -1;
  return std::tolower(c) - 'a';
}

// "c:" or "C:": the index of its letter, else -1 ("c::", "com1" and the like).
int DriveEntryIndex(std::string_view name) {
  if (name.size() != 2 || name[1] != ':') return -1;
  return LetterIndex(name[0]);
}

// Reads the dosdevices folder: each entry named like a drive that leads to a folder.
// Wine looks its drives up by lower-case names only, so "C:" alone is no drive.
void ReadDriveFolders(DriveTable& table) {
  if (posixPrefix().empty()) return;
  const std::string devices = posixPrefix() + "/dosdevices";
  std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(devices.c_str()), closedir);
  if (!folder) return;
  while (const dirent* entry = readdir(folder.get())) {
    const int index = DriveEntryIndex(entry->d_name);
    if (index < 0 || std::islower(static_cast<unsigned char>(entry->d_name[0])) == 0) continue;
    const std::string link = devices + "/" + entry->d_name;
    std::unique_ptr<char, void (*)(void*)> target(realpath(link.c_str(), nullptr), std::free);
    struct stat status {};
    if (!target || stat(target.get(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
    table.folders[index] = target.get();
  }
}

// Keeps the prefix folder's device and inode, by which a listing knows it under any path.
void ReadPrefixIdentity(DriveTable& table) {
  struct stat status {};
  if (!posixPrefix().empty() && stat(posixPrefix().c_str(), &status) == 0) {
    table.prefixIdentity.emplace(status.st_dev, status.st_ino);
  }
}

UINT DriveTypeOfValue(std::string_view value) {
  if (SameInAnyCase(value, "network")) return DRIVE_REMOTE;
  if (SameInAnyCase(value, "cdrom")) return DRIVE_CDROM;
  if (SameInAnyCase(value, "floppy")) return DRIVE_REMOVABLE;
  if (SameInAnyCase(value, "ramdisk")) return DRIVE_RAMDISK;
  return DRIVE_FIXED;  // "hd", and whatever else a prefix may hold
}

const DriveTable& Drives() {
  if (!drives) {
    drives.emplace();
    ReadDriveFolders(*drives);
    drives->types = posixParseDriveTypes(posixSystemRegistry());
    ReadPrefixIdentity(*drives);
  }
  return *drives;
}

// The drive of a root "X:", "X:\" or "X:/"; -1 for anything else.
int RootIndex(const char* root) {
  if (root == nullptr || root[0] == '\0' || root[1] != ':') return -1;
  const char* rest = root + 2;
  if (*rest == '\\' || *rest == '/') ++rest;
  return *rest == '\0' ? LetterIndex(root[0]) : -1;
}

}  // namespace

const std::string& posixPrefix() {
  if (!prefix) {
    const char* winePrefix = std::getenv("WINEPREFIX");
    const char* home = std::getenv("HOME");
    if (winePrefix != nullptr && winePrefix[0] != '\0') {
      prefix = winePrefix;
    } else if (home != nullptr && home[0] != '\0') {
      prefix = std::string(home) + "/.wine";
    } else {
      prefix = std::string();
    }
  }
  return *prefix;
}

const std::string* posixDriveFolder(int index) {
  if (index < 0 || index >= kLetters) return nullptr;
  const std::string& folder = Drives().folders[index];
  return folder.empty() ? nullptr : &folder;
}

DWORD posixGetLogicalDrives() {
  DWORD mask = 0;
  for (int index = 0; index < kLetters; ++index) {
    if (posixDriveFolder(index) != nullptr) mask |= DWORD{1} << index;
  }
  posixSetLastError(ERROR_SUCCESS);
  return mask;
}

UINT posixGetDriveType(const char* root) {
  const int index = RootIndex(root);
  if (posixDriveFolder(index) == nullptr) return DRIVE_NO_ROOT_DIR;
  return Drives().types[index];
}

int posixDriveHolding(const std::string& folder) {
  int drive = -1;
  std::size_t depth = 0;
  for (int index = 0; index < kLetters; ++index) {
    const std::string* root = posixDriveFolder(index);
    if (root == nullptr || root->size() < depth) continue;
    const bool holds =
        *root == "/" || folder == *root || folder.compare(0, root->size() + 1, *root + "/") == 0;
    if (!holds || (drive >= 0 && root->size() == depth)) continue;
    drive = index;
    depth = root->size();
  }
  return drive;
}

// By identity, so that a folder the root is bound to also counts.
BOOL posixDriveMapsFileSystemRoot(const char* root) {
  const std::string* folder = posixDriveFolder(RootIndex(root));
  struct stat drive {};
  struct stat whole {};
  return folder != nullptr && stat(folder->c_str(), &drive) == 0 && stat("/", &whole) == 0 &&
         drive.st_dev == whole.st_dev && drive.st_ino == whole.st_ino;
}

bool posixIsPrefixFolder(const struct stat& status) {
  const auto& identity = Drives().prefixIdentity;
  return identity && identity->first == status.st_dev && identity->second == status.st_ino;
}

// system.reg: the string values "X:"="type" of the key Software\\Wine\\Drives. The first
// value for a letter counts.
DriveTypes posixParseDriveTypes(std::string_view registry) {
  DriveTypes types;
  types.fill(DRIVE_FIXED);
  std::array<bool, kLetters> typed{};
  for (const RegistryString& value : posixRegistryStrings(registry, R"(Software\\Wine\\Drives)")) {
    const int index = DriveEntryIndex(value.name);
    if (index < 0 || typed[index]) continue;
    typed[index] = true;
    types[index] = DriveTypeOfValue(value.value);
  }
  return types;
}

void posixForgetPrefixAndDrives() {
  prefix.reset();
  drives.reset();
}

}  // namespace platform
