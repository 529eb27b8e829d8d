// Win32 backend: the folder trees a run copies from and installs into. Each is held from
// the moment the run takes it, with every folder from its drive's root down to it, against
// being renamed or removed; below it, every folder that is listed, read from or created in
// is reached on the tree's real path one folder at a time, never through a reparse point
// (a symbolic link, junction or mounted folder), and held so while the call is made.
#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/win32/win32_system.h"
#include "platform/win32_common/win32_utf16.h"

namespace platform {
namespace {

// Listing takes part in the sharing checks, so that a handle that does not share deletion
// keeps every process from renaming or removing the folder, while reading, writing and
// renaming the entries in it stay open to all.
constexpr ::DWORD kHeldAccess = FILE_LIST_DIRECTORY;
constexpr ::DWORD kHeldSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

// A held tree: the full path the run names it by, and its real path, no link on it; the
// folders from the drive's root down to it; when it could not be held, why.
struct HeldTree {
  std::string named;
  std::string real;
  std::vector<HANDLE> folders;
  ::DWORD error = ERROR_SUCCESS;
};
HeldTree sourceTree;
HeldTree destinationTree;

void CloseAll(std::vector<HANDLE>& handles) {
  for (const HANDLE handle : handles) ::CloseHandle(handle);
  handles.clear();
}

// The full path of `path`, separators made backslashes, without a trailing one but for a
// drive's root; empty with the last error set when it has none.
std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  const ::DWORD length = ::GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full) {
    if (length != 0) ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return {};
  }
  std::string result(full, length);
  while (result.size() > 3 && IsPathSeparator(result.back())) result.pop_back();
  return result;
}

// The components of `rest`, a run of names between backslashes.
std::vector<std::string> Components(const std::string& rest) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) components.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// The components of the full path `full` below the tree's folder, or false when it does
// not lie in the tree.
bool Below(const HeldTree& tree, const std::string& full, std::vector<std::string>& rest) {
  const std::string& base = tree.named;
  if (base.empty() || full.size() < base.size() ||
      !SameInAnyCase(win32SystemTextToUtf8(base),
                     win32SystemTextToUtf8(full.substr(0, base.size())))) {
    return false;
  }
  if (full.size() > base.size() && base.back() != '\\' && full[base.size()] != '\\') return false;
  rest = Components(full.substr(base.size()));
  return true;
}

