// POSIX backend: the directory search (FindFirstFileA, FindNextFileA, FindClose) with
// Windows' matching and the attributes a Windows listing carries.
//
// A search reads its entries when it starts and hands them out in this order: "." and
// ".." first, then by name compared in any letter case, then byte by byte.
#include <dirent.h>
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "platform/posix_system.h"
#include "platform/system_backend.h"
#include "platform/terminal_text.h"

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

bool HoldsWildcard(std::string_view text) { return text.find_first_of("*?") != text.npos; }

// The index after the UTF-8 character that starts at `at`.
std::size_t AfterCharacter(std::string_view text, std::size_t at) {
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

// '*' matches any run of characters, '?' exactly one; letters match in any case.
bool MatchesWildcards(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starPattern = std::string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = ++p;
      starName = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n = AfterCharacter(name, n);
    } else if (p < pattern.size() && posixFoldCase(pattern[p]) == posixFoldCase(name[n])) {
      ++p;
      ++n;
    } else if (starPattern != std::string_view::npos) {
      p = starPattern;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// As on Windows, a final ".*" also matches a name without that extension, so "*.*"
// matches every name.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (MatchesWildcards(pattern, name)) return true;
  constexpr std::string_view anyExtension = ".*";
  return pattern.size() >= anyExtension.size() &&
         pattern.substr(pattern.size() - anyExtension.size()) == anyExtension &&
         MatchesWildcards(pattern.substr(0, pattern.size() - anyExtension.size()), name);
}

int DotRank(const std::string& name) {
  if (name == ".") return 0;
  if (name == "..") return 1;
  return 2;
}

// Negative, zero or positive as `a` sorts before, with or after `b` in any letter case.
int CompareInAnyCase(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(posixFoldCase(a[i]));
    const auto y = static_cast<unsigned char>(posixFoldCase(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool ListedBefore(const FoundEntry& a, const FoundEntry& b) {
  const int rankA = DotRank(a.name);
  const int rankB = DotRank(b.name);
  if (rankA != rankB) return rankA < rankB;
  const int order = CompareInAnyCase(a.name, b.name);
  return order != 0 ? order < 0 : a.name < b.name;
}

// A name holding a backslash would be read as two components; it is passed over, and
// said so once for each path.
void ReportBackslashName(const std::string& folder, const std::string& name) {
  static std::set<std::string> reported;
  const std::string path = folder + "/" + name;
  if (reported.insert(path).second) {
    PrintNotice("passed over " + path + ": its name holds a backslash");
  }
}

// A folder on another file system than the folder holding it is a mount point; it
// carries the reparse-point attribute, as a mounted folder does on Windows, so that a walk
// that passes over reparse points stays on one file system.
bool IsMountPoint(const struct stat& entry, dev_t folderDevice) {
  return S_ISDIR(entry.st_mode) && entry.st_dev != folderDevice;
}

// The attributes of `name` in the open folder `folder`; false when it vanished.
bool AttributesIn(int folder, dev_t folderDevice, const char* name, DWORD& attributes) {
  struct stat entry {};
  if (fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
  struct stat target {};
  const bool followed = S_ISLNK(entry.st_mode) && fstatat(folder, name, &target, 0) == 0;
  attributes = posixAttributesOf(entry, followed ? &target : nullptr);
  if (IsMountPoint(entry, folderDevice)) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  return true;
}

// Every entry of the folder `folder` names (found with its lstat `status`) that matches
// `pattern`; false with the last error set when the folder cannot be listed.
bool ListFolder(const NativePath& folder, std::string_view pattern,
                std::vector<FoundEntry>& entries) {
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.path.c_str()), closedir);
  if (!listing) {
    posixSetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : posixErrorOfErrno(errno));
    return false;
  }
  const int descriptor = dirfd(listing.get());
  // The lstat already tells the device, unless the folder was reached through a link.
  struct stat status = folder.status;
  if (S_ISLNK(status.st_mode) && fstat(descriptor, &status) != 0) {
    posixSetLastError(posixErrorOfErrno(errno));
    return false;
  }
  std::vector<std::string> names = {".", ".."};
  while (const dirent* entry = readdir(listing.get())) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  for (std::string& name : names) {
    if (!MatchesPattern(pattern, name)) continue;
    if (name.find('\\') != std::string::npos) {
      ReportBackslashName(folder.path, name);
      NotifyPassedOver(name.c_str());
      continue;
    }
    DWORD attributes = 0;
    if (name.size() < MAX_PATH &&
        AttributesIn(descriptor, status.st_dev, name.c_str(), attributes)) {
      entries.push_back({std::move(name), attributes});
    }
  }
  return true;
}

// The entry a plain path names, with its name in the letter case on disk.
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
  DWORD attributes = posixAttributesOfPath(native);
  struct stat folder {};
  if (S_ISDIR(native.status.st_mode) && stat(posixParentOf(native.path).c_str(), &folder) == 0 &&
      IsMountPoint(native.status, folder.st_dev)) {
    attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  }
  entries.push_back({std::move(name), attributes});
  return true;
}

void Deliver(const FoundEntry& entry, WIN32_FIND_DATAA* data) {
  data->dwFileAttributes = entry.attributes;
  std::memcpy(data->cFileName, entry.name.c_str(), entry.name.size() + 1);
}

bool Collect(const char* pattern, std::vector<FoundEntry>& entries) {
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
  if (!ListFolder(folder, last, entries)) return false;
  if (entries.empty()) {
    posixSetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  std::sort(entries.begin(), entries.end(), ListedBefore);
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
