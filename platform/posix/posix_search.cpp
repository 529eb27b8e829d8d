// POSIX backend: the directory search (FindFirstFileA, FindNextFileA, FindClose) with
// Windows' matching and the attributes a Windows listing carries.
//
// A search reads its entries when it starts and hands them out in this order: "." and
// ".." first, then by name compared in any letter case, then byte by byte.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/common/system_backend.h"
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

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() { close(descriptor_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

 private:
  int descriptor_;
};

// The attributes of `name` in the open folder `folder`. False when the listing leaves it
// out, as Wine does: it vanished, it is a link that leads nowhere (dangling, or a loop),
// or it is the prefix folder, reached by whatever path ("." and ".." stay, as everywhere).
bool AttributesIn(int folder, dev_t folderDevice, const char* name, DWORD& attributes) {
  struct stat entry {};
  if (fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
  struct stat target = entry;
  if (S_ISLNK(entry.st_mode) && fstatat(folder, name, &target, 0) != 0) return false;
  const bool dots = std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
  if (!dots && posixIsPrefixFolder(target)) return false;
  attributes = posixAttributesOf(entry, target, folderDevice);
  return true;
}

// Every entry of the folder `folder` names (found with its lstat `status`) that matches
// `pattern`; false with the last error set when the folder cannot be listed. A drive's
// root lists no "." and "..", as on Windows.
bool ListFolder(const NativePath& folder, bool driveRoot, std::string_view pattern,
                std::vector<FoundEntry>& entries) {
  const int opened = posixOpenFolderToList(folder.path);
  if (opened < 0) {
    const int error = errno;
    struct stat target {};
    // Wine finds no valid name in a folder that is a file.
    if (error == ENOTDIR && stat(folder.path.c_str(), &target) == 0 && !S_ISDIR(target.st_mode)) {
      posixSetLastError(ERROR_INVALID_NAME);
    } else {
      posixSetLastError(error == ENOENT ? ERROR_PATH_NOT_FOUND : posixErrorOfErrno(error));
    }
    return false;
  }
  const Descriptor listed(opened);
  // The lstat already tells the device and the stamp, unless the folder was reached through
  // a link.
  struct stat status = folder.status;
  if (S_ISLNK(status.st_mode) && fstat(opened, &status) != 0) {
    posixSetLastError(posixErrorOfErrno(errno));
    return false;
  }
  const FolderListing* listing = posixCachedListing(folder.path, status);
  if (listing == nullptr) {
    FolderListing read;
    if (!posixReadListing(opened, read)) {
      posixSetLastError(posixErrorOfErrno(errno));
      return false;
    }
    listing = posixKeepListing(folder.path, status, std::move(read));
  }
  std::vector<std::string> names;
  if (!driveRoot) names = {".", ".."};
  for (const ListedEntry& entry : listing->entries) names.push_back(entry.name);
  for (std::string& name : names) {
    if (!posixMatchesPattern(pattern, name)) continue;
    DWORD attributes = 0;
    if (name.size() >= MAX_PATH || !AttributesIn(opened, status.st_dev, name.c_str(), attributes)) {
      continue;
    }
    if (const std::optional<PassedOverReason> reason = UnnameableReason(name)) {
      ReportPassedOver(folder.path + "/" + name, name.c_str(), attributes, *reason);
    } else {
      entries.push_back({std::move(name), attributes});
    }
  }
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

bool Collect(const char* pattern, std::vector<FoundEntry>& entries) {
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
  if (!posixHoldsWildcard(last)) return FindEntry(path, entries);
  const std::size_t folderComponents = path.components.size() - 1;
  for (std::size_t index = 0; index < folderComponents; ++index) {
    if (posixHoldsWildcard(path.components[index])) {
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
  if (!ListFolder(folder, path.onDrive && folderComponents == 0, last, entries)) return false;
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

HANDLE posixFindFirstFile(const char* pattern, WIN32_FIND_DATAA* data) {
  if (data == nullptr) {
    posixSetLastError(kErrorInvalidParameter);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_unique<Search>();
  if (!Collect(pattern, search->entries)) return INVALID_HANDLE_VALUE;
  Deliver(search->entries[search->next++], data);
  return search.release();
}

BOOL posixFindNextFile(HANDLE handle, WIN32_FIND_DATAA* data) {
  Search* search = SearchOf(handle);
  if (search == nullptr || data == nullptr) {
    posixSetLastError(search == nullptr ? kErrorInvalidHandle : kErrorInvalidParameter);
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