// Opens the folder `path` to hold it, without following a reparse point of its own;
// INVALID_HANDLE_VALUE with the last error set when it is one, or no folder. Wine opens
// what a link of the native file system leads to and says so only of the path, so the
// path is looked at too, once the folder it names is held. A drive's root is the drive
// itself, never a link, though Wine marks its Z:, the native root, as a reparse point.
HANDLE OpenFolderItself(const std::string& path) {
  const HANDLE folder =
      ::CreateFileA(path.c_str(), kHeldAccess, kHeldSharing, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return folder;
  ::BY_HANDLE_FILE_INFORMATION information{};
  ::DWORD error = ERROR_SUCCESS;
  if (!::GetFileInformationByHandle(folder, &information)) {
    error = ::GetLastError();
  } else if (RootLength(path) < path.size() &&
             ((information.dwFileAttributes | ::GetFileAttributesA(path.c_str())) &
              FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    error = ERROR_CANT_RESOLVE_FILENAME;
  } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = ERROR_DIRECTORY;
  }
  if (error == ERROR_SUCCESS) return folder;
  ::CloseHandle(folder);
  ::SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

// Opens and holds each of `components` in turn below the held folder `path`, which grows
// by each; false with the last error set at the first that cannot be held.
bool HoldEach(const std::vector<std::string>& components, std::string& path,
              std::vector<HANDLE>& held) {
  for (const std::string& component : components) {
    if (path.back() != '\\') path += '\\';
    path += component;
    const HANDLE folder = OpenFolderItself(path);
    if (folder == INVALID_HANDLE_VALUE) return false;
    held.push_back(folder);
  }
  return true;
}

// Before Vista: the path of the open folder `folder` on its volume, as the native call
// names it, below the drive of `named`, the full path it was opened by. A link that leads
// to another volume makes it a path of another folder or of none, which the caller's check
// of identities refuses. Empty, with the last error set, for a share or when it cannot say.
std::string PathOnVolumeOf(HANDLE folder, const std::string& named) {
  const Win32NtQueryInformationFile query = win32NtQueryInformationFile();
  if (query == nullptr || RootLength(named) != 3) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return {};
  }
  // FILE_NAME_INFORMATION, and the status block the call fills in.
  struct {
    ULONG bytes;
    wchar_t name[MAX_PATH];
  } information{};
  void* status[2] = {};
  if (query(folder, status, &information, sizeof information, kFileNameInformation) < 0 ||
      information.bytes == 0 || information.bytes > sizeof information.name ||
      information.name[0] != L'\\') {
    ::SetLastError(ERROR_CANT_RESOLVE_FILENAME);
    return {};
  }
  char path[MAX_PATH];
  BOOL lost = FALSE;
  const int length = ::WideCharToMultiByte(CP_ACP, 0, information.name,
                                           static_cast<int>(information.bytes / sizeof(wchar_t)),
                                           path, sizeof path - 3, nullptr, &lost);
  if (length <= 0 || lost) {
    ::SetLastError(ERROR_CANT_RESOLVE_FILENAME);
    return {};
  }
  return named.substr(0, 2) + std::string(path, static_cast<std::size_t>(length));
}

// The real path of the open folder `folder`, opened by the full path `named`, in the form
// of the Windows API ("X:\..." or "\\server\share\..."); empty with the last error set
// when the system cannot say.
std::string RealPathOf(HANDLE folder, const std::string& named) {
  const Win32GetFinalPathNameByHandleA finalPathOf = win32NewerGetFinalPathNameByHandleA();
  if (finalPathOf == nullptr) return PathOnVolumeOf(folder, named);
  char real[MAX_PATH];
  const ::DWORD length =
      finalPathOf(folder, real, sizeof real, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length == 0 || length >= sizeof real) {
    if (length != 0) ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return {};
  }
  const std::string path(real, length);
  if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + path.substr(8);
  // Wine names a folder on no drive "\\?\unix\...", which is a full path only so.
  const bool onDrive = path.size() >= 6 && path[5] == ':';
  if (path.rfind("\\\\?\\", 0) == 0 && onDrive) return path.substr(4);
  return path;
}

// Holds every folder of the real path `real` as `tree`, from the root down.
bool HoldRealPath(const std::string& real, HeldTree& tree) {
  const std::size_t rootLength = RootLength(real);
  tree.real = real.substr(0, rootLength);
  const HANDLE root = OpenFolderItself(tree.real);
  if (root == INVALID_HANDLE_VALUE) return false;
  tree.folders.push_back(root);
  return HoldEach(Components(real.substr(rootLength)), tree.real, tree.folders);
}

// Holds the folder `path`, links followed, as `tree`, in place of the one held before. The
// folder the path names is compared with the last one held, so that a swap while they were
// opened is seen.
void Hold(HeldTree& tree, const char* path) {
  CloseAll(tree.folders);
  tree.named = FullPath(path);
  tree.real.clear();
  tree.error = ERROR_SUCCESS;
  const OwnedHandle named(::CreateFileA(tree.named.c_str(), kHeldAccess, kHeldSharing, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  // Where the system cannot say the real path, the path named stands for it, the folder
  // it names still checked below.
  std::string real = named.valid() ? RealPathOf(named.get(), tree.named) : std::string();
  if (named.valid() && real.empty()) real = tree.named;
  FileIdentity expected{};
  FileIdentity found{};
  bool held = !real.empty() && HoldRealPath(real, tree) &&
              win32IdentityOfHandle(named.get(), &expected) &&
              win32IdentityOfHandle(tree.folders.back(), &found);
  if (held && !(expected == found)) {
    ::SetLastError(ERROR_CANT_RESOLVE_FILENAME);
    held = false;
  }
  if (!held) {
    tree.error = ::GetLastError();
    tree.real.clear();
    CloseAll(tree.folders);
  }
}

}  // namespace

PathParts win32SplitPath(const std::string& path) {
  const std::string_view name = NameOf(path);
  if (name.size() == path.size()) return {"", path};
  // The separator stays with a root, which is a folder only with it.
  const std::string_view folder = std::string_view(path).substr(0, path.size() - name.size());
  return {std::string(folder.substr(0, std::max(RootLength(folder), folder.size() - 1))),
          std::string(name)};
}

std::wstring win32UnlimitedPath(const std::string& path) {
  const std::wstring wide = win32WideOf(CP_ACP, path);
  if (wide.empty()) return {};
  const ::DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const ::DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  if (full.rfind(L"\\\\?\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

HeldFolders::HeldFolders(const std::string& folder) : path_(folder) {
  if (folder.empty()) return;
  const std::string full = FullPath(folder);
  // The deeper tree is the one a folder inside both belongs to.
  const HeldTree* tree = nullptr;
  std::vector<std::string> rest;
  for (const HeldTree* candidate : {&sourceTree, &destinationTree}) {
    std::vector<std::string> candidateRest;
    if (Below(*candidate, full, candidateRest) &&
        (tree == nullptr || candidate->named.size() > tree->named.size())) {
      tree = candidate;
      rest = std::move(candidateRest);
    }
  }
  if (tree == nullptr) return;
  if (tree->folders.empty()) {
    ::SetLastError(tree->error);
    reached_ = false;
  } else {
    path_ = tree->real;
    reached_ = HoldEach(rest, path_, held_);
  }
  if (!reached_) win32FailWithLastError();
}

HeldFolders::~HeldFolders() { CloseAll(held_); }

std::string HeldFolders::PathOf(const std::string& name) const {
  if (path_.empty()) return name;
  return IsPathSeparator(path_.back()) ? path_ + name : path_ + "\\" + name;
}

void win32HoldSourceTree(const char* path) { Hold(sourceTree, path); }

std::vector<FileIdentity> win32HoldDestinationTree(const char* path) {
  Hold(destinationTree, path);
  std::vector<FileIdentity> identities;
  for (const HANDLE folder : destinationTree.folders) {
    FileIdentity identity{};
    if (win32IdentityOfHandle(folder, &identity)) identities.push_back(identity);
  }
  // A tree that cannot be held guards nothing: what lies below it is reached as named.
  if (destinationTree.folders.empty()) destinationTree.named.clear();
  return identities;
}

}  // namespace platform
