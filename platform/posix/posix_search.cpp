// POSIX backend: the directory search (FindFirstFileA, FindNextFileA, FindClose) with
// Windows' matching and the attributes a Windows listing carries.
//
// A search reads its entries when it starts and hands them out in Wine's order: "." and
// ".." first, then as ListedBefore orders names.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/base/passed_over.h"
#include "platform/posix/posix_system.h"

namespace platform {
namespace {

struct FoundEntry {
  std::string name;
  DWORD attributes;
};

struct Search {
  std::vector<FoundEntry> entries;
  std::size_t next = 0;
};

// The attributes of `name` in the open folder `folder`, of which `status` is the stat. False
// when the listing leaves it out, as Wine does: it vanished, it is a link that leads nowhere
// (dangling, or a loop), or it is the prefix folder, reached by whatever path ("." and ".."
// stay, as everywhere).
bool AttributesIn(int folder, const struct stat& status, const std::string& name,
                  DWORD& attributes) {
  if (name == ".") {
    attributes = posixAttributesOf(status, status, status.st_dev);
    return true;
  }
  struct stat entry {};
  if (fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
  struct stat target = entry;
  if (S_ISLNK(entry.st_mode) && fstatat(folder, name.c_str(), &target, 0) != 0) return false;
  if (name != ".." && posixIsPrefixFolder(target)) return false;
  attributes = posixAttributesOf(entry, target, status.st_dev);
  return true;
}

// Says why the folder `folder` names could not be opened to list it, with `error`.
void FailToOpen(const NativePath& folder, int error) {
  struct stat target {};
  // Wine finds no valid name in a folder that is a file.
  if (error == ENOTDIR && stat(folder.path.c_str(), &target) == 0 && !S_ISDIR(target.st_mode)) {
    posixSetLastError(ERROR_INVALID_NAME);
  } else {
    posixSetLastError(error == ENOENT ? ERROR_PATH_NOT_FOUND : posixErrorOfErrno(error));
  }
}

// The folder `folder` names, opened to list it: as the walk holds it when a listing named it
// a real folder, so that a link swapped in since is not followed; else as its path says.
// `status` receives its stat; -1 with the last error set on failure. `owned` tells whether
// the caller is to close the descriptor.
int OpenToList(const NativePath& folder, struct stat& status, bool& owned) {
  int opened = posixDescend(folder.path);
  owned = opened == kNotDescended;
  if (owned) opened = posixOpenFolderToList(folder.path);
  if (opened < 0) {
    FailToOpen(folder, errno);
    return -1;
  }
  // The lstat already tells the device and the stamp, unless the folder was reached through
  // a link or is held open; of a held folder, the lookup that found it took the stat.
  status = folder.status;
  const bool statusOfOpened = owned ? !S_ISLNK(status.st_mode) : folder.held == opened;
  if (!statusOfOpened && fstat(opened, &status) != 0) {
    posixSetLastError(posixErrorOfErrno(errno));
    if (owned) close(opened);
    return -1;
  }
  // A folder the walk held and someone removed meanwhile is let go: its path now names
  // another, or none.
  if (!owned && status.st_nlink == 0) {
    posixForgetDescent();
    return OpenToList(folder, status, owned);
  }
  return opened;
}

// The listing of the open folder `folder` names, from the cache when it is current; a
// descriptor held by the chain (not `owned`) may have been read before.
const FolderListing* ListingIn(const NativePath& folder, int opened, const struct stat& status,
                               bool owned) {
  if (const FolderListing* listing = posixCachedListing(folder.path, status)) return listing;
  FolderListing read;
  if (!owned && !posixRewindHeld(opened)) return nullptr;
  if (!posixReadListing(opened, read)) return nullptr;
  return posixKeepListing(folder.path, status, std::move(read));
}

// Whether the listing tells that `entry` is neither a folder nor a link: a search limited to
// folders leaves it out without a stat.
bool ListedAsNoFolder(const ListedEntry& entry) {
  switch (entry.type) {
    case DT_REG:
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
      return true;
    default:
      return false;
  }
}

// Every entry of the folder `folder` names (found with its lstat `status`) that matches
// `pattern`, and with `foldersOnly` only those that may be folders; false with the last error
// set when the folder cannot be listed. A drive's root lists no "." and "..", as on Windows.
// The folder is handed to the walk's chain with the real folders listed in it.
bool ListFolder(const NativePath& folder, bool driveRoot, std::string_view pattern,
                bool foldersOnly, std::vector<FoundEntry>& entries) {
  struct stat status {};
  bool owned = false;
  const int opened = OpenToList(folder, status, owned);
  if (opened < 0) return false;
  const FolderListing* listing = ListingIn(folder, opened, status, owned);
  if (listing == nullptr) {
    posixSetLastError(posixErrorOfErrno(errno));
    if (owned) close(opened);
    return false;
  }
  std::vector<std::string> realFolders;
  const auto take = [&](const std::string& name, bool dots) {
    if (!posixMatchesPattern(pattern, name) || name.size() >= MAX_PATH) return;
    DWORD attributes = 0;
    if (!AttributesIn(opened, status, name, attributes)) return;
    if (const std::optional<PassedOverReason> reason = UnnameableReason(name)) {
      ReportPassedOver(folder.path + "/" + name, name.c_str(), attributes, *reason);
      return;
    }
    if (!dots && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
                     FILE_ATTRIBUTE_DIRECTORY) {
      realFolders.push_back(name);
    }
    entries.push_back({name, attributes});
  };
  if (!driveRoot) {
    take(".", true);
    take("..", true);
  }
  entries.reserve(entries.size() + (foldersOnly ? 0 : listing->entries.size()));
  for (const ListedEntry& entry : listing->entries) {
    // What cannot be named is still reported, as an unlimited search reports it.
    if (foldersOnly && ListedAsNoFolder(entry) && !UnnameableReason(entry.name)) continue;
    take(entry.name, false);
  }
  posixReadAheadBelow(folder.path, realFolders);
  posixHandOut(folder.path, opened, std::move(realFolders));
  return true;
}

// The entry a plain path names, with its name in the letter case on disk; what a listing
// leaves out is not found here either.
bool FindEntry(const WindowsPath& path, std::vector<FoundEntry>& entries) {
  NativePath native;
  posixResolve(path, path.components.size(), native);
  if (!native.exists) {
    posixSetLastError(native.missing);
    return false;
  }
  std::string name = native.path.substr(native.path.rfind('/') + 1);
  if (name.size() >= MAX_PATH) {
    posixSetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  struct stat target {};
  DWORD attributes = 0;
  if (stat(native.path.c_str(), &target) != 0 || posixIsPrefixFolder(target) ||
      !posixAttributesOfPath(native, attributes)) {
    posixSetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  entries.push_back({std::move(name), attributes});
  return true;
}

void Deliver(const FoundEntry& entry, WIN32_FIND_DATAA* data) {
  data->dwFileAttributes = entry.attributes;
  std::memcpy(data->cFileName, entry.name.c_str(), entry.name.size() + 1);
}

bool Collect(const char* pattern, bool foldersOnly, std::vector<FoundEntry>& entries) {
  // An empty path has no full form, and so no folder.
  if (pattern != nullptr && *pattern == '\0') {
    posixSetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  WindowsPath path;
  const DWORD error = posixParsePath(pattern, path);
  if (error != ERROR_SUCCESS) {
    posixSetLastError(error);
    return false;
  }
  // A drive root or a folder named with a trailing separator is no entry.
  if (path.components.empty() || path.endsInSeparator) {
    posixSetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  const std::string_view last = path.components.back();
  // Wine finds the device itself, named as the pattern spells it, in a folder that exists.
  if (path.namesDevice) {
    if (!posixDeviceFolderExists(path)) {
      posixSetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    entries.push_back({std::string(ReservedDeviceOf(last)), FILE_ATTRIBUTE_ARCHIVE});
    return true;
  }
  if (!HoldsWildcard(last)) return FindEntry(path, entries);
  const std::size_t folderComponents = path.components.size() - 1;
  for (std::size_t index = 0; index < folderComponents; ++index) {
    if (HoldsWildcard(path.components[index])) {
      posixSetLastError(ERROR_INVALID_NAME);
      return false;
    }
  }
  NativePath folder;
  posixResolve(path, folderComponents, folder);
  if (!folder.exists) {
    posixSetLastError(folder.missing == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND
                                                             : folder.missing);
    return false;
  }
  if (!ListFolder(folder, path.onDrive && folderComponents == 0, last, foldersOnly, entries)) {
    return false;
  }
  if (entries.empty()) {
    posixSetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  return true;
}

Search* SearchOf(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? nullptr : static_cast<Search*>(handle);
}

}  // namespace

HANDLE posixFindFirstFile(const char* pattern, FINDEX_SEARCH_OPS searchOp, WIN32_FIND_DATAA* data) {
  if (data == nullptr) {
    posixSetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_unique<Search>();
  if (!Collect(pattern, searchOp == FindExSearchLimitToDirectories, search->entries)) {
    return INVALID_HANDLE_VALUE;
  }
  Deliver(search->entries[search->next++], data);
  return search.release();
}

BOOL posixFindNextFile(HANDLE handle, WIN32_FIND_DATAA* data) {
  Search* search = SearchOf(handle);
  if (search == nullptr || data == nullptr) {
    posixSetLastError(search == nullptr ? kErrorInvalidHandle : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (search->next == search->entries.size()) {
    posixSetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  Deliver(search->entries[search->next++], data);
  return TRUE;
}

BOOL posixFindClose(HANDLE handle) {
  Search* search = SearchOf(handle);
  if (search == nullptr) {
    posixSetLastError(kErrorInvalidHandle);
    return FALSE;
  }
  delete search;
  return TRUE;
}

}  // namespace platform
